/* The sender's bridge used from strict C99: this file builds only if the header is. */
#include <stddef.h>

#include "vuro/trel_bridge.h"

static void CountAdjustment(uint32_t stateFlags, uint32_t bandwidth, const uint32_t metrics[8], void* userData)
{
    (void)stateFlags;
    (void)bandwidth;
    (void)metrics;
    ++*(int*)userData;
}

/* Runs one feedback through a controller and a monitor; returns how often the callback ran. */
int vuro_c99_sender_bridge_round(void)
{
    int adjustments = 0;
    VuroTrelBandwidthController* controller = vuro_trel_bandwidth_controller_new(CountAdjustment, &adjustments);
    VuroTrelNetworkMonitor* monitor = vuro_trel_network_monitor_new(controller);
    const float factor = 0.9f;
    NetworkMonitorFeedback feedback = {100000, 100, 0.0f, 100000, 80, 400};
    if (vuro_trel_bandwidth_controller_set_options(controller, VURO_CC_OPTION_ESTIMATE_FACTOR, &factor,
                                                   sizeof(factor)) != 1) {
        adjustments = -1;
    }
    vuro_trel_network_monitor_notify_feedback(monitor, 1000, &feedback);
    vuro_trel_network_monitor_destroy(monitor);
    vuro_trel_bandwidth_controller_destroy(controller);
    return adjustments;
}
