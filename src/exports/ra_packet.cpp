/*
 * Lets C callers encode and decode the RA feedback packet, an RTCP feedback message, through a
 * handle they create and destroy. One decode call takes a whole packet; the other takes a bare
 * feedback block, rebuilds the packet around it and runs the same decoder. The getters report the
 * fields held in the packet object.
 */
#include "vuro/ra_packet.h"

#include <array>
#include <cstring>

#include "frame/byte_order.h"
#include "trel/measure/packets/ra_feedback_packet.h"
#include "trel/measure/packets/rtcp_feedback.h"

namespace {

// What is left of the packet after its fixed part, which is the common header and the two SSRCs.
constexpr uint32_t FCI_BYTES = CVuroRAFBPacket::PACKET_BYTES - DALKVURO::trel::RTCP_FIXED_PART_BYTES;
constexpr float LOSS_UNIT = 0.00390625f;  // 1/256

}  // namespace

// A NULL packet does nothing and answers 0.

CVuroRAFBPacket* CVuroRAFBPacket_new(void)
{
    return new CVuroRAFBPacket();
}

void CVuroRAFBPacket_destroy(CVuroRAFBPacket* packet)
{
    delete packet;
}

uint32_t CVuroRAFBPacket_encode(CVuroRAFBPacket* packet, uint32_t* out, uint32_t capacityWords, uint32_t ssrc,
                                float lossRatio, uint16_t qDelay, uint32_t receiveRate, uint32_t timeOffset)
{
    return packet != nullptr ? packet->encode(out, capacityWords, ssrc, lossRatio, qDelay, receiveRate, timeOffset) : 0;
}

int CVuroRAFBPacket_decode(CVuroRAFBPacket* packet, const uint32_t* data, uint32_t lengthBytes)
{
    return packet != nullptr && packet->decode(data, lengthBytes) ? 1 : 0;
}

// Only a block of exactly the RA packet's size can decode, so anything else is
// refused before a byte of it is read.
int CVuroRAFBPacket_decode_fci(CVuroRAFBPacket* packet, const uint8_t* fci, uint32_t fciLength, uint32_t senderSsrc,
                               uint32_t mediaSsrc)
{
    if (packet == nullptr || fci == nullptr || fciLength != FCI_BYTES) {
        return 0;
    }
    // Declared as words because decode reads through a uint32_t pointer; the caller's block is a
    // byte pointer with no promised alignment, so it is copied in rather than cast.
    std::array<uint32_t, CVuroRAFBPacket::PACKET_WORDS> words{};
    auto* bytes = reinterpret_cast<uint8_t*>(words.data());
    // The whole packet's header, whatever the block's length, as encode writes it.
    DALKVURO::trel::WriteRtcpHeader(bytes, &CVuroRAFBPacket::HEADER);
    // The SSRCs follow the four header bytes in network byte order, sender at offset 4 and media
    // source at offset 8.
    DALKVURO::StoreBE32(bytes + 4, senderSsrc);
    DALKVURO::StoreBE32(bytes + 8, mediaSsrc);
    std::memcpy(bytes + DALKVURO::trel::RTCP_FIXED_PART_BYTES, fci, FCI_BYTES);
    return packet->decode(words.data(), CVuroRAFBPacket::PACKET_BYTES) ? 1 : 0;
}

uint32_t CVuroRAFBPacket_get_ssrc(CVuroRAFBPacket* packet)
{
    return packet != nullptr ? packet->ssrc : 0;
}

uint16_t CVuroRAFBPacket_get_qdelay(CVuroRAFBPacket* packet)
{
    return packet != nullptr ? packet->qDelay : 0;
}

uint32_t CVuroRAFBPacket_get_receive_rate(CVuroRAFBPacket* packet)
{
    return packet != nullptr ? packet->receiveRate : 0;
}

float CVuroRAFBPacket_get_loss_ratio(CVuroRAFBPacket* packet)
{
    // The field counts in 256ths, so a stored 64 gives 64 x 0.00390625 = 0.25.
    return packet != nullptr ? static_cast<float>(packet->lossRatio) * LOSS_UNIT : 0.0f;
}

uint32_t CVuroRAFBPacket_get_time_offset(CVuroRAFBPacket* packet)
{
    return packet != nullptr ? packet->timeOffset : 0;
}

void CVuroRAFBPacket_dump(CVuroRAFBPacket* packet)
{
    if (packet != nullptr) {
        packet->dump();
    }
}
