/*
 * Packs the receiver's measurements into a fixed seven-word feedback message and reads them back.
 * Both directions use the same byte offsets and bit positions, so a layout change has to be made
 * in encode and decode together. The header and identifier are handled by the shared RTCP helpers.
 * The object's fields serve both directions, so each call overwrites what the previous one left.
 */
#include "trel/measure/packets/ra_feedback_packet.h"

#include <algorithm>
#include <cstdio>

#include "frame/byte_order.h"
#include "frame/numeric.h"

namespace DALKVURO::trel {
namespace {

constexpr uint32_t FCI_TYPE_RA = 1;
constexpr float LOSS_UNITS = 256.0f;
constexpr uint32_t MAX_LOSS_FIELD = 255;
constexpr uint32_t MAX_RECEIVE_RATE = (1U << 26) - 1;  // what 26 bits hold

}  // namespace

uint32_t CVuroRAFBPacket::encode(uint32_t* out, uint64_t capacityWords, uint32_t ssrcValue, float lossRatioValue,
                                 uint16_t qDelayValue, uint32_t receiveRateValue, uint32_t timeOffsetValue)
{
    // A negative or NaN ratio counts as no loss.
    const auto loss = TruncateTo<uint32_t>(lossRatioValue * LOSS_UNITS);
    ssrc = ssrcValue;
    lossRatio = loss;
    qDelay = qDelayValue;
    receiveRate = receiveRateValue;
    timeOffset = timeOffsetValue;
    // The fields above are already stored, but nothing has been written and encodedLength keeps
    // its earlier value.
    if (capacityWords < PACKET_WORDS || out == nullptr) {
        return 0;
    }
    // The version is not a parameter: it is the object's own field, 0 unless a caller set it or an
    // earlier decode stored it.
    uint32_t fci = SetBits(0, fciVersion, 30, 2);
    fci = SetBits(fci, FCI_TYPE_RA, 24, 6);
    // A ratio of 0.5 gives 128, but 1.0 gives 256, which needs nine bits, so it is sent as 255.
    fci = SetBits(fci, std::min(loss, MAX_LOSS_FIELD), 16, 8);
    fci = SetBits(fci, qDelayValue, 0, 16);
    // A rate beyond 26 bits is sent as the largest one, not as its low bits.
    const uint32_t rateWord = SetBits(0, std::min(receiveRateValue, MAX_RECEIVE_RATE), 0, 26);
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    WriteUint32BE(bytes + 4, &NO_SENDER_SSRC);
    WriteUint32BE(bytes + 8, &ssrcValue);
    WriteIdentifier(bytes + 12);
    WriteUint32BE(bytes + 16, &fci);
    WriteUint32BE(bytes + 20, &timeOffsetValue);
    WriteUint32BE(bytes + 24, &rateWord);
    WriteRtcpHeader(bytes, &HEADER);
    encodedLength = PACKET_BYTES;
    return PACKET_BYTES;
}

uint32_t CVuroRAFBPacket::encodeToOwnBuffer(uint32_t ssrcValue, float lossRatioValue, uint16_t qDelayValue,
                                            uint32_t receiveRateValue, uint32_t timeOffsetValue)
{
    // The old buffer is freed here, so a pointer obtained earlier from OwnBuffer is no longer
    // valid.
    buffer.reset();
    buffer = std::make_unique<uint32_t[]>(PACKET_WORDS);
    bufferWords = PACKET_WORDS;
    return encode(buffer.get(), bufferWords, ssrcValue, lossRatioValue, qDelayValue, receiveRateValue, timeOffsetValue);
}

bool CVuroRAFBPacket::decode(const uint32_t* data, uint32_t lengthBytes)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    RtcpHeader header;
    // The exact length check keeps all the fixed offsets below, up to byte 27, inside the data.
    if (lengthBytes != PACKET_BYTES || !ParseRtcpHeader(&header, bytes, lengthBytes)) {
        return false;
    }
    ssrc = LoadBE32(bytes + 8);
    if (!IsIdentifier(bytes + 12)) {
        return false;
    }
    const uint32_t fci = LoadBE32(bytes + 16);
    const uint32_t rateWord = LoadBE32(bytes + 24);
    fciVersion = static_cast<uint8_t>(GetBits(fci, 30, 2));
    lossRatio = GetBits(fci, 16, 8);
    qDelay = static_cast<uint16_t>(GetBits(fci, 0, 16));
    timeOffset = LoadBE32(bytes + 20);
    receiveRate = GetBits(rateWord, 0, 26);
    // The type and the six zero bits above the rate are tested last, after all fields are stored,
    // so the fields mean something only when this returns true.
    return GetBits(fci, 24, 6) == FCI_TYPE_RA && GetBits(rateWord, 26, 6) == 0;
}

void CVuroRAFBPacket::dump() const
{
    std::printf("Vuro RTCP RA Feedback Packet:\n");
    std::printf("\t SSRC: 0x%x\n", ssrc);
    std::printf("\t lossRatio: %u\n", lossRatio);
    std::printf("\t qDelay: %u\n", static_cast<unsigned>(qDelay));
    std::printf("\t receiveRate: %u\n", receiveRate);
    std::printf("\t timeOffset: %u\n", timeOffset);
}

void CVuroRAFBPacket::hexdump(const uint32_t* words, uint32_t wordCount) const
{
    HexDump(words, wordCount);
}

}  // namespace DALKVURO::trel
