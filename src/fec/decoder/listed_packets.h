// The media packets that a block's header lists, walked in entry order with the
// position of each one's first source symbol and its fragmented flag, exactly as
// CRsFecHeader::GetPositionSSRCSeq and GetFragmentationSSRCSeq give them, but in one
// pass instead of one search per packet.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "fec/header/bit_map.h"
#include "fec/header/rs_fec_header.h"
#include "frame/bit_count.h"

namespace DALKVURO {

// visit(ssrc, seq, position, fragmented) for every listed packet; a packet listed
// twice is visited twice, the first time with the position that the header's own
// queries give it.
template <typename Visit>
void ForEachListedPacket(const CRsFecHeader& header, Visit visit)
{
    const uint8_t version = header.GetVersion();
    // Most blocks send no packet in halves: their flags need no lookup packet by packet.
    const bool anyFragmented = version == 1 && header.GetNumExtraFragments() != 0;
    uint32_t position = 0;
    uint32_t packetIndex = 0;
    for (uint32_t i = 0; i < header.GetRefCount(); ++i) {
        const auto entry = static_cast<uint8_t>(i);
        const uint32_t ssrc = header.GetStreamNoSSRC(entry);
        const uint16_t first = header.GetStrSeqStart(entry);
        const uint8_t count = header.GetSeqCount(entry);
        if (version == 0) {
            // A run of consecutive numbers; bit 63 - offset flags a fragmented packet.
            const uint64_t map = header.GetFragmentationMap(entry);
            uint32_t symbol = position;
            for (uint32_t offset = 0; offset <= count && offset < 64; ++offset) {
                const bool fragmented = ((map >> (63U - offset)) & 1U) != 0;
                visit(ssrc, static_cast<uint16_t>(first + offset), symbol, fragmented);
                symbol += fragmented ? 2U : 1U;
            }
            // Flags beyond the run still count, as in the header's own arithmetic.
            position += count + 1U + CountBits(map);
        } else if (version == 1) {
            // A first packet and a map of the later ones: bit offset + 1 for offset 1 to 110.
            const uint8_t* presents = nullptr;
            uint16_t bytes = 0;
            header.GetPresentsMap(entry, &presents, &bytes);
            uint32_t index = packetIndex;
            const auto visitBit = [&](size_t bit) {
                const bool fragmented = anyFragmented && header.GetFragmentationByIndex(index);
                visit(ssrc, static_cast<uint16_t>(first + bit - 1), position, fragmented);
                position += fragmented ? 2U : 1U;
                ++index;
            };
            if (bytes != 0) {
                visitBit(1);
            }
            // The set bits from bit 2 on, a word at a time; bit b of a word taken at byte
            // `at` is word bit 63 - (b - 8 * at).
            for (size_t at = 0; at < bytes; at += 8) {
                uint64_t word = bitmap::LoadWord(presents, bytes, at);
                if (at == 0) {
                    word &= ~uint64_t{0} >> 2;
                }
                for (; word != 0; word &= ~(uint64_t{1} << (63 - std::countl_zero(word)))) {
                    visitBit(8 * at + static_cast<size_t>(std::countl_zero(word)));
                }
            }
            packetIndex += count + 1U;
            // An entry whose map holds fewer packets than its count leaves positions unused.
            while (index < packetIndex) {
                position += header.GetFragmentationByIndex(index++) ? 2U : 1U;
            }
        } else {
            return;
        }
    }
}

}  // namespace DALKVURO
