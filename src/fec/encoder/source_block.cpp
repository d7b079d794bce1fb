#include "fec/encoder/source_block.h"

#include <algorithm>

namespace DALKVURO {

SourceBlock::SourceBlock(uint32_t blockSsrc) : slots(SOURCE_BLOCK_MAX_PACKETS), ssrc(blockSsrc)
{
    for (uint32_t i = 0; i < SOURCE_BLOCK_MAX_PACKETS; ++i) {
        slots[i].symbolIndex = static_cast<uint16_t>(i);
    }
}

void SourceBlock::Add(uint32_t packetSsrc, uint16_t seq, const uint8_t* payload, size_t length)
{
    SrcPacket& slot = slots[count];
    slot.Store(packetSsrc, seq, payload, length);
    slot.symbolIndex = count;
    largestPayload = std::max(largestPayload, length);
    ++count;
}

void SourceBlock::Reset(uint32_t consumed)
{
    if (consumed < count) {
        std::rotate(slots.begin(), slots.begin() + consumed, slots.begin() + count);
        count = static_cast<uint8_t>(count - consumed);
        // A slot's symbol index names its place, not the packet it holds.
        for (uint32_t i = 0; i < SOURCE_BLOCK_MAX_PACKETS; ++i) {
            slots[i].symbolIndex = static_cast<uint16_t>(i);
        }
    } else {
        count = 0;
    }
    largestPayload = 0;
}

}  // namespace DALKVURO
