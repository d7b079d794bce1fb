/*
 * Gives C hosts a UDP, delay-based network monitor attached to a controller's evaluator. The
 * handle owns the monitor but merely borrows the controller, which it needs again in order to
 * detach. So the host must destroy its monitors before the controller they were made from.
 * Feedback from the receiver enters through notify_feedback and goes straight to the monitor.
 */
#include "exports/trel_bridge_controller.h"
#include "frame/log.h"

VuroTrelNetworkMonitor* vuro_trel_network_monitor_new(VuroTrelBandwidthController* controller)
{
    if (controller == nullptr) {
        // No controller means no evaluator to attach to. The null handle returned here is accepted
        // by the other functions, which then do nothing or answer 0.
        return nullptr;
    }
    auto* handle = new VuroTrelNetworkMonitor();
    handle->m_bandwidthController = controller;
    handle->m_networkMonitor = DALKVURO::trel::CreateNetworkMonitor(DALKVURO::trel::CONNECTION_TYPE_UDP,
                                                                    DALKVURO::trel::ADJUSTMENT_POLICY_DELAY_BASED);
    controller->m_bandwidthEvaluator->AttachMonitor(handle->m_networkMonitor);
    return handle;
}

void vuro_trel_network_monitor_notify_feedback(VuroTrelNetworkMonitor* monitor, uint32_t now,
                                               const NetworkMonitorFeedback* feedback)
{
    if (monitor == nullptr || feedback == nullptr) {
        return;
    }
    // One copy serves both the log line and the monitor, so both see the same values. The pointer
    // given to NotifyFeedback is valid just for that call.
    const NetworkMonitorFeedback record = *feedback;
    VURO_LOG(DEBUG, "[vuro_trel_rtcp_handler_notify_feedback] - now="
                        << now << ", receiveRate=" << record.receiveRate << ", qdelay=" << record.qdelay
                        << ", sendRate=" << record.sendRate << ", pktRate=" << record.pktRate
                        << ", rtt=" << record.rtt);
    monitor->m_networkMonitor->NotifyFeedback(now, &record);
}

int vuro_trel_network_monitor_set_options(VuroTrelNetworkMonitor* monitor, VURO_NETWORK_MONITOR_OPTION option,
                                          const void* value, uint32_t size)
{
    if (monitor == nullptr || monitor->m_networkMonitor == nullptr) {
        VURO_LOG(ERROR,
                 "[vuro_trel_network_monitor_set_options] - VuroTrelNetworkMonitor or m_networkMonitor is "
                 "NULL.");
        return 0;
    }
    return DALKVURO::trel::SetBridgeOption("vuro_trel_network_monitor_set_options", monitor->m_networkMonitor, option,
                                           value, size);
}

void vuro_trel_network_monitor_destroy(VuroTrelNetworkMonitor* monitor)
{
    if (monitor == nullptr) {
        return;
    }
    // Detach comes first, since the evaluator would otherwise keep a pointer to a deleted monitor.
    // This reads through the controller, which must therefore still exist.
    monitor->m_bandwidthController->m_bandwidthEvaluator->DetachMonitor(monitor->m_networkMonitor);
    DALKVURO::trel::DestroyNetworkMonitor(monitor->m_networkMonitor);
    monitor->m_bandwidthController = nullptr;
    delete monitor;
}
