// One media packet as the FEC code sees it: a slot of a decoder's ring.
//
//   buffer: | length (2 bytes, big-endian) | payload (length bytes, at most 1502) |
//
// The buffer is laid out as an unfragmented source symbol, so a packet that
// travels whole is encoded or rebuilt straight from its slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "frame/byte_order.h"

namespace DALKVURO {

constexpr size_t SRC_PACKET_MAX_PAYLOAD_BYTES = 1502;
constexpr size_t SRC_PACKET_LENGTH_PREFIX_BYTES = 2;
constexpr size_t SRC_PACKET_BUFFER_BYTES = SRC_PACKET_MAX_PAYLOAD_BYTES + SRC_PACKET_LENGTH_PREFIX_BYTES;

struct SrcPacket {
    // Allocated the first time the slot is used and kept for every later packet.
    std::unique_ptr<uint8_t[]> buffer;
    uint16_t storedLength = 0;  // payload length + 2
    uint16_t symbolIndex = 0;   // the slot's place in its block or ring
    uint32_t ssrc = 0;
    uint16_t seq = 0;
    uint8_t fragmented = 0;  // travels as two source symbols

    // Copies a payload of at most SRC_PACKET_MAX_PAYLOAD_BYTES in behind its length.
    void Store(uint32_t packetSsrc, uint16_t packetSeq, const uint8_t* payload, size_t length)
    {
        if (!buffer) {
            // Only the stored bytes are ever read, so the buffer is not cleared.
            buffer = std::make_unique_for_overwrite<uint8_t[]>(SRC_PACKET_BUFFER_BYTES);
        }
        StoreBE16(buffer.get(), static_cast<uint16_t>(length));
        if (length != 0) {
            std::memcpy(buffer.get() + SRC_PACKET_LENGTH_PREFIX_BYTES, payload, length);
        }
        storedLength = static_cast<uint16_t>(length + SRC_PACKET_LENGTH_PREFIX_BYTES);
        ssrc = packetSsrc;
        seq = packetSeq;
        fragmented = 0;
    }

    uint16_t PayloadLength() const { return static_cast<uint16_t>(storedLength - SRC_PACKET_LENGTH_PREFIX_BYTES); }
    const uint8_t* Payload() const { return buffer.get() + SRC_PACKET_LENGTH_PREFIX_BYTES; }
};

}  // namespace DALKVURO
