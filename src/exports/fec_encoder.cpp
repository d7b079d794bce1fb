/*
 * Puts plain functions over the recovery encoder class, whose object is the handle itself. The two
 * factories differ in whether a level callback is given, and both answer an unsupported header
 * version with null. The caller must check for that, since the other calls take a null encoder
 * silently. Media packets then go in one at a time, while k, r, the repair size and the SSRC mode
 * can be changed on the same handle.
 */
#include "vuro/fec_encoder.h"

#include "fec/encoder/rs_recovery_encoder.h"
#include "fec/header/rs_fec_header.h"

// In C++ CVuroRSRecoveryEncoder names the library class, so each export is a plain call.
// A NULL encoder does nothing and answers as the header's conventions say.

CVuroRSRecoveryEncoder* newCVuroRSRecoveryEncoderWithoutGetFecLevel(void* ctx, SendFecPacketCB send, uint8_t k,
                                                                    uint8_t r, bool multiSsrc, uint8_t headerVersion)
{
    // An encoder of another version would take every packet and send no repair
    // packet, so none is made.
    if (headerVersion > DALKVURO::FEC_HEADER_HIGHEST_VERSION) {
        return nullptr;
    }
    // k and r are not checked here; they reach the constructor as given.
    return new CVuroRSRecoveryEncoder(ctx, send, k, r, multiSsrc, headerVersion);
}
CVuroRSRecoveryEncoder* newCVuroRSRecoveryEncoderWithGetFecLevel(void* ctx, GetFecLevelCB level, SendFecPacketCB send,
                                                                 uint8_t k, uint8_t r, bool multiSsrc,
                                                                 uint8_t headerVersion)
{
    // Same bound as in the other factory: the highest version itself passes, one above it gives
    // null.
    if (headerVersion > DALKVURO::FEC_HEADER_HIGHEST_VERSION) {
        return nullptr;
    }
    return new CVuroRSRecoveryEncoder(ctx, level, send, k, r, multiSsrc, headerVersion);
}
void deleteCVuroRSRecoveryEncoder(CVuroRSRecoveryEncoder* encoder)
{
    delete encoder;
}

void CVuroRSRecoveryEncoder_setNandK(CVuroRSRecoveryEncoder* encoder, uint8_t k, uint8_t r)
{
    if (encoder != nullptr) {
        encoder->setNandK(k, r);
    }
}
int CVuroRSRecoveryEncoder_addMediaPacket(CVuroRSRecoveryEncoder* encoder, uint32_t ssrc, uint16_t seq,
                                          const uint8_t* data, size_t length, bool endOfFrame)
{
    // Null data is refused only with a length: null with length 0 goes through, null with length
    // 20 answers 0 before the encoder sees it.
    if (encoder == nullptr || (data == nullptr && length != 0)) {
        return 0;
    }
    return encoder->addMediaPacket(ssrc, seq, data, length, endOfFrame);
}
void CVuroRSRecoveryEncoder_setMaxRepairSize(CVuroRSRecoveryEncoder* encoder, uint16_t size)
{
    if (encoder != nullptr) {
        encoder->setMaxRepairSize(size);
    }
}
uint16_t CVuroRSRecoveryEncoder_getMaxRepairSize(const CVuroRSRecoveryEncoder* encoder)
{
    return encoder != nullptr ? encoder->getMaxRepairSize() : 0;
}
void CVuroRSRecoveryEncoder_toggleMultiSsrc(CVuroRSRecoveryEncoder* encoder, bool on)
{
    if (encoder != nullptr) {
        encoder->toggleMultiSsrc(on);
    }
}
bool CVuroRSRecoveryEncoder_multiSsrc(const CVuroRSRecoveryEncoder* encoder)
{
    // The && stops at a null encoder, which therefore reads as multi-SSRC off.
    return encoder != nullptr && encoder->multiSsrc();
}
void CVuroRSRecoveryEncoder_disableUseOfLevelHandler(CVuroRSRecoveryEncoder* encoder)
{
    if (encoder != nullptr) {
        encoder->disableUseOfLevelHandler();
    }
}
