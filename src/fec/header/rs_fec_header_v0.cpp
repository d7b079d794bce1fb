// The serialised header, common part and version-0 entries.
//
//  byte 0       1        2-3                  4            5             6             7
//  | VV000000 | 0/fms | source block number | symbol idx | enc sym cnt | src sym cnt | entry count |
//
// Version-0 entry, 8 + 4 * FWL bytes, a run of consecutive sequence numbers:
//
//  0-3    4-5          6                    7                     8-11 (FWL >= 1)  12-15 (FWL 2)
//  | SSRC | first seq | SeqCount:6 FWL:2 | flags of offsets 0-7 | map bits 63-32 | map bits 31-0 |
//
// Byte 7 carries the flags when they all lie among offsets 0 to 7 (FWL 0);
// otherwise it is 0 and the words carry the map.

#include "fec/header/header_log.h"
#include "fec/header/rs_fec_header.h"
#include "frame/bit_count.h"
#include "frame/byte_order.h"

namespace DALKVURO {

namespace {

constexpr uint64_t CHECKSUM_MULTIPLIER = 1103515245;
constexpr uint64_t CHECKSUM_INCREMENT = 12345;
// The symbol index differs between the copies of one block's header.
constexpr size_t CHECKSUM_SKIPPED_BYTE = 4;

// The top byte of the map belongs to byte 7 of an entry; a flag under this mask cannot go there
// and forces at least one word.
constexpr uint64_t MAP_BELOW_FIRST_BYTE = 0x00FFFFFFFFFFFFFFULL;
constexpr uint64_t MAP_SECOND_WORD = 0x00000000FFFFFFFFULL;

// The sum, over the positions i but the skipped one, of byte[i] * MULTIPLIER +
// INCREMENT + i, modulo 2^64: taken as MULTIPLIER times the bytes' sum, plus
// INCREMENT per position, plus the positions' sum, which needs no multiplication
// per byte.
uint64_t Checksum(const uint8_t* bytes, size_t length)
{
    uint64_t byteSum = 0;
    for (size_t i = 0; i < length; ++i) {
        byteSum += bytes[i];
    }
    uint64_t positions = length;
    // For length 0 the subtraction wraps, but the zero factor still makes the product 0.
    uint64_t positionSum = uint64_t{length} * (length - 1) / 2;
    // Shorter input has no byte 4 to take out. For length 8 the sum of positions 0 to 7 is 28, so
    // 7 positions with the sum 24 remain.
    if (length > CHECKSUM_SKIPPED_BYTE) {
        byteSum -= bytes[CHECKSUM_SKIPPED_BYTE];
        --positions;
        positionSum -= CHECKSUM_SKIPPED_BYTE;
    }
    return byteSum * CHECKSUM_MULTIPLIER + positions * CHECKSUM_INCREMENT + positionSum;
}

// Fragmentation words a version-0 entry needs for its map.
uint32_t FragWords(uint64_t map)
{
    // The second mask lies inside the first, so a low flag counts twice: bit 40 alone gives 1
    // word, bit 3 alone gives 2. The result is 0 to 2 and fits the two FWL bits.
    return ((map & MAP_BELOW_FIRST_BYTE) != 0 ? 1U : 0U) + ((map & MAP_SECOND_WORD) != 0 ? 1U : 0U);
}

}  // namespace

// Has to add up the same sizes as GenerateV0 and GenerateV1 write, so a change to either layout
// belongs here too. A version-0 entry with two words, for example, adds 8 + 4 * 2 = 16 bytes.
size_t CRsFecHeader::GetCurrentHeaderLen() const
{
    size_t length = FEC_HEADER_COMMON_BYTES;
    if (m_Version == 0) {
        for (uint32_t i = 0; i < m_RefCount; ++i) {
            length += FEC_HEADER_ENTRY_BYTES + FEC_HEADER_WORD_BYTES * FragWords(m_List[i].m_FragmentationMap);
        }
    } else if (m_Version == 1) {
        for (uint32_t i = 0; i < m_RefCount; ++i) {
            // The two map bytes inside the fixed part reach position 15, and each further word
            // reaches 32 more: position 15 gives 0 words, 16 to 47 give 1, 48 gives 2.
            const auto pwl = static_cast<uint8_t>((m_List[i].m_TailPresentPosition + 16U) / 32U);
            length += FEC_HEADER_ENTRY_BYTES + FEC_HEADER_WORD_BYTES * pwl;
        }
        length += FEC_HEADER_WORD_BYTES * FragMapWords();
    }
    return length;
}

// Writes the common part, then lets the version's own method append the entries and return the
// total length. After a result of 0 the buffer may already hold the common part and some entries,
// so its content is not a usable header.
size_t CRsFecHeader::Generate(uint8_t* out, size_t p_len) const
{
    if (out == nullptr) {
        FEC_HEADER_LOG("Generate", 375, "The input pointer is NULL\n");
        return 0;
    }
    if (p_len < FEC_HEADER_COMMON_BYTES) {
        FEC_HEADER_LOG("Generate", 380,
                       "The size of the input array must be 16 at least (current p_len = " << p_len << ")\n");
        return 0;
    }
    out[0] = static_cast<uint8_t>(m_Version << 6);
    // GenerateV1 sets this byte only when it has fragmentation map words to write, and relies on
    // the 0 otherwise.
    out[1] = 0;
    StoreBE16(out + 2, m_SourceBlockNumber);
    out[4] = m_EncSymIdx;
    out[5] = m_EncSymCount;
    out[6] = m_SrcSymCount;
    out[7] = m_RefCount;
    if (m_Version == 0) {
        return GenerateV0(out, p_len);
    }
    if (m_Version == 1) {
        return GenerateV1(out, p_len);
    }
    return 0;
}

size_t CRsFecHeader::GenerateV0(uint8_t* out, size_t p_len) const
{
    size_t len = FEC_HEADER_COMMON_BYTES;
    for (uint32_t i = 0; i < m_RefCount; ++i) {
        const SSRCEntry& entry = m_List[i];
        if (len + FEC_HEADER_ENTRY_BYTES > p_len) {
            FEC_HEADER_LOG("GenerateV0", 139,
                           "The output array is overflowing (p_len =" << p_len << " k = " << len << ")\n\n");
            return 0;
        }
        uint8_t* at = out + len;
        StoreBE32(at, entry.m_StreamNoSSRC);
        StoreBE16(at + 4, entry.m_StrSeqStart);
        // SeqCount counts the packets after the first and has six bits here, so it must not exceed
        // 63. A count of 9 with one word gives 9 << 2 | 1 = 37.
        at[6] = static_cast<uint8_t>(entry.m_SeqCount << 2);
        at[7] = 0;
        const uint32_t fwl = FragWords(entry.m_FragmentationMap);
        if (fwl == 0) {
            at[7] = static_cast<uint8_t>(entry.m_FragmentationMap >> 56);
            len += FEC_HEADER_ENTRY_BYTES;
            continue;
        }
        at[6] = static_cast<uint8_t>(at[6] | fwl);
        // The check above covered only the fixed eight bytes; the words need their own before they
        // are stored.
        if (len + FEC_HEADER_ENTRY_BYTES + FEC_HEADER_WORD_BYTES * fwl > p_len) {
            FEC_HEADER_LOG("GenerateV0", 161,
                           "The output array is overflowing (p_len = "
                               << p_len << ", k = " << len + FEC_HEADER_ENTRY_BYTES << ", i = " << i << ")\n");
            return 0;
        }
        StoreBE32(at + 8, static_cast<uint32_t>(entry.m_FragmentationMap >> 32));
        // With a single word the low half of the map is 0, and ReadV0 leaves it 0 as well, so
        // nothing is lost.
        if (fwl == 2) {
            StoreBE32(at + 12, static_cast<uint32_t>(entry.m_FragmentationMap));
        }
        len += FEC_HEADER_ENTRY_BYTES + FEC_HEADER_WORD_BYTES * fwl;
    }
    return len;
}

// Returns the header's length, or 0 on failure. Failures up to the RefCount check leave the object
// as it was; a later one, inside ReadV0 or ReadV1, leaves it partly overwritten.
size_t CRsFecHeader::Read(const uint8_t* in, size_t p_len)
{
    if (in == nullptr) {
        FEC_HEADER_LOG("Read", 414, "The input pointer is NULL\n");
        return 0;
    }
    if (p_len < FEC_HEADER_COMMON_BYTES) {
        FEC_HEADER_LOG("Read", 419,
                       "The size of the input array must be 16 at least (current p_len = " << p_len << ")\n");
        return 0;
    }
    const auto version = static_cast<uint8_t>(in[0] >> 6);
    if (version > 1) {
        FEC_HEADER_LOG(
            "Read", 425,
            "The current RS FEC header version is not supported (" << unsigned{version} << "," << 1 << ")\n");
        return 0;
    }
    // This count drives the loops over m_List, so it is bounded before it is stored.
    if (in[7] > VURO_FEC_HEADER_MAX_NUM_SSRCS) {
        FEC_HEADER_LOG("Read", 437,
                       "The current RS FEC header RefCount (" << unsigned{in[7]}
                                                              << ") exceeds VURO_FEC_HEADER_MAX_NUM_SSRCS ("
                                                              << unsigned{VURO_FEC_HEADER_MAX_NUM_SSRCS} << ")\n");
        return 0;
    }
    m_Version = version;
    m_SourceBlockNumber = LoadBE16(in + 2);
    m_EncSymIdx = in[4];
    m_EncSymCount = in[5];
    m_SrcSymCount = in[6];
    m_RefCount = in[7];
    return version == 0 ? ReadV0(in, p_len) : ReadV1(in, p_len);
}

// Input beyond the last entry is ignored; the returned length tells the caller where the header
// ends.
size_t CRsFecHeader::ReadV0(const uint8_t* in, size_t p_len)
{
    size_t len = FEC_HEADER_COMMON_BYTES;
    // Counted wide: a forged header may list far more than 255 packets.
    uint32_t packets = 0;
    uint32_t fragments = 0;
    for (uint32_t i = 0; i < m_RefCount; ++i) {
        SSRCEntry& entry = m_List[i];
        if (len + FEC_HEADER_ENTRY_BYTES > p_len) {
            FEC_HEADER_LOG(
                "ReadV0", 188,
                "The input array is overflowing (p_len = " << p_len << ", k = " << len << ", i = " << i << ")\n");
            return 0;
        }
        const uint8_t* at = in + len;
        entry.m_StreamNoSSRC = LoadBE32(at);
        entry.m_StrSeqStart = LoadBE16(at + 4);
        entry.m_SeqCount = static_cast<uint8_t>(at[6] >> 2);
        // Provisional: this stands when FWL is 0 and is replaced when words follow.
        entry.m_FragmentationMap = uint64_t{at[7]} << 56;
        packets += entry.m_SeqCount + 1U;
        const uint32_t fwl = at[6] & 3U;
        // A run of up to 8 packets keeps all its flags in byte 7.
        if (entry.m_SeqCount <= 7 && fwl != 0) {
            FEC_HEADER_LOG("ReadV0", 207,
                           "When m_List[" << i << "].SeqCount(=" << unsigned{entry.m_SeqCount}
                                          << ") <= 8, FWL should be zero (=" << fwl << ")\n");
            return 0;
        }
        if (entry.m_SeqCount >= 8) {
            // Offsets 0 to 31 fit one word, so SeqCount 8 to 31 allows 1 and 32 to 63 allows 2. An
            // FWL of 3 is thus refused for every run length.
            const uint32_t maxFwl = (entry.m_SeqCount + 32U) / 32U;
            if (fwl > maxFwl) {
                FEC_HEADER_LOG("ReadV0", 213,
                               "For m_List[" << i << "] read FWL (=" << fwl
                                             << ") is bigger than the maximum expected FWL (=" << maxFwl << ")\n");
                return 0;
            }
            if (len + FEC_HEADER_ENTRY_BYTES + FEC_HEADER_WORD_BYTES * fwl > p_len) {
                FEC_HEADER_LOG("ReadV0", 218,
                               "The input array is overflowing (p_len = "
                                   << p_len << ", k = " << len + FEC_HEADER_ENTRY_BYTES << ", i = " << i << ")\n\n");
                return 0;
            }
            // A long run may still have FWL 0, when its flags all lie among the first eight
            // offsets; the map from byte 7 then stays.
            if (fwl >= 1) {
                entry.m_FragmentationMap = uint64_t{LoadBE32(at + 8)} << 32;
            }
            if (fwl == 2) {
                entry.m_FragmentationMap |= LoadBE32(at + 12);
            }
        }
        fragments += CountBits(entry.m_FragmentationMap);
        len += FEC_HEADER_ENTRY_BYTES + FEC_HEADER_WORD_BYTES * fwl;
    }
    // Each packet counts as one symbol and each flag as one more: runs with SeqCount 3 and 8 and
    // two flags give 4 + 9 + 2 = 15. Equality with the one-byte field also proves that the packet
    // count fits in 8 bits, which FinishRead needs.
    if (packets + fragments != m_SrcSymCount) {
        FEC_HEADER_LOG("ReadV0", 239, FEC_HEADER_SYMBOL_COUNT_MESSAGE(packets + fragments, m_SrcSymCount));
        return 0;
    }
    return FinishRead(in, len, packets, fragments);
}

// Last step of ReadV0 and ReadV1, to be called only once packets + fragments has matched
// m_SrcSymCount.
size_t CRsFecHeader::FinishRead(const uint8_t* in, size_t len, uint32_t packets, uint32_t fragments)
{
    m_PacketCount = static_cast<uint8_t>(packets);
    // Covers len bytes, not the whole input, so data behind the header does not affect the sum.
    m_CheckSum = Checksum(in, len);
    // What remains after the source symbols is repair: 20 encoded symbols with 13 packets and 2
    // fragments leave 5.
    m_NumRepairSymbols = static_cast<uint8_t>(m_EncSymCount - packets - fragments);
    return len;
}

}  // namespace DALKVURO
