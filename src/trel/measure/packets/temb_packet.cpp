/*
 * Builds and reads the six-word TEMB feedback packet. Both directions go through the shared
 * big-endian byte helpers, so the caller's words hold network order on any host. Decoding stores
 * the version it finds, and a later encode on the same object sends that version again.
 */
#include "trel/measure/packets/temb_packet.h"

#include <algorithm>
#include <cstdio>

#include "frame/byte_order.h"

namespace DALKVURO::trel {
namespace {

constexpr uint32_t FCI_TYPE_TEMB = 4;
constexpr uint32_t MAX_TEMB = (1U << 26) - 1;
constexpr uint32_t NO_MEDIA_SSRC = 0;  // the value concerns the whole session

}  // namespace

uint32_t CTembFBPacket::encode(uint32_t* out, uint64_t capacityWords, uint32_t tembValue)
{
    // Set before the check, so temb holds the full value even when 0 is returned or the value sent
    // is capped.
    temb = tembValue;
    if (capacityWords < PACKET_WORDS || out == nullptr) {
        return 0;
    }
    // Version 0 gives 0x04000000.
    const uint32_t fci = SetBits(SetBits(0, fciVersion, 30, 2), FCI_TYPE_TEMB, 24, 6);
    // A value beyond 26 bits is sent as the largest one, not as its low bits.
    const uint32_t tembWord = std::min(tembValue, MAX_TEMB);
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    WriteUint32BE(bytes + 4, &NO_SENDER_SSRC);
    WriteUint32BE(bytes + 8, &NO_MEDIA_SSRC);
    WriteIdentifier(bytes + 12);
    WriteUint32BE(bytes + 16, &fci);
    WriteUint32BE(bytes + 20, &tembWord);
    WriteRtcpHeader(bytes, &HEADER);
    encodedLength = PACKET_BYTES;
    return PACKET_BYTES;
}

uint32_t CTembFBPacket::encodeToOwnBuffer(uint32_t tembValue)
{
    // Frees the previous packet: a pointer taken earlier from OwnBuffer is no longer valid.
    buffer.reset();
    buffer = std::make_unique<uint32_t[]>(PACKET_WORDS);
    bufferWords = PACKET_WORDS;
    return encode(buffer.get(), bufferWords, tembValue);
}

bool CTembFBPacket::decode(const uint32_t* data, uint32_t lengthBytes)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    RtcpHeader header;
    // The length and null tests must precede the identifier, which is read at byte 12.
    if (lengthBytes != PACKET_BYTES || !ParseRtcpHeader(&header, bytes, lengthBytes) || !IsIdentifier(bytes + 12)) {
        return false;
    }
    const uint32_t fci = LoadBE32(bytes + 16);
    fciVersion = static_cast<uint8_t>(GetBits(fci, 30, 2));
    temb = GetBits(LoadBE32(bytes + 20), 0, 26);
    // For another type the answer is false, yet version and temb are already overwritten.
    return GetBits(fci, 24, 6) == FCI_TYPE_TEMB;
}

void CTembFBPacket::dump() const
{
    std::printf("RTCP Temb Packet:\n");
    std::printf("\t temb: 0x%x\n", temb);
}

void CTembFBPacket::hexdump(const uint32_t* words, uint32_t wordCount) const
{
    HexDump(words, wordCount);
}

}  // namespace DALKVURO::trel
