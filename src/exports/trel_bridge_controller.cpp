/*
 * Runs the sender's bandwidth controller for C hosts. The controller owns an evaluator and
 * registers itself as its sink, so decisions come back through OnAdjustment and go on to the
 * host's callback. In the other direction the host's settings go to the evaluator, with rates
 * changed from bits to bytes on the way. Option numbers from the host are range checked by
 * VuroToTrel before SetBridgeOption uses them.
 */
#include "exports/trel_bridge_controller.h"

#include <cstring>

#include "frame/log.h"
#include "frame/raw_enum.h"

namespace {

using DALKVURO::trel::IBandwidthEvaluator;

constexpr uint32_t BITS_PER_BYTE_SHIFT = 3;
constexpr uint32_t CALLBACK_METRICS_WORDS = 8;
// Both functions that check the controller handle say so with the set_options text.
constexpr const char* NULL_CONTROLLER_TEXT =
    "[vuro_trel_bandwidth_controller_set_options] - VuroTrelBandwidthController  or m_bandwidthEvaluator is NULL.";

}  // namespace

void _VuroTrelBandwidthController::OnAdjustment(uint32_t stateFlags, uint32_t bandwidth,
                                                const DALKVURO::trel::CompositiveMetrics* metrics,
                                                IBandwidthEvaluator* evaluator)
{
    (void)evaluator;
    // Without metrics the host is not called at all, so its callback can rely on a non-null array.
    if (m_callback == nullptr || metrics == nullptr) {
        return;
    }
    // The ninth word, the smoothed loss ratio, stays inside.
    uint32_t words[CALLBACK_METRICS_WORDS];
    // Guards the copy below, which would read past the metrics if they shrank under 8 x 4 = 32
    // bytes.
    static_assert(sizeof(words) <= sizeof(*metrics));
    std::memcpy(words, metrics, sizeof(words));
    // The array lives on this stack frame, so the host must copy what it wants to keep. The
    // bandwidth is handed over as the evaluator reports it, with no unit conversion.
    m_callback(stateFlags, bandwidth, words, m_userData);
}

namespace DALKVURO::trel {

bool VuroToTrel(const VURO_CC_OPTION& option, uint32_t* id)
{
    const auto value = static_cast<uint32_t>(RawEnumValue(option));
    // One comparison covers both ends: as an unsigned number, -1 becomes 4294967295 and is refused
    // too. An option added beyond this enumerator is refused until the bound is moved. On refusal
    // *id is left untouched.
    if (value > VURO_CC_OPTION_STABLE_DEVIATION) {
        VURO_LOG(ERROR, "[vuroToTrel], VURO_CC_OPTION invalid.");
        return false;
    }
    *id = value;
    return true;
}

bool VuroToTrel(const VURO_NETWORK_MONITOR_OPTION& option, uint32_t* id)
{
    const auto value = static_cast<uint32_t>(RawEnumValue(option));
    if (value > VURO_NETWORK_MONITOR_OPTION_RTT_SHORT_WINDOW) {
        VURO_LOG(ERROR, "[vuroToTrel], VURO_NETWORK_MONITOR_OPTION invalid.");
        return false;
    }
    *id = value;
    return true;
}

}  // namespace DALKVURO::trel

VuroTrelBandwidthController* vuro_trel_bandwidth_controller_new(vuro_trel_adjustment_func callback, void* userData)
{
    auto* controller = new VuroTrelBandwidthController();
    controller->m_bandwidthEvaluator = DALKVURO::trel::CreateBandwidthEvaluator(
        DALKVURO::trel::CONNECTION_TYPE_UDP, 0, DALKVURO::trel::ADJUSTMENT_POLICY_DELAY_BASED);
    controller->m_bandwidthEvaluator->SetPacing(true);
    // A decision that arrives before m_callback is set below is dropped by OnAdjustment's null
    // check.
    controller->m_bandwidthEvaluator->RegisterSink(controller);
    controller->m_callback = callback;
    controller->m_userData = userData;
    return controller;
}

void vuro_trel_bandwidth_controller_destroy(VuroTrelBandwidthController* controller)
{
    if (controller == nullptr) {
        return;
    }
    // Unregister first, so that the evaluator holds no pointer to the controller while it is torn
    // down and the controller is deleted.
    controller->m_bandwidthEvaluator->UnregisterSink(controller);
    DALKVURO::trel::DestroyBandwidthEvaluator(controller->m_bandwidthEvaluator);
    delete controller;
}

void vuro_trel_bandwidth_controller_set_config(VuroTrelBandwidthController* controller, uint32_t bandwidth,
                                               uint32_t minBandwidth, uint32_t maxBandwidth)
{
    if (controller == nullptr) {
        return;
    }
    // The order is start, minimum, maximum. The shift divides by 8 and rounds down: 1000000 bits
    // per second become 125000 bytes, and 15 become 1.
    const uint32_t config[3] = {bandwidth >> BITS_PER_BYTE_SHIFT, minBandwidth >> BITS_PER_BYTE_SHIFT,
                                maxBandwidth >> BITS_PER_BYTE_SHIFT};
    controller->m_bandwidthEvaluator->SetConfig(config);
}

void vuro_trel_bandwidth_controller_update_input_rate(VuroTrelBandwidthController* controller, uint32_t rate)
{
    if (controller != nullptr) {
        controller->m_bandwidthEvaluator->UpdateInputRate(rate >> BITS_PER_BYTE_SHIFT);
    }
}

int vuro_trel_bandwidth_controller_set_options(VuroTrelBandwidthController* controller, VURO_CC_OPTION option,
                                               const void* value, uint32_t size)
{
    if (controller == nullptr || controller->m_bandwidthEvaluator == nullptr) {
        VURO_LOG(ERROR, NULL_CONTROLLER_TEXT);
        return 0;
    }
    // The value and its size go to the evaluator unread; the answer is 1 when it accepts them and
    // 0 when it or the range check refuses.
    return DALKVURO::trel::SetBridgeOption("vuro_trel_bandwidth_controller_set_options",
                                           controller->m_bandwidthEvaluator, option, value, size);
}

void vuro_trel_bandwidth_controller_set_max_udp_adjust_interval(VuroTrelBandwidthController* controller,
                                                                uint32_t interval)
{
    if (controller == nullptr || controller->m_bandwidthEvaluator == nullptr) {
        VURO_LOG(ERROR, NULL_CONTROLLER_TEXT);
        return;
    }
    controller->m_bandwidthEvaluator->SetMaxUdpAdjustInterval(interval);
}
