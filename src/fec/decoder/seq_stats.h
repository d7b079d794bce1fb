// The repair packets' own sequence numbers as the statistics intervals see them. An
// interval expects the numbers above the highest one seen before it, up to the
// highest one seen in it; every packet that arrives in the interval counts as
// received there, late ones and duplicates included.
#pragma once

#include <cstdint>

#include "frame/wrap.h"

namespace DALKVURO {

struct SsrcSeqStats {
    uint32_t received = 0;  // since the record was made; never reset
    uint32_t receivedInInterval = 0;
    // The highest number seen, extended by one 65536 at each wrap so that it only
    // grows, and its value when the interval began: one below the first number for
    // the record's first interval. Both wrap modulo 2^32 and only their difference
    // is read.
    uint32_t highest = 0;
    uint32_t highestBeforeInterval = 0;
    bool seen = false;

    // Counts one packet. Numbers are taken the shorter way round from the highest: one
    // ahead of it raises it, across a wrap if need be; one behind it or equal to it (a
    // late packet, a duplicate) is counted and moves nothing. Inline: every repair
    // packet comes here.
    void Update(uint16_t seq)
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

    // Packets the interval expects; 0 for an interval that raised nothing.
    uint32_t Expected() const { return highest - highestBeforeInterval; }

    // The interval's received packets, as many as it expects at most: more arrived
    // than expected is no loss, and hides none of another stream's.
    uint32_t ReceivedAsExpected() const;

    // The next interval starts above the highest number seen so far.
    void ResetInterval();
};

}  // namespace DALKVURO
