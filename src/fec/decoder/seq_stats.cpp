#include "fec/decoder/seq_stats.h"

namespace DALKVURO {

namespace {
constexpr uint16_t HALF_SEQUENCE_SPACE = 0x8000;
}

void SsrcSeqStats::Update(uint16_t seq)
{
    if (!seen) {
        minSeq = seq;
        maxSeq = seq;
        seen = true;
    } else if (seq < maxSeq && maxSeq - seq > HALF_SEQUENCE_SPACE) {
        // The numbers wrapped: close the range, including the numbers lost between
        // its top and the new one.
        const uint16_t skipped = static_cast<uint16_t>(seq - maxSeq - 1);
        wrapSpan += static_cast<uint32_t>(maxSeq - minSeq) + 1U + skipped;
        minSeq = seq;
        maxSeq = seq;
    } else if (seq > maxSeq && seq - maxSeq > HALF_SEQUENCE_SPACE) {
        // From before the last wrap: counted, but it does not stretch the range.
    } else if (seq < minSeq) {
        minSeq = seq;
    } else if (seq > maxSeq) {
        maxSeq = seq;
    }
    ++received;
    ++receivedInInterval;
}

uint32_t SsrcSeqStats::Expected() const
{
    if (!seen) {
        return 0;
    }
    return wrapSpan + maxSeq - minSeq + 1U;
}

void SsrcSeqStats::ResetInterval()
{
    receivedInInterval = 0;
    wrapSpan = 0;
    if (seen) {
        maxSeq = static_cast<uint16_t>(maxSeq + 1);
        minSeq = maxSeq;
    }
}

}  // namespace DALKVURO
