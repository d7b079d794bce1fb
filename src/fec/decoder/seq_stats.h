// The sequence-number range of one stream within a statistics interval, from which
// the interval's expected packet count is taken.
#pragma once

#include <cstdint>

namespace DALKVURO {

struct SsrcSeqStats {
    uint32_t ssrc = 0;
    uint32_t received = 0;  // since the record was made; never reset
    uint16_t minSeq = 0;    // the interval's current range, once a packet has been seen
    uint16_t maxSeq = 0;
    bool seen = false;  // a packet has been counted: the range holds real numbers, 0 among them
    uint32_t receivedInInterval = 0;
    uint32_t wrapSpan = 0;      // packets spanned by ranges of the interval that ended in a wrap
    uint32_t lastUsedCall = 0;  // receive call of the last packet, to find the longest idle record

    // Counts one packet. Sequence numbers are taken the shorter way round: a number
    // more than half the space below the highest ends the range in a wrap, and one
    // more than half the space above it is a late packet from before the wrap.
    void Update(uint16_t seq);

    // Packets the interval's ranges expect; 0 until the record's first packet.
    uint32_t Expected() const;

    // Starts a new interval just after the highest number seen, so that packets lost
    // at the start of the interval count as lost: after 65535 it expects 0.
    void ResetInterval();
};

}  // namespace DALKVURO
