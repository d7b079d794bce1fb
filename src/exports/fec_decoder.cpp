/*
 * Forwards plain function calls to the recovery decoder class, with the object pointer itself as
 * the handle, so nothing is kept here between calls. A handle comes from
 * newCVuroRSRecoveryDecoder, takes packets and flushes, and ends in deleteCVuroRSRecoveryDecoder.
 * The metrics call collects into a record of its own before copying it out.
 */
#include "vuro/fec_decoder.h"
#include "fec/decoder/recovery_decoder.h"
#include "fec/header/rs_fec_header.h"

// A NULL decoder does nothing and answers as the header's conventions say.

CVuroRSRecoveryDecoder* newCVuroRSRecoveryDecoder(void* ctx, RecoveredPacketCB recovered, uint32_t ringSize)
{
    // The plain-named constructor accepts every version the header reads.
    return new CVuroRSRecoveryDecoder(ctx, recovered, ringSize, DALKVURO::FEC_HEADER_HIGHEST_VERSION);
}

void deleteCVuroRSRecoveryDecoder(CVuroRSRecoveryDecoder* decoder)
{
    // Deleting null is defined to do nothing, so no test is needed; the handle must not be used
    // afterwards.
    delete decoder;
}

int CVuroRSRecoveryDecoder_receiveInd(CVuroRSRecoveryDecoder* decoder, uint32_t ssrc, uint16_t seq, const uint8_t* data,
                                      size_t size, bool isFec)
{
    return decoder != nullptr ? decoder->receiveInd(ssrc, seq, data, size, isFec) : 0;
}

void CVuroRSRecoveryDecoder_flushSrcPacketsWithRsFecHeader(CVuroRSRecoveryDecoder* decoder, const CRsFecHeader* header)
{
    if (decoder != nullptr) {
        // A null header is passed on as it is; only the decoder is tested here.
        decoder->flushSrcPacketsWithRsFecHeader(header);
    }
}

void CVuroRSRecoveryDecoder_flushSrcPacketsWithoutRsFecHeader(CVuroRSRecoveryDecoder* decoder)
{
    if (decoder != nullptr) {
        decoder->flushSrcPacketsWithoutRsFecHeader();
    }
}

uint8_t CVuroRSRecoveryDecoder_getLastBlockRecoveryCount(const CVuroRSRecoveryDecoder* decoder)
{
    return decoder != nullptr ? decoder->getLastBlockRecoveryCount() : 0;
}

uint8_t CVuroRSRecoveryDecoder_dryRunSuccess(const CVuroRSRecoveryDecoder* decoder)
{
    // The && binds tighter than the ?:, so a null decoder gives 0 without the method being called.
    return decoder != nullptr && decoder->dryRunSuccess() ? 1 : 0;
}

void CVuroRSRecoveryDecoder_registerProtectionStatusCBs(CVuroRSRecoveryDecoder* decoder,
                                                        BlockUnrecoverableCB unrecoverable,
                                                        NewProtectedBlockCB newBlock)
{
    if (decoder != nullptr) {
        decoder->registerProtectionStatusCBs(unrecoverable, newBlock);
    }
}

void CVuroRSRecoveryDecoder_getMetricsAndResetInterval(CVuroRSRecoveryDecoder* decoder, RSRecoveryMetrics* metrics)
{
    // No decoder reports an interval in which nothing arrived.
    RSRecoveryMetrics own{};
    // Runs before the test of metrics, so the decoder is asked even when the caller passes null
    // and wants no figures.
    if (decoder != nullptr) {
        decoder->getMetricsAndResetInterval(&own);
    }
    if (metrics == nullptr) {
        return;
    }
    // Copied field by field: only these eight are written to the caller's record.
    metrics->mediaPackets = own.mediaPackets;
    metrics->lossBeforeRecovery = own.lossBeforeRecovery;
    metrics->lossAfterRecovery = own.lossAfterRecovery;
    metrics->maxMissingPerBlock = own.maxMissingPerBlock;
    metrics->missingPerBlock90 = own.missingPerBlock90;
    metrics->fecPackets = own.fecPackets;
    metrics->fecLoss = own.fecLoss;
    metrics->flag = own.flag;
}
