/*
 * Caps an interval's received count at its expected one, and begins the next interval.
 */
#include "fec/decoder/seq_stats.h"

#include <algorithm>

namespace DALKVURO {

uint32_t SsrcSeqStats::ReceivedAsExpected() const
{
    return std::min(receivedInInterval, Expected());
}

void SsrcSeqStats::ResetInterval()
{
    receivedInInterval = 0;
    highestBeforeInterval = highest;
}

}  // namespace DALKVURO
