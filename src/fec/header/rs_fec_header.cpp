/*
 * Keeps the list of media packets a block protects, as per-stream entries, and works out where
 * each packet's symbols stand. A packet comes in through AddSourceSymbol, which checks limits and
 * duplicates, hands over to the rules of the header's version and then has the symbol counts
 * derived afresh. Version 0 entries are unbroken runs that carry their own fragment flags; version
 * 1 entries may have gaps, and one block-wide map holds the flags in entry order. Lookups by
 * stream and number go through Locate, so registration and lookup have to agree on that order.
 */
#include "fec/header/rs_fec_header.h"

#include <algorithm>
#include <cstring>

#include "fec/header/bit_map.h"
#include "fec/header/header_log.h"
#include "frame/bit_count.h"
#include "frame/byte_order.h"

namespace DALKVURO {

namespace {

// The packet at offset d of a version-0 run keeps its flag in map bit 63 - d.
// Offsets past the map (an entry parsed as version 1, then read as version 0)
// have no flag.
constexpr uint64_t RunFragBit(uint32_t offset)
{
    // Offset 0 gives bit 63 and offset 63 gives bit 0. The range test guards the unsigned
    // subtraction, which for offset 64 would wrap to a huge shift count.
    return offset <= FEC_HEADER_V0_MAX_OFFSET ? uint64_t{1} << (FEC_HEADER_V0_MAX_OFFSET - offset) : 0;
}

// Fragmented packets among offsets 0 to offset - 1 of a version-0 run.
uint32_t RunFragmentsBefore(uint64_t map, uint32_t offset)
{
    if (offset == 0) {
        return 0;
    }
    // Offset 3 shifts by 61 and leaves just the flags of offsets 0 to 2. Offset 0 would need a
    // shift by 64, which is undefined for a 64-bit value, hence the early return above.
    return CountBits(offset >= 64 ? map : map >> (64U - offset));
}

}  // namespace

CRsFecHeader::CRsFecHeader(uint8_t version) : m_Version(version)
{
    // Clear keeps m_Version, so the initialiser has to set it first.
    Clear();
}

void CRsFecHeader::Clear()
{
    std::memset(m_List, 0, sizeof(m_List));
    ClearAllButEntries();
}

void CRsFecHeader::ClearRegistered()
{
    // The length comes from m_RefCount, so the entries must be wiped before ClearAllButEntries
    // sets that count to zero.
    std::memset(m_List, 0, sizeof(m_List[0]) * m_RefCount);
    ClearAllButEntries();
}

void CRsFecHeader::ClearAllButEntries()
{
    const uint8_t version = m_Version;
    m_SourceBlockNumber = 0;
    m_EncSymIdx = 0;
    m_EncSymCount = 0;
    m_SrcSymCount = 0;
    m_PacketCount = 0;
    m_NumRepairSymbols = 0;
    m_CheckSum = 0;
    m_RefCount = 0;
    std::memset(m_FragMap, 0, sizeof(m_FragMap));
    m_Version = version;
}

void CRsFecHeader::SetNumRepairSymbols(uint8_t count)
{
    m_NumRepairSymbols = count;
    ApplyCounts();
}

// Derives both symbol counts from the packet count, the fragment flags and the repair count, so a
// method that changes one of those has to call this afterwards. Ten packets, two of them
// fragmented, with four repair symbols give 12 source symbols and 16 encoded ones.
void CRsFecHeader::ApplyCounts()
{
    m_SrcSymCount = static_cast<uint8_t>(m_PacketCount + GetNumExtraFragments());
    m_EncSymCount = static_cast<uint8_t>(m_SrcSymCount + m_NumRepairSymbols);
}

uint32_t CRsFecHeader::GetNumExtraFragments() const
{
    uint32_t fragments = 0;
    if (m_Version == 0) {
        for (uint32_t i = 0; i < m_RefCount; ++i) {
            fragments += CountBits(m_List[i].m_FragmentationMap);
        }
    } else if (m_Version == 1) {
        fragments = bitmap::CountBelow(m_FragMap, sizeof(m_FragMap), FEC_HEADER_FRAG_MAP_BITS);
    }
    return fragments;
}

// Each refusal comes before the header is changed, so false leaves it as it was. A header of a
// version other than 0 and 1 is refused without a log line.
bool CRsFecHeader::AddSourceSymbol(uint32_t p_NoSSRC, uint16_t p_SeqNum, bool p_Fragmented)
{
    const unsigned extra = p_Fragmented ? 1U : 0U;
    // m_EncSymCount includes the repair symbols, so a repair count set earlier takes up room here.
    // With 127 symbols a whole packet still fits and makes 128, while a fragmented one tests 128
    // and is refused.
    if (m_EncSymCount + extra >= VURO_FEC_HEADER_MAX_NUM_ENC_SYM) {
        FEC_HEADER_LOG("AddSourceSymbol", 484,
                       "Cannot add new symbol because the maximum number of symbols entries was attempted "
                       "(m_EncSymCount+p_Fragmented="
                           << m_EncSymCount + extra << ", VURO_FEC_HEADER_MAX_NUM_ENC_SYM="
                           << unsigned{VURO_FEC_HEADER_MAX_NUM_ENC_SYM} << ")\n");
        return false;
    }
    if (m_PacketCount + extra >= VURO_FEC_HEADER_MAX_NUM_SRC_SYM) {
        FEC_HEADER_LOG("AddSourceSymbol", 489,
                       "Cannot add new symbol because the maximum number of symbols entries was attempted "
                       "(m_PacketCount="
                           << unsigned{m_PacketCount} << ", VURO_FEC_HEADER_MAX_NUM_SRC_SYM="
                           << unsigned{VURO_FEC_HEADER_MAX_NUM_SRC_SYM} << ")\n");
        return false;
    }
    if (Holds(p_NoSSRC, p_SeqNum)) {
        FEC_HEADER_LOG("AddSourceSymbol", 494,
                       "The current ssrc and seqnum already existed in the header (p_NoSSRC="
                           << p_NoSSRC << ", p_SeqNum=" << p_SeqNum << ")\n");
        return false;
    }
    bool registered = false;
    if (m_Version == 0) {
        registered = AddSourceSymbolV0(p_NoSSRC, p_SeqNum, p_Fragmented);
    } else if (m_Version == 1) {
        registered = AddSourceSymbolV1(p_NoSSRC, p_SeqNum, p_Fragmented);
    }
    if (!registered) {
        return false;
    }
    // ApplyCounts reads the packet count, so this comes first; the version's method has already
    // stored the fragment flag.
    ++m_PacketCount;
    ApplyCounts();
    return true;
}

bool CRsFecHeader::AddSourceSymbolRun(uint32_t ssrc, uint16_t first, uint32_t count)
{
    // The run is written straight into entry 0 without looking for duplicates or room, which holds
    // only while nothing is registered. A repair count already set also rules this path out, since
    // it counts towards the symbol limit.
    const bool cleared = m_RefCount == 0 && m_PacketCount == 0 && m_NumRepairSymbols == 0 && m_SrcSymCount == 0 &&
                         m_EncSymCount == 0 && bitmap::IsClear(m_FragMap, sizeof(m_FragMap));
    // The last number is first + count - 1, and a version 1 entry may not pass 65535: starting at
    // 65530, six packets fit and seven do not.
    const bool fits = count <= VURO_FEC_HEADER_MAX_NUM_SRC_SYM &&
                      (m_Version == 0 || (m_Version == 1 && uint32_t{first} + count <= 0x10000));
    if (!cleared || !fits) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    SSRCEntry& entry = m_List[0];
    if (m_Version == 1) {
        std::memset(&entry, 0, sizeof(entry));
        // Offsets 1 to count - 1 are present bits 2 to count: those below 64 in the
        // map's first word, at most bit 64 in the next byte.
        if (count >= 2) {
            // Bit 0 is the word's top bit. Three packets give last = 3: upToLast holds bits 0 to
            // 3, and masking out bits 0 and 1 leaves bits 2 and 3, for offsets 1 and 2. For last =
            // 63 the shift would be by 64, which is undefined, so that case takes a full word
            // instead.
            const uint32_t last = std::min<uint32_t>(count, 63);
            const uint64_t upToLast = last == 63 ? ~uint64_t{0} : ~(~uint64_t{0} >> (last + 1));
            StoreBE64(entry.m_PresentsMap, (~uint64_t{0} >> 2) & upToLast);
            bitmap::Write(entry.m_PresentsMap, 64, count >= 64);
        }
        // Offset d sits at bit d + 1, so the last packet, at offset count - 1, has bit count. A
        // lone packet sets no bit and leaves the tail at 0.
        entry.m_TailPresentPosition = static_cast<uint16_t>(count >= 2 ? count : 0);
    }
    entry.m_StreamNoSSRC = ssrc;
    entry.m_StrSeqStart = first;
    entry.m_SeqCount = static_cast<uint8_t>(count - 1);
    // Version 0 appends clear the flags; version 1 keeps them in the block map, clear.
    entry.m_FragmentationMap = 0;
    m_RefCount = 1;
    m_PacketCount = static_cast<uint8_t>(count);
    ApplyCounts();
    return true;
}

// Extends the run of this stream that ends right before p_SeqNum, or else opens a new entry. A
// stream may own several entries, so a number out of reach or after a gap does not end the search;
// it is logged for that entry even when the packet is then registered.
bool CRsFecHeader::AddSourceSymbolV0(uint32_t p_NoSSRC, uint16_t p_SeqNum, bool p_Fragmented)
{
    for (uint32_t i = 0; i < m_RefCount; ++i) {
        SSRCEntry& entry = m_List[i];
        if (entry.m_StreamNoSSRC != p_NoSSRC) {
            continue;
        }
        // A run continues across the wrap from 65535 to 0.
        const auto offset = static_cast<uint16_t>(p_SeqNum - entry.m_StrSeqStart);
        // Start 65534 and number 1 give offset 3. A number just behind the start wraps to a large
        // offset and is out of range too: 99 against 100 gives 65535.
        if (offset > FEC_HEADER_V0_MAX_OFFSET) {
            FEC_HEADER_LOG("AddSourceSymbolV0", 516,
                           "The new sequence number is not in the right sequence range (SSRC="
                               << p_NoSSRC << ", i=" << i << ", m_StrSeqStart=" << entry.m_StrSeqStart
                               << ", m_SeqCount=" << unsigned{entry.m_SeqCount} << ", SeqNum=" << p_SeqNum << ")\n");
            continue;
        }
        // m_SeqCount counts the packets after the first, so the run 10 to 12 has 2 and can take
        // only 13, at offset 3.
        if (offset == entry.m_SeqCount + 1U) {
            if (p_Fragmented) {
                entry.m_FragmentationMap |= RunFragBit(offset);
            } else {
                // Cleared explicitly, so that a bit already set beyond the run's end cannot pass
                // to the new packet.
                entry.m_FragmentationMap &= ~RunFragBit(offset);
            }
            ++entry.m_SeqCount;
            return true;
        }
        FEC_HEADER_LOG("AddSourceSymbolV0", 524,
                       "The new sequence number is not consecutive of the last one (SSRC="
                           << p_NoSSRC << ", i=" << i << ", m_StrSeqStart=" << entry.m_StrSeqStart
                           << ", m_SeqCount=" << unsigned{entry.m_SeqCount} << ", SeqNum=" << p_SeqNum << ")\n");
    }
    if (m_RefCount >= VURO_FEC_HEADER_MAX_NUM_SSRCS) {
        FEC_HEADER_LOG("AddSourceSymbolV0", 539,
                       "Cannot add new SSRC because the maximum number of SSRCs entries was attempted (m_RefCount="
                           << unsigned{m_RefCount}
                           << ", VURO_FEC_HEADER_MAX_NUM_SSRCS=" << unsigned{VURO_FEC_HEADER_MAX_NUM_SSRCS} << ")\n");
        return false;
    }
    SSRCEntry& entry = m_List[m_RefCount];
    entry.m_StreamNoSSRC = p_NoSSRC;
    entry.m_StrSeqStart = p_SeqNum;
    entry.m_SeqCount = 0;
    entry.m_FragmentationMap = p_Fragmented ? RunFragBit(0) : 0;
    ++m_RefCount;
    return true;
}

// Adds the packet to the first entry of its stream that can reach the number, in whatever order
// numbers arrive, or opens a new entry. Offsets do not go below zero, so with only 100 registered,
// number 98 gets an entry of its own.
bool CRsFecHeader::AddSourceSymbolV1(uint32_t p_NoSSRC, uint16_t p_SeqNum, bool p_Fragmented)
{
    uint32_t packetsBefore = 0;
    bool registered = false;
    const SSRCEntry* joined = nullptr;  // the entry the packet joined, at present bit joinedBit
    uint16_t joinedBit = 0;
    for (uint32_t i = 0; i < m_RefCount && !registered; ++i) {
        SSRCEntry& entry = m_List[i];
        if (entry.m_StreamNoSSRC == p_NoSSRC) {
            // Plain difference: an entry never reaches past the wrap from 65535 to 0.
            const int32_t offset = int32_t{p_SeqNum} - int32_t{entry.m_StrSeqStart};
            const bool inRange = offset >= 1 && offset <= FEC_HEADER_V1_MAX_OFFSET;
            // Offset d uses bit d + 1, because bits 0 and 1 are the place of pwl on the wire and
            // the first packet, offset 0, has no bit. The farthest offset, 110, lands on bit 111,
            // the last of the 14 bytes; inRange keeps the test inside them.
            if (offset == 0 || (inRange && bitmap::Test(entry.m_PresentsMap, static_cast<size_t>(offset) + 1))) {
                FEC_HEADER_LOG("AddSourceSymbolV1", 570,
                               "The new sequence number already exist (SSRC="
                                   << p_NoSSRC << ", i=" << i << ", m_StrSeqStart=" << entry.m_StrSeqStart
                                   << ", m_SeqCount=" << unsigned{entry.m_SeqCount} << ", SeqNum=" << p_SeqNum
                                   << ", seIndex=" << offset - 1 << ", tailSeqIndex=" << entry.m_TailPresentPosition
                                   << ")\n");
                return false;
            }
            if (inRange) {
                const auto bit = static_cast<uint16_t>(offset + 1);
                bitmap::Write(entry.m_PresentsMap, bit, true);
                if (bit > entry.m_TailPresentPosition) {
                    entry.m_TailPresentPosition = bit;
                }
                ++entry.m_SeqCount;
                joined = &entry;
                joinedBit = bit;
                registered = true;
                // Skips the addition below, so packetsBefore covers only the entries ahead of the
                // joined one.
                continue;
            }
        }
        packetsBefore += entry.m_SeqCount + 1U;
    }
    if (!registered) {
        if (m_RefCount >= VURO_FEC_HEADER_MAX_NUM_SSRCS) {
            FEC_HEADER_LOG("AddSourceSymbolV1", 589,
                           "Cannot add new SSRC because the maximum number of SSRCs entries was attempted (m_RefCount="
                               << unsigned{m_RefCount} << ", VURO_FEC_HEADER_MAX_NUM_SSRCS="
                               << unsigned{VURO_FEC_HEADER_MAX_NUM_SSRCS} << ")\n");
            return false;
        }
        SSRCEntry& entry = m_List[m_RefCount];
        // Present bits left in the slot would count as registered packets, so the whole entry is
        // zeroed first.
        std::memset(&entry, 0, sizeof(entry));
        entry.m_StreamNoSSRC = p_NoSSRC;
        entry.m_StrSeqStart = p_SeqNum;
        ++m_RefCount;
    }
    // The block's flags follow entry order, so a packet that joins an earlier
    // entry moves the flags of every packet after it along by one. While no flag
    // is set and this packet is whole, that changes nothing.
    if (p_Fragmented || !bitmap::IsClear(m_FragMap, sizeof(m_FragMap))) {
        // The 1 stands for the entry's first packet, which has no present bit. If the first entry
        // holds 10 and 12 and 11 joins, its bit is 2 with none set below, so its index is 0 + 1 +
        // 0 = 1 and the flag of 12 moves from 1 to 2. A packet with a new entry comes last, after
        // all others.
        const uint32_t packetIndex =
            joined == nullptr ? packetsBefore
                              : packetsBefore + 1 +
                                    bitmap::CountBelow(joined->m_PresentsMap, sizeof(joined->m_PresentsMap), joinedBit);
        bitmap::Insert128(m_FragMap, packetIndex, p_Fragmented);
    }
    return true;
}

bool CRsFecHeader::EntryHolds(const SSRCEntry& entry, uint32_t ssrc, uint16_t offset) const
{
    if (entry.m_StreamNoSSRC != ssrc) {
        return false;
    }
    if (m_Version == 0) {
        return offset <= entry.m_SeqCount;
    }
    // The comparison with the tail is the same as asking that bit offset + 1 is not past the
    // highest present bit. A number just below the start arrives as a large wrapped offset and
    // fails it.
    return offset == 0 ||
           (offset < entry.m_TailPresentPosition && bitmap::Test(entry.m_PresentsMap, size_t{offset} + 1));
}

bool CRsFecHeader::Holds(uint32_t ssrc, uint16_t seq) const
{
    if (m_Version != 0 && m_Version != 1) {
        return false;
    }
    for (uint32_t i = 0; i < m_RefCount; ++i) {
        if (EntryHolds(m_List[i], ssrc, static_cast<uint16_t>(seq - m_List[i].m_StrSeqStart))) {
            return true;
        }
    }
    return false;
}

// Walks the entries in order and adds up what stands before the one that holds the packet. The
// first entry that matches wins, and *where is written only when the result is true.
bool CRsFecHeader::Locate(uint32_t ssrc, uint16_t seq, Location* where) const
{
    if (m_RefCount == 0 || (m_Version != 0 && m_Version != 1)) {
        return false;
    }
    // Symbols (version 0) or packets (version 1) before the current entry.
    uint32_t before = 0;
    uint32_t packetsBefore = 0;
    for (uint32_t i = 0; i < m_RefCount; ++i) {
        const SSRCEntry& entry = m_List[i];
        const auto offset = static_cast<uint16_t>(seq - entry.m_StrSeqStart);
        const bool holds = EntryHolds(entry, ssrc, offset);
        if (m_Version == 0) {
            // In a run 10 to 12 with 10 fragmented, number 11 has offset 1 and one extra fragment
            // before it, so its position is 0 + 1 + 1 = 2.
            if (holds) {
                *where = {static_cast<uint8_t>(i), offset, packetsBefore + offset,
                          before + offset + RunFragmentsBefore(entry.m_FragmentationMap, offset)};
                return true;
            }
            before += entry.m_SeqCount + 1U + CountBits(entry.m_FragmentationMap);
        } else {
            if (holds) {
                // With a first entry that starts at 20 and also holds 22 and 25, the present bits
                // are 3 and 6. Number 25 finds one bit below its own, giving index 1 + 1 = 2; if
                // 20 is fragmented, its position is 3.
                const uint32_t index =
                    packetsBefore + (offset == 0
                                         ? 0U
                                         : 1U + bitmap::CountBelow(entry.m_PresentsMap, sizeof(entry.m_PresentsMap),
                                                                   size_t{offset} + 1));
                *where = {static_cast<uint8_t>(i), offset, index,
                          index + bitmap::CountBelow(m_FragMap, sizeof(m_FragMap), index)};
                return true;
            }
        }
        packetsBefore += entry.m_SeqCount + 1U;
    }
    return false;
}

int16_t CRsFecHeader::GetPositionSSRCSeq(uint32_t ssrc, uint16_t seq) const
{
    Location where{};
    return Locate(ssrc, seq, &where) ? static_cast<int16_t>(where.position) : int16_t{-1};
}

// Changing a flag moves the position of every later packet by one, so positions fetched earlier no
// longer hold. True does not mean that the flag had another value before.
bool CRsFecHeader::SetFragToResgisteredSymbol(uint32_t ssrc, uint16_t seq, bool fragmented)
{
    Location where{};
    bool changed = false;
    if (Locate(ssrc, seq, &where)) {
        if (m_Version == 0) {
            uint64_t& map = m_List[where.entry].m_FragmentationMap;
            map = fragmented ? (map | RunFragBit(where.offset)) : (map & ~RunFragBit(where.offset));
            changed = true;
        } else if (where.packetIndex < FEC_HEADER_FRAG_MAP_BITS) {
            bitmap::Write(m_FragMap, where.packetIndex, fragmented);
            changed = true;
        }
    }
    ApplyCounts();
    return changed;
}

// False stands both for a whole packet and for one that is not registered.
bool CRsFecHeader::GetFragmentationSSRCSeq(uint32_t ssrc, uint16_t seq) const
{
    Location where{};
    if (!Locate(ssrc, seq, &where)) {
        return false;
    }
    if (m_Version == 0) {
        return (m_List[where.entry].m_FragmentationMap & RunFragBit(where.offset)) != 0;
    }
    return BlockFragBit(where.packetIndex);
}

// Walks the packets and gives each a width of one or two symbols until the wanted position falls
// inside one. k restarts with each entry, as version 0 flags do, while packetIndex runs on through
// the block for the version 1 map.
bool CRsFecHeader::GetFragmentationByPosition(int16_t position) const
{
    if (position < 0 || (m_Version != 0 && m_Version != 1)) {
        return false;
    }
    const auto wanted = static_cast<uint32_t>(position);
    uint32_t symbol = 0;
    uint32_t packetIndex = 0;
    for (uint32_t i = 0; i < m_RefCount; ++i) {
        const SSRCEntry& entry = m_List[i];
        for (uint32_t k = 0; k <= entry.m_SeqCount; ++k, ++packetIndex) {
            const bool fragmented =
                m_Version == 0 ? (entry.m_FragmentationMap & RunFragBit(k)) != 0 : BlockFragBit(packetIndex);
            const uint32_t width = fragmented ? 2U : 1U;
            // For a whole, a fragmented and a whole packet the positions are 0, then 1 and 2, then
            // 3; both 1 and 2 answer true.
            if (wanted < symbol + width) {
                return fragmented;
            }
            symbol += width;
        }
    }
    return false;
}

// Counts packets over all entries of the stream, so a fragmented packet adds one, not two.
uint16_t CRsFecHeader::GetNumSymBySSRC(uint32_t ssrc) const
{
    uint16_t packets = 0;
    for (uint32_t i = 0; i < m_RefCount; ++i) {
        if (m_List[i].m_StreamNoSSRC == ssrc) {
            packets = static_cast<uint16_t>(packets + m_List[i].m_SeqCount + 1U);
        }
    }
    return packets;
}

// Compares plain numbers without regard to the wrap: entries that start at 65530 and 2 give 2. An
// unknown stream gives 65535, which is also a possible start.
uint16_t CRsFecHeader::GetSeqStartBySSRC(uint32_t ssrc) const
{
    uint16_t smallest = 0xFFFF;
    for (uint32_t i = 0; i < m_RefCount; ++i) {
        if (m_List[i].m_StreamNoSSRC == ssrc && m_List[i].m_StrSeqStart < smallest) {
            smallest = m_List[i].m_StrSeqStart;
        }
    }
    return smallest;
}

// Looks at the stream's first entry only and leaves out that entry's first packet, so 0 means
// either a single packet or an unknown stream.
uint8_t CRsFecHeader::GetSeqCountBySSRC(uint32_t ssrc) const
{
    const int32_t index = GetRefIndex(ssrc);
    return index < 0 ? uint8_t{0} : m_List[index].m_SeqCount;
}

int32_t CRsFecHeader::GetRefIndex(uint32_t ssrc) const
{
    for (uint32_t i = 0; i < m_RefCount; ++i) {
        if (m_List[i].m_StreamNoSSRC == ssrc) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Expects a variable named index in the calling method. lead has to be a string literal, since it
// is joined to the text at compile time.
#define FEC_HEADER_INDEX_MESSAGE(lead)                                             \
    lead "The current index is bigger than the number of registered ssrcs (index=" \
        << unsigned{index} << ", m_RefCount=" << unsigned{m_RefCount} << ")\n"

uint32_t CRsFecHeader::GetStreamNoSSRC(uint8_t index) const
{
    if (index >= m_RefCount) {
        FEC_HEADER_LOG("GetStreamNoSSRC", 1241, FEC_HEADER_INDEX_MESSAGE(""));
        return 0;
    }
    return m_List[index].m_StreamNoSSRC;
}

uint16_t CRsFecHeader::GetStrSeqStart(uint8_t index) const
{
    if (index >= m_RefCount) {
        FEC_HEADER_LOG("GetStrSeqStart", 1256, FEC_HEADER_INDEX_MESSAGE(""));
        return 0;
    }
    return m_List[index].m_StrSeqStart;
}

uint8_t CRsFecHeader::GetSeqCount(uint8_t index) const
{
    if (index >= m_RefCount) {
        FEC_HEADER_LOG("GetSeqCount", 1271, FEC_HEADER_INDEX_MESSAGE(" "));
        return 0;
    }
    return m_List[index].m_SeqCount;
}

uint64_t CRsFecHeader::GetFragmentationMap(uint8_t index) const
{
    if (index >= m_RefCount) {
        FEC_HEADER_LOG("GetFragmentationMap", 1287, FEC_HEADER_INDEX_MESSAGE(""));
        return 0;
    }
    return m_List[index].m_FragmentationMap;
}

#undef FEC_HEADER_INDEX_MESSAGE

// The map is lent, not copied: the pointer leads into this header's own entry and shows later
// changes to it. Either output may be null when the caller does not want it.
void CRsFecHeader::GetPresentsMap(uint8_t index, const uint8_t** map, uint16_t* length) const
{
    const bool present = m_Version == 1 && index < m_RefCount;
    if (map != nullptr) {
        *map = present ? m_List[index].m_PresentsMap : nullptr;
    }
    if (length != nullptr) {
        *length = present ? static_cast<uint16_t>(FEC_HEADER_PRESENTS_MAP_BYTES) : uint16_t{0};
    }
}

void CRsFecHeader::CopyListedPackets(const CRsFecHeader& other)
{
    m_Version = other.m_Version;
    m_SourceBlockNumber = other.m_SourceBlockNumber;
    m_EncSymIdx = other.m_EncSymIdx;
    m_EncSymCount = other.m_EncSymCount;
    m_SrcSymCount = other.m_SrcSymCount;
    m_PacketCount = other.m_PacketCount;
    m_NumRepairSymbols = other.m_NumRepairSymbols;
    m_CheckSum = other.m_CheckSum;
    m_RefCount = other.m_RefCount;
    // Entries of this header beyond the copied ones stay as they were, so after a copy over a
    // longer list the condition for ClearRegistered no longer holds and Clear is needed.
    std::memcpy(m_List, other.m_List, sizeof(SSRCEntry) * other.m_RefCount);
    std::memcpy(m_FragMap, other.m_FragMap, sizeof(m_FragMap));
}

// The repair count needs no test of its own, being the difference of the two symbol counts
// compared here. m_CheckSum is left out, so headers that differ only in it are equal.
bool CRsFecHeader::operator==(const CRsFecHeader& other) const
{
    if (m_Version != other.m_Version || m_SourceBlockNumber != other.m_SourceBlockNumber ||
        m_EncSymIdx != other.m_EncSymIdx || m_EncSymCount != other.m_EncSymCount ||
        m_SrcSymCount != other.m_SrcSymCount || m_RefCount != other.m_RefCount) {
        return false;
    }
    if (m_Version == 1 && std::memcmp(m_FragMap, other.m_FragMap, sizeof(m_FragMap)) != 0) {
        return false;
    }
    for (uint32_t i = 0; i < m_RefCount; ++i) {
        const SSRCEntry& a = m_List[i];
        const SSRCEntry& b = other.m_List[i];
        if (a.m_StreamNoSSRC != b.m_StreamNoSSRC || a.m_StrSeqStart != b.m_StrSeqStart ||
            a.m_SeqCount != b.m_SeqCount) {
            return false;
        }
        // Version 1 flags were compared above for the whole block, so only the present map remains
        // to check; otherwise the flags are in the entry itself.
        const bool mapsEqual = m_Version == 1
                                   ? std::memcmp(a.m_PresentsMap, b.m_PresentsMap, sizeof(a.m_PresentsMap)) == 0
                                   : a.m_FragmentationMap == b.m_FragmentationMap;
        if (!mapsEqual) {
            return false;
        }
    }
    return true;
}

}  // namespace DALKVURO
