#include "fec/decoder/seq_stats.h"

#include <algorithm>

#include "frame/wrap.h"

namespace DALKVURO {

void SsrcSeqStats::Update(uint16_t seq)
{
    const auto highestSeq = static_cast<uint16_t>(highest);
    if (!seen) {
        highest = seq;
        highestBeforeInterval = highest - 1U;
        seen = true;
    } else if (IsNewer16(seq, highestSeq)) {
        highest += static_cast<uint16_t>(seq - highestSeq);
    }
    ++received;
    ++receivedInInterval;
}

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
