// One media packet as the FEC code sees it: a slot of an encoder's source block.
//
//   symbol: | length (2 bytes, big-endian) | payload (length bytes, at most 1502) |
//
// The slot is laid out as an unfragmented source symbol, so a packet that travels
// whole is encoded straight from its slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "frame/byte_order.h"
#include "frame/cache_line.h"

namespace DALKVURO {

constexpr size_t SRC_PACKET_MAX_PAYLOAD_BYTES = 1502;
constexpr size_t SRC_PACKET_LENGTH_PREFIX_BYTES = 2;
constexpr size_t SRC_PACKET_BUFFER_BYTES = SRC_PACKET_MAX_PAYLOAD_BYTES + SRC_PACKET_LENGTH_PREFIX_BYTES;

// The symbol starts where its payload takes the same place within a cache line as
// the host's bytes it is copied from: the copy then reads and writes whole lines,
// not two lines for each vector, whatever the alignment of the host's buffer.
struct SrcPacket {
    // Allocated the first time the slot is used and kept for every later packet.
    std::unique_ptr<uint8_t[]> buffer;
    uint8_t* symbol = nullptr;  // inside buffer
    uint16_t storedLength = 0;  // payload length + 2
    uint32_t ssrc = 0;
    uint16_t seq = 0;
    uint8_t fragmented = 0;  // travels as two source symbols

    // Copies a payload of at most SRC_PACKET_MAX_PAYLOAD_BYTES in behind its length.
    void Store(uint32_t packetSsrc, uint16_t packetSeq, const uint8_t* payload, size_t length)
    {
        if (!buffer) {
            // Only the stored bytes are ever read, so the buffer is not cleared.
            buffer = std::make_unique_for_overwrite<uint8_t[]>(SRC_PACKET_BUFFER_BYTES + CACHE_LINE_BYTES - 1);
        }
        const uintptr_t from = reinterpret_cast<uintptr_t>(payload) - SRC_PACKET_LENGTH_PREFIX_BYTES;
        symbol = buffer.get() + ((from - reinterpret_cast<uintptr_t>(buffer.get())) % CACHE_LINE_BYTES);
        // Every line of the host's bytes is asked for before the copy starts, so that
        // they are all on their way at once, not only as far ahead as the copy's loads
        // get past its stores.
        for (size_t at = 0; at < length; at += CACHE_LINE_BYTES) {
            PrefetchForReading(payload + at);
        }
        StoreBE16(symbol, static_cast<uint16_t>(length));
        if (length != 0) {
            std::memcpy(symbol + SRC_PACKET_LENGTH_PREFIX_BYTES, payload, length);
        }
        storedLength = static_cast<uint16_t>(length + SRC_PACKET_LENGTH_PREFIX_BYTES);
        ssrc = packetSsrc;
        seq = packetSeq;
        fragmented = 0;
    }

    uint16_t PayloadLength() const { return static_cast<uint16_t>(storedLength - SRC_PACKET_LENGTH_PREFIX_BYTES); }
    const uint8_t* Payload() const { return symbol + SRC_PACKET_LENGTH_PREFIX_BYTES; }
};

}  // namespace DALKVURO
