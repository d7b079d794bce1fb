/* The bridge's header compiled as strict C99, and the feedback generator
 * driven from C with the C layout of the feedback values. */
#include "vuro/trel_bridge.h"

#include <stddef.h>

/* The C record must match the library's three words. */
typedef char vuro_check_feedback_size[sizeof(NetworkMetricFeedback) == 12 ? 1 : -1];
typedef char vuro_check_feedback_loss[offsetof(NetworkMetricFeedback, lossRatio) == 8 ? 1 : -1];

/* Reports one packet of `length` bytes to a new handle and answers the receive
 * rate of the feedback it gives (0 when it gives none). */
uint32_t vuro_c99_first_feedback_rate(uint32_t length)
{
    NetworkMetricFeedback out = {0u, 7u, 0.5f};
    VuroTrelFeedbackGenerator* handle = vuro_trel_feedback_generator_new();
    uint32_t rate = 0u;
    if (vuro_trel_feedback_generator_on_rtp_received(handle, 1000u, 42u, 1u, length, 10u, 20u, &out) == 1 &&
        out.qdelay == 0u && out.lossRatio == 0.0f) {
        rate = out.receiveRate;
    }
    vuro_trel_feedback_generator_destroy(handle);
    return rate;
}
