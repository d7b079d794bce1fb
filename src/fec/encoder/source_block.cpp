/*
 * Resets a block after it closes, either emptying it or keeping the unconsumed packets.
 */
#include "fec/encoder/source_block.h"

#include <algorithm>

namespace DALKVURO {

SourceBlock::SourceBlock(uint32_t blockSsrc)
    : slots(SOURCE_BLOCK_MAX_PACKETS), symbols(SOURCE_BLOCK_MAX_PACKETS), ssrc(blockSsrc)
{
}

void SourceBlock::Reset(uint32_t consumed)
{
    if (consumed < count) {
        // With count 5 and consumed 2, slots 2 to 4 become 0 to 2; Count then rebuilds their
        // symbols.
        std::rotate(slots.begin(), slots.begin() + consumed, slots.begin() + count);
        count = static_cast<uint8_t>(count - consumed);
        for (uint32_t i = 0; i < count; ++i) {
            Count(i);
        }
    } else {
        count = 0;
        longestHeld = 0;
        oneRun = true;
    }
    largestPayload = 0;
}

}  // namespace DALKVURO
