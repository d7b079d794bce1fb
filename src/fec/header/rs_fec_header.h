// The FEC header object: which media packets a source block protects, where
// their source symbols stand, and which symbol a repair packet carries.
//
// Packets stand in entry order: the entries as listed, and within an entry the
// first packet, then the others by increasing offset. A packet's index is its
// place in that order; its position is the index of its first source symbol
// (a fragmented packet takes two consecutive symbols). The wire formats are in
// rs_fec_header_v0.cpp and rs_fec_header_v1.cpp, the readers that work on raw
// bytes in rs_fec_header_raw.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fec/header/bit_map.h"
#include "vuro/fec_header.h"

namespace DALKVURO {

constexpr uint8_t VURO_FEC_HEADER_MAX_NUM_SSRCS = 64;
constexpr uint8_t VURO_FEC_HEADER_MAX_NUM_SRC_SYM = 64;
constexpr uint8_t VURO_FEC_HEADER_MAX_NUM_ENC_SYM = 128;

// The wire versions are 0 and 1; a header of another version neither reads nor writes.
constexpr uint8_t FEC_HEADER_HIGHEST_VERSION = 1;

constexpr size_t FEC_HEADER_COMMON_BYTES = 8;
constexpr size_t FEC_HEADER_ENTRY_BYTES = 8;  // before the extra words of an entry
constexpr size_t FEC_HEADER_WORD_BYTES = 4;
constexpr size_t FEC_HEADER_PRESENTS_MAP_BYTES = 14;
constexpr size_t FEC_HEADER_FRAG_MAP_BYTES = 16;
constexpr size_t FEC_HEADER_FRAG_MAP_BITS = FEC_HEADER_FRAG_MAP_BYTES * 8;
// The farthest offset a version-1 entry reaches after its first packet.
constexpr int32_t FEC_HEADER_V1_MAX_OFFSET = 110;
// The farthest offset a version-0 run reaches after its first packet.
constexpr uint32_t FEC_HEADER_V0_MAX_OFFSET = 63;

// Version 1: pwl sits in the top two bits of an entry's byte 6.
constexpr uint8_t FEC_HEADER_PWL_SHIFT = 6;

// Parses the present map of a version-1 entry from its byte 6 on (2 + 4 * pwl
// bytes), with the count and tail that follow from it.
void ReadPresentsMap(SSRCEntry* entry, const uint8_t* at, uint32_t pwl);

class CRsFecHeader {
public:
    explicit CRsFecHeader(uint8_t version = 0);

    void Clear();
    // Clear() for a header whose entries past the used ones are clear, as every
    // header that only registration has written.
    void ClearRegistered();

    void SetVersion(uint8_t version) { m_Version = version; }
    uint8_t GetVersion() const { return m_Version; }
    void SetEncSymIdx(uint8_t index) { m_EncSymIdx = index; }
    uint8_t GetEncSymIdx() const { return m_EncSymIdx; }
    void SetSourceBlockNumber(uint16_t number) { m_SourceBlockNumber = number; }
    uint16_t GetSourceBlockNumber() const { return m_SourceBlockNumber; }
    void SetNumRepairSymbols(uint8_t count);
    uint8_t GetNumRepairSymbols() const { return m_NumRepairSymbols; }
    uint8_t GetEncSymCount() const { return m_EncSymCount; }
    uint8_t GetSrcSymCount() const { return m_SrcSymCount; }
    uint8_t GetNumPackets() const { return m_PacketCount; }
    uint8_t GetRefCount() const { return m_RefCount; }
    uint64_t GetCheckSum() const { return m_CheckSum; }
    uint32_t GetNumExtraFragments() const;

    bool AddSourceSymbol(uint32_t p_NoSSRC, uint16_t p_SeqNum, bool p_Fragmented);
    // Registers `count` whole packets of one stream, numbered `first` onwards, into a
    // header just cleared, leaving it as `count` calls of AddSourceSymbol in that order
    // would: one entry of them all. False, with nothing done, where those calls could
    // do otherwise: a header not just cleared (or of a version other than 0 and 1),
    // more than 64 packets, or in version 1 numbers past the wrap from 65535 to 0.
    bool AddSourceSymbolRun(uint32_t ssrc, uint16_t first, uint32_t count);
    int16_t GetPositionSSRCSeq(uint32_t ssrc, uint16_t seq) const;
    bool SetFragToResgisteredSymbol(uint32_t ssrc, uint16_t seq, bool fragmented);
    bool GetFragmentationSSRCSeq(uint32_t ssrc, uint16_t seq) const;
    bool GetFragmentationByPosition(int16_t position) const;
    // Version 1: the fragmented flag of the packet with this index in entry order, for
    // a reader that walks the packets in order rather than asking packet by packet.
    bool GetFragmentationByIndex(uint32_t packetIndex) const { return BlockFragBit(packetIndex); }

