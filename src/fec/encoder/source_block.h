// The open source block of one stream (or of all streams in multi-SSRC mode):
// its packets in slots 0 to count - 1, in the order they arrived.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fec/code/fec_scheme.h"
#include "fec/src_packet.h"

namespace DALKVURO {

constexpr uint32_t SOURCE_BLOCK_MAX_PACKETS = 64;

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

    std::vector<SrcPacket> slots;  // always SOURCE_BLOCK_MAX_PACKETS of them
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
        const SrcPacket& packet = slots[i];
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
