// The open source block of one stream (or of all streams in multi-SSRC mode):
// its packets in slots 0 to count - 1, in the order they arrived.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fec/code/fec_scheme.h"
#include "fec/src_packet.h"
#include "frame/byte_order.h"

namespace DALKVURO {

constexpr uint32_t SOURCE_BLOCK_MAX_PACKETS = 64;
// Bytes of a cache line on the processors that matter here.
constexpr size_t CACHE_LINE_BYTES = 64;

// One packet of a source block, laid out as an unfragmented source symbol:
//   | length (2 bytes, big-endian) | payload (length bytes, at most 1502) |
// The symbol starts where its payload takes the same place within a cache line as
// the host's bytes it is copied from: the copy then reads and writes whole lines,
// not two lines for each vector, whatever the alignment of the host's buffer.
struct SourceSlot {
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
            __builtin_prefetch(payload + at);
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

struct SourceBlock {
    explicit SourceBlock(uint32_t blockSsrc);

    bool Full() const { return count >= SOURCE_BLOCK_MAX_PACKETS; }
    // Copies a packet of at most 1502 bytes into the next slot.
    void Add(uint32_t packetSsrc, uint16_t seq, const uint8_t* payload, size_t length)
    {
        slots[count].Store(packetSsrc, seq, payload, length);
        largestPayload = std::max(largestPayload, length);
        Count(count);
        ++count;
    }
    // Drops the first `consumed` packets; the others move to the front in their
    // order. Slots are exchanged, not copied, and every buffer is kept.
    void Reset(uint32_t consumed);

    std::vector<SourceSlot> slots;  // always SOURCE_BLOCK_MAX_PACKETS of them
    // symbols[i]: slot i's packet as the whole source symbol i, for i below count.
    std::vector<FecSymbol> symbols;
    uint8_t count = 0;
    uint32_t ssrc;
    size_t largestPayload = 0;  // since the block was last reset
    size_t longestHeld = 0;     // of the packets in slots 0 to count - 1
    // Slots 0 to count - 1 hold one stream's packets numbered one after another, in
    // the order they arrived (which is then their order of sending).
    bool oneRun = true;

private:
    // Takes slot i, the one after those taken so far, into symbols, longestHeld and oneRun.
    void Count(uint32_t i)
    {
        const SourceSlot& packet = slots[i];
        symbols[i] = {packet.symbol, packet.storedLength, static_cast<uint16_t>(i)};
        const size_t payload = packet.PayloadLength();
        if (i == 0) {
            longestHeld = payload;
            oneRun = true;
            return;
        }
        longestHeld = std::max(longestHeld, payload);
        oneRun = oneRun && packet.ssrc == slots[0].ssrc && packet.seq == static_cast<uint16_t>(slots[i - 1].seq + 1);
    }
};

}  // namespace DALKVURO