    uint16_t GetNumSymBySSRC(uint32_t ssrc) const;
    uint16_t GetSeqStartBySSRC(uint32_t ssrc) const;
    uint8_t GetSeqCountBySSRC(uint32_t ssrc) const;
    int32_t GetRefIndex(uint32_t ssrc) const;

    uint32_t GetStreamNoSSRC(uint8_t index) const;
    uint16_t GetStrSeqStart(uint8_t index) const;
    uint8_t GetSeqCount(uint8_t index) const;
    uint64_t GetFragmentationMap(uint8_t index) const;
    void GetPresentsMap(uint8_t index, const uint8_t** map, uint16_t* length) const;

    size_t GetCurrentHeaderLen() const;

    size_t Generate(uint8_t* out, size_t p_len) const;
    size_t Read(const uint8_t* in, size_t p_len);

    bool operator==(const CRsFecHeader& other) const;

    // Copies what a walk over the other header's packets reads (every field, the
    // entries in use and the block map), not its entries beyond m_RefCount, which
    // only a later registration or version change could show. Cheaper than a whole
    // copy, which is mostly unused entries.
    void CopyListedPackets(const CRsFecHeader& other);

    // Readers of a serialised header in place.
    static void SetEncSymIdxOnHeader(uint8_t index, uint8_t* header);
    static uint8_t GetVersionFromHeader(const uint8_t* header);
    static uint16_t GetSourceBlockNumberFromHeader(const uint8_t* header);
    static uint8_t GetEncSymIdxFromHeader(const uint8_t* header);
    static uint8_t GetEncSymCountFromHeader(const uint8_t* header);
    static uint8_t GetSrcSymCountFromHeader(const uint8_t* header);
    static uint8_t GetRefCountFromHeader(const uint8_t* header);
    static size_t GetLengthFromHeader(const uint8_t* header, size_t p_len);
    static size_t ReadSSRCEntryFromHeader(SSRCEntry* entry, const uint8_t* in, size_t p_len, uint8_t version);
    static void SetPrintErrorFlag(bool flag);

private:
    // Everything but the entries, as Clear() leaves it.
    void ClearAllButEntries();
    // Where a registered packet stands.
    struct Location {
        uint8_t entry;         // index into m_List
        uint16_t offset;       // sequence number minus the entry's first one
        uint32_t packetIndex;  // place in entry order
        uint32_t position;     // first source symbol
    };
    bool Locate(uint32_t ssrc, uint16_t seq, Location* where) const;
    // Whether a packet is registered: what Locate finds, without working out where.
    bool Holds(uint32_t ssrc, uint16_t seq) const;
    // Whether this entry holds the packet at this offset from its first one (version 0 or 1).
    bool EntryHolds(const SSRCEntry& entry, uint32_t ssrc, uint16_t offset) const;
    bool AddSourceSymbolV0(uint32_t p_NoSSRC, uint16_t p_SeqNum, bool p_Fragmented);
    bool AddSourceSymbolV1(uint32_t p_NoSSRC, uint16_t p_SeqNum, bool p_Fragmented);
    // The fragmented flag of the packet with this index in entry order (version 1). A
    // parsed header may list more packets than the map has bits; those read as whole.
    bool BlockFragBit(uint32_t packetIndex) const
    {
        return packetIndex < FEC_HEADER_FRAG_MAP_BITS && bitmap::Test(m_FragMap, packetIndex);
    }
    void ApplyCounts();

    size_t GenerateV0(uint8_t* out, size_t p_len) const;
    size_t GenerateV1(uint8_t* out, size_t p_len) const;
    size_t ReadV0(const uint8_t* in, size_t p_len);
    size_t ReadV1(const uint8_t* in, size_t p_len);
    // Stores what a successful parse of `len` bytes yields.
    size_t FinishRead(const uint8_t* in, size_t len, uint32_t packets, uint32_t fragments);
    // Version 1: the 32-bit words of m_FragMap that reach its highest set bit.
    uint32_t FragMapWords() const;

    uint8_t m_Version;
    uint16_t m_SourceBlockNumber;
    uint8_t m_EncSymIdx;
    uint8_t m_EncSymCount;
    uint8_t m_SrcSymCount;
    uint8_t m_PacketCount;
    uint8_t m_NumRepairSymbols;
    uint64_t m_CheckSum;
    uint8_t m_RefCount;
    SSRCEntry m_List[VURO_FEC_HEADER_MAX_NUM_SSRCS];
    uint8_t m_FragMap[FEC_HEADER_FRAG_MAP_BYTES];
    static_assert(FEC_HEADER_FRAG_MAP_BITS == 128, "the block map is shifted as 128 bits");
};

}  // namespace DALKVURO
