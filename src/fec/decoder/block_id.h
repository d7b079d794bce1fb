// A source block as the decoder knows it: by its number and its first listed packet.
// A sender whose encoder is made anew numbers its blocks from 0 again while its
// packets' numbers go on, so a block number alone may name a block of the earlier run.
#pragma once

#include <cstdint>

#include "fec/header/rs_fec_header.h"

namespace DALKVURO {

struct BlockId {
    uint16_t number = 0;
    uint32_t firstSsrc = 0;  // of the header's first entry; 0 for a header without entries
    uint16_t firstSeq = 0;

    bool operator==(const BlockId&) const = default;
};

inline BlockId BlockIdOf(const CRsFecHeader& header)
{
    // A header without entries logs its missing first stream once, as it does for every
    // reader of that stream; its first number is not asked for.
    return {header.GetSourceBlockNumber(), header.GetStreamNoSSRC(0),
            header.GetRefCount() != 0 ? header.GetStrSeqStart(0) : uint16_t{0}};
}

}  // namespace DALKVURO
