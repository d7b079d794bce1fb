// Hands any bytes, at an odd address, to the RA packet's decoders (whole packet
// and bare feedback block) and the TEMB packet's. A packet that decodes must
// encode back to the same values.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/byte_order.h"
#include "trel/measure/packets/ra_feedback_packet.h"
#include "trel/measure/packets/temb_packet.h"
#include "vuro/ra_packet.h"

namespace {

using DALKVURO::LoadBE32;

void CheckReencodes(const DALKVURO::trel::CVuroRAFBPacket& decoded, const uint8_t* wire)
{
    DALKVURO::trel::CVuroRAFBPacket packet;
    packet.fciVersion = decoded.fciVersion;
    uint32_t words[7];
    const float ratio = static_cast<float>(decoded.lossRatio) / 256.0f;
    if (packet.encode(words, 7, decoded.ssrc, ratio, decoded.qDelay, decoded.receiveRate, decoded.timeOffset) != 28) {
        __builtin_trap();
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(words);
    // The media SSRC, the feedback word, the time offset and the rate word; the
    // decoder does not judge the format, the sender SSRC or the identifier's case.
    for (size_t offset : {8U, 16U, 20U, 24U}) {
        if (LoadBE32(bytes + offset) != LoadBE32(wire + offset)) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One byte more, so that the packet lies at an odd address.
    std::vector<uint8_t> shifted(size + 1);
    if (size != 0) {
        std::memcpy(shifted.data() + 1, data, size);
    }
    const uint8_t* packet = shifted.data() + 1;
    const auto length = static_cast<uint32_t>(size);
    const auto* words = reinterpret_cast<const uint32_t*>(packet);

    DALKVURO::trel::CVuroRAFBPacket ra;
    if (ra.decode(words, length)) {
        CheckReencodes(ra, packet);
    }
    DALKVURO::trel::CTembFBPacket temb;
    if (temb.decode(words, length) && temb.temb != (LoadBE32(packet + 20) & 0x03FFFFFFU)) {
        __builtin_trap();
    }

    CVuroRAFBPacket* exported = CVuroRAFBPacket_new();
    const uint32_t senderSsrc = size >= 4 ? LoadBE32(packet) : 0;
    const int fromBlock = CVuroRAFBPacket_decode_fci(exported, packet, length, senderSsrc, 0x01020304U);
    if (fromBlock != 0 && (size != 16 || CVuroRAFBPacket_get_ssrc(exported) != 0x01020304U)) {
        __builtin_trap();
    }
    CVuroRAFBPacket_destroy(exported);
    return 0;
}
