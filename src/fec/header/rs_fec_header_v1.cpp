// Version-1 entries and the block fragmentation map.
//
// Entry, 8 + 4 * pwl bytes: a first sequence number and a map of the later ones.
//
//  0-3    4-5          6                          7 .. 7 + 4 * pwl
//  | SSRC | first seq | pwl:2 presents bits 2-7 | presents map bytes 1 .. 1 + 4 * pwl |
//
// Present bit d + 1 stands for offset d (1 to 110); bits 0 and 1 are never set,
// which leaves room for pwl. After the entries come fragMapSize (byte 1) words
// of the block fragmentation map, whose bit p is the flag of the packet with
// index p in entry order. Bit b of a map lies in byte b / 8 under 0x80 >> (b % 8).
#include <bit>
#include <cstring>

#include "fec/header/bit_map.h"
#include "fec/header/header_log.h"
#include "fec/header/rs_fec_header.h"
#include "frame/bit_count.h"
#include "frame/byte_order.h"

namespace DALKVURO {

namespace {

constexpr uint32_t MAX_PRESENTS_WORDS = 3;
constexpr uint32_t MAX_FRAG_MAP_WORDS = FEC_HEADER_FRAG_MAP_BYTES / FEC_HEADER_WORD_BYTES;
constexpr uint8_t PRESENTS_FIRST_BYTE_MASK = 0x3F;

}  // namespace

void ReadPresentsMap(SSRCEntry* entry, const uint8_t* at, uint32_t pwl)
{
    const size_t bytes = 2 + FEC_HEADER_WORD_BYTES * pwl;
    // The map's two words, counted as read rather than loaded back from the map; the
    // top two bits of the first are pwl.
    const uint64_t high = bitmap::LoadWord(at, bytes, 0) & (~uint64_t{0} >> 2);
    const uint64_t low = bytes > 8 ? bitmap::LoadWord(at, bytes, 8) : 0;
    uint8_t map[16];
    StoreBE64(map, high);
    StoreBE64(map + 8, low);
    std::memcpy(entry->m_PresentsMap, map, sizeof(entry->m_PresentsMap));
    entry->m_SeqCount = static_cast<uint8_t>(CountBits(high) + CountBits(low));
    if (low != 0) {
        entry->m_TailPresentPosition = static_cast<uint16_t>(127 - std::countr_zero(low));
    } else {
        entry->m_TailPresentPosition = high != 0 ? static_cast<uint16_t>(63 - std::countr_zero(high)) : uint16_t{0};
    }
}

uint32_t CRsFecHeader::FragMapWords() const
{
    const int32_t highest = bitmap::Highest(m_FragMap, sizeof(m_FragMap));
    return highest < 0 ? 0U : static_cast<uint32_t>(highest + 32) / 32U;
}

size_t CRsFecHeader::GenerateV1(uint8_t* out, size_t p_len) const
{
    size_t len = FEC_HEADER_COMMON_BYTES;
    for (uint32_t i = 0; i < m_RefCount; ++i) {
        const SSRCEntry& entry = m_List[i];
        if (len + FEC_HEADER_ENTRY_BYTES > p_len) {
            FEC_HEADER_LOG("GenerateV1", 259,
                           "The output array is overflowing (p_len =" << p_len << " k = " << len << ")\n\n");
            return 0;
        }
        uint8_t* at = out + len;
        StoreBE32(at, entry.m_StreamNoSSRC);
        StoreBE16(at + 4, entry.m_StrSeqStart);
        const auto pwl = static_cast<uint8_t>((entry.m_TailPresentPosition + 16U) / 32U);
        if (pwl > MAX_PRESENTS_WORDS) {
            FEC_HEADER_LOG("GenerateV1", 271,
                           "The present map is too large pwl=" << unsigned{pwl} << " m_TailPresentPosition="
                                                               << entry.m_TailPresentPosition
                                                               << " m_StreamNoSSRC=" << entry.m_StreamNoSSRC << "\n\n");
            return 0;
        }
        const size_t entryBytes = FEC_HEADER_ENTRY_BYTES + FEC_HEADER_WORD_BYTES * pwl;
        if (len + entryBytes > p_len) {
            FEC_HEADER_LOG("GenerateV1", 276,
                           "The output array is overflowing (p_len =" << p_len << " k = " << len << ")\n\n");
            return 0;
        }
        std::memcpy(at + 6, entry.m_PresentsMap, 2 + FEC_HEADER_WORD_BYTES * pwl);
        at[6] = static_cast<uint8_t>((at[6] & PRESENTS_FIRST_BYTE_MASK) | (pwl << FEC_HEADER_PWL_SHIFT));
        len += entryBytes;
    }
    const uint32_t words = FragMapWords();
    if (words == 0) {
        return len;
    }
    if (len + FEC_HEADER_WORD_BYTES * words > p_len) {
        FEC_HEADER_LOG("GenerateV1", 289,
                       "The output array is overflowing (p_len =" << p_len << " k = " << len << ")\n\n");
        return 0;
    }
    std::memcpy(out + len, m_FragMap, FEC_HEADER_WORD_BYTES * words);
    out[1] = static_cast<uint8_t>(words);
    return len + FEC_HEADER_WORD_BYTES * words;
}

size_t CRsFecHeader::ReadV1(const uint8_t* in, size_t p_len)
{
    size_t len = FEC_HEADER_COMMON_BYTES;
    uint32_t packets = 0;  // wide: up to 64 entries of 111 packets
    for (uint32_t i = 0; i < m_RefCount; ++i) {
        SSRCEntry& entry = m_List[i];
        if (len + FEC_HEADER_ENTRY_BYTES > p_len) {
            FEC_HEADER_LOG(
                "ReadV1", 308,
                "The input array is overflowing (p_len = " << p_len << ", k = " << len << ", i = " << i << ")\n");
            return 0;
        }
        const uint8_t* at = in + len;
        entry.m_StreamNoSSRC = LoadBE32(at);
        entry.m_StrSeqStart = LoadBE16(at + 4);
        const uint32_t pwl = at[6] >> FEC_HEADER_PWL_SHIFT;
        const size_t entryBytes = FEC_HEADER_ENTRY_BYTES + FEC_HEADER_WORD_BYTES * pwl;
        if (len + entryBytes > p_len) {
            FEC_HEADER_LOG("ReadV1", 320,
                           "The input array is overflowing (p_len = " << p_len << ", k = " << len + 6 << ", i = " << i
                                                                      << ", pwl=" << pwl << ")\n");
            return 0;
        }
        ReadPresentsMap(&entry, at + 6, pwl);
        packets += entry.m_SeqCount + 1U;
        len += entryBytes;
    }
    const uint32_t fragMapSize = in[1];
    if (len + FEC_HEADER_WORD_BYTES * fragMapSize > p_len) {
        FEC_HEADER_LOG("ReadV1", 340,
                       "The input array is overflowing (p_len = " << p_len << ", fragMapSize=" << fragMapSize << "\n");
        return 0;
    }
    if (fragMapSize > MAX_FRAG_MAP_WORDS) {
        FEC_HEADER_LOG("ReadV1", 344,
                       "Can't support fragmentation map size=" << fragMapSize << ", only support map size="
                                                               << MAX_FRAG_MAP_WORDS << "\n");
        return 0;
    }
    std::memset(m_FragMap, 0, sizeof(m_FragMap));
    std::memcpy(m_FragMap, in + len, FEC_HEADER_WORD_BYTES * fragMapSize);
    const uint32_t fragments = bitmap::CountBelow(m_FragMap, sizeof(m_FragMap), FEC_HEADER_FRAG_MAP_BITS);
    len += FEC_HEADER_WORD_BYTES * fragMapSize;
    if (packets + fragments != m_SrcSymCount) {
        FEC_HEADER_LOG("ReadV1", 351, FEC_HEADER_SYMBOL_COUNT_MESSAGE(packets + fragments, m_SrcSymCount));
        return 0;
    }
    return FinishRead(in, len, packets, fragments);
}

}  // namespace DALKVURO
