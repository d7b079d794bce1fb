/* The decoder's public header, with the header family's beside it, compiled as strict C99. */
#include "vuro/fec_decoder.h"
#include "vuro/fec_header.h"

#include <stddef.h>

/* The metrics record crosses the boundary: its layout is the same for every compiler. */
typedef char vuro_check_metrics_size[sizeof(RSRecoveryMetrics) == 16 ? 1 : -1];
typedef char vuro_check_metrics_losses[offsetof(RSRecoveryMetrics, lossBeforeRecovery) == 4 ? 1 : -1];
typedef char vuro_check_metrics_burst[offsetof(RSRecoveryMetrics, missingPerBlock90) == 7 ? 1 : -1];
typedef char vuro_check_metrics_fec[offsetof(RSRecoveryMetrics, fecPackets) == 8 ? 1 : -1];
typedef char vuro_check_metrics_flag[offsetof(RSRecoveryMetrics, flag) == 13 ? 1 : -1];

static void Drop(void* ctx, const uint8_t* packet, size_t length)
{
    (void)ctx;
    (void)packet;
    (void)length;
}

/* Called from the C++ tests so that this translation unit is linked and run. */
uint32_t vuro_fec_decoder_c99_media_packets(void)
{
    static const uint8_t payload[3] = {1, 2, 3};
    RSRecoveryMetrics metrics;
    CVuroRSRecoveryDecoder* decoder = newCVuroRSRecoveryDecoder(NULL, Drop, 16);
    CVuroRSRecoveryDecoder_registerProtectionStatusCBs(decoder, NULL, NULL);
    CVuroRSRecoveryDecoder_receiveInd(decoder, 5, 1, payload, sizeof payload, false);
    CVuroRSRecoveryDecoder_flushSrcPacketsWithRsFecHeader(decoder, NULL);
    CVuroRSRecoveryDecoder_getMetricsAndResetInterval(decoder, &metrics);
    deleteCVuroRSRecoveryDecoder(decoder);
    return metrics.mediaPackets + (metrics.flag ? 100u : 0u);
}
