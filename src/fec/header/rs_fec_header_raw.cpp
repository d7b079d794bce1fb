// Readers that work on a serialised header in place, without an object. The
// single-field ones trust the caller for the 8-byte common part (see
// rs_fec_header_v0.cpp for the layout); the two that walk entries never read
// at or past the length they are given.
#include <atomic>
#include <cstring>

#include "fec/header/header_log.h"
#include "fec/header/rs_fec_header.h"
#include "frame/byte_order.h"

namespace DALKVURO {

namespace {

// Stored for hosts that set it; no line depends on it.
std::atomic<bool> printErrorFlag{true};

constexpr size_t BYTE_VERSION = 0;
// Read for version 1 only; the size is in four-byte words.
constexpr size_t BYTE_FRAG_MAP_SIZE = 1;
constexpr size_t BYTE_BLOCK_NUMBER = 2;
constexpr size_t BYTE_ENC_SYM_IDX = 4;
constexpr size_t BYTE_ENC_SYM_COUNT = 5;
constexpr size_t BYTE_SRC_SYM_COUNT = 6;
constexpr size_t BYTE_REF_COUNT = 7;
// Version 0 keeps FWL in the low two bits and the packet count in the upper six; version 1 keeps
// pwl in the top two bits, and the rest already belongs to the present map.
constexpr size_t ENTRY_BYTE_WORDS = 6;  // the byte of an entry that holds FWL or pwl

}  // namespace

// The loop form makes the macro a single statement that takes a semicolon. result may be left
// empty, as the void method below does, which turns the line into a plain return.
#define FEC_HEADER_NULL_CHECK(method, code, pointer, result)             \
    do {                                                                 \
        if ((pointer) == nullptr) {                                      \
            FEC_HEADER_LOG(method, code, "The input pointer is NULL\n"); \
            return result;                                               \
        }                                                                \
    } while (0)

void CRsFecHeader::SetEncSymIdxOnHeader(uint8_t index, uint8_t* header)
{
    FEC_HEADER_NULL_CHECK("SetEncSymIdxOnHeader", 985, header, );
    header[BYTE_ENC_SYM_IDX] = index;
}

uint16_t CRsFecHeader::GetSourceBlockNumberFromHeader(const uint8_t* header)
{
    FEC_HEADER_NULL_CHECK("GetSourceBlockNumberFromHeader", 1001, header, 0);
    return LoadBE16(header + BYTE_BLOCK_NUMBER);
}

// The version is the top two bits, so a first byte of 0x40 gives 1. A null pointer gives 0, which
// a caller cannot tell from a real version 0.
uint8_t CRsFecHeader::GetVersionFromHeader(const uint8_t* header)
{
    FEC_HEADER_NULL_CHECK("GetVersionFromHeader", 1017, header, 0);
    return static_cast<uint8_t>(header[BYTE_VERSION] >> 6);
}

uint8_t CRsFecHeader::GetRefCountFromHeader(const uint8_t* header)
{
    FEC_HEADER_NULL_CHECK("GetRefCountFromHeader", 1033, header, 0);
    return header[BYTE_REF_COUNT];
}

uint8_t CRsFecHeader::GetEncSymCountFromHeader(const uint8_t* header)
{
    FEC_HEADER_NULL_CHECK("GetEncSymCountFromHeader", 1050, header, 0);
    return header[BYTE_ENC_SYM_COUNT];
}

uint8_t CRsFecHeader::GetEncSymIdxFromHeader(const uint8_t* header)
{
    FEC_HEADER_NULL_CHECK("GetEncSymIdxFromHeader", 1066, header, 0);
    return header[BYTE_ENC_SYM_IDX];
}

uint8_t CRsFecHeader::GetSrcSymCountFromHeader(const uint8_t* header)
{
    FEC_HEADER_NULL_CHECK("GetSrcSymCountFromHeader", 1082, header, 0);
    return header[BYTE_SRC_SYM_COUNT];
}

// Each entry states its own size, so the length is found by stepping through them. A version 1
// header with two entries of pwl 0 and 1 and one word of fragment map takes 8 + 8 + 12 + 4 = 32
// bytes. The result is 0 when the input is too short for what the header announces.
size_t CRsFecHeader::GetLengthFromHeader(const uint8_t* header, size_t p_len)
{
    FEC_HEADER_NULL_CHECK("GetLengthFromHeader", 1336, header, 0);
    if (p_len < FEC_HEADER_COMMON_BYTES) {
        FEC_HEADER_LOG("GetLengthFromHeader", 1341, "The input array is too small (p_len = " << p_len << ")\n");
        return 0;
    }
    const auto version = static_cast<uint8_t>(header[BYTE_VERSION] >> 6);
    // Versions 2 and 3 have no known entry layout here, so only the common part is counted.
    if (version > 1) {
        return FEC_HEADER_COMMON_BYTES;
    }
    const uint32_t entries = header[BYTE_REF_COUNT];
    size_t len = FEC_HEADER_COMMON_BYTES;
    for (uint32_t i = 0; i < entries; ++i) {
        // An entry whose count byte lies past the input does not fit with any word count.
        const bool wordsReadable = len + ENTRY_BYTE_WORDS < p_len;
        const uint8_t wordsByte = wordsReadable ? header[len + ENTRY_BYTE_WORDS] : uint8_t{0};
        const uint32_t words = version == 0 ? (wordsByte & 3U) : (wordsByte >> FEC_HEADER_PWL_SHIFT);
        len += FEC_HEADER_ENTRY_BYTES + FEC_HEADER_WORD_BYTES * words;
        if (!wordsReadable || len > p_len) {
            if (version == 0) {
                FEC_HEADER_LOG("GetLengthFromHeader", 1355,
                               "The input array is less than it should (p_len = " << p_len << ", current_len = " << len
                                                                                  << ", refIndex=" << i
                                                                                  << ", fwl=" << words << ")\n");
            } else {
                FEC_HEADER_LOG("GetLengthFromHeader", 1365,
                               "The input array is less than it should (p_len = " << p_len << ", current_len = " << len
                                                                                  << ", refIndex=" << i
                                                                                  << ", pwl=" << words << ")\n");
            }
            return 0;
        }
    }
    if (version == 1) {
        const uint32_t fragMapSize = header[BYTE_FRAG_MAP_SIZE];
        // The fragment map follows the last entry, so its size can be added only after the walk.
        len += FEC_HEADER_WORD_BYTES * fragMapSize;
        if (len > p_len) {
            FEC_HEADER_LOG("GetLengthFromHeader", 1373,
                           "The input array is less than it should (p_len = "
                               << p_len << ", current_len = " << len << ", fragMapSize=" << fragMapSize << "\n");
            return 0;
        }
    }
    return len;
}

// Returns the bytes the entry takes, so that a caller can step to the next one, or 0 on failure. A
// failure after the length check leaves the stream and the start number filled in, so the entry
// counts only when the result is not 0.
size_t CRsFecHeader::ReadSSRCEntryFromHeader(SSRCEntry* entry, const uint8_t* in, size_t p_len, uint8_t version)
{
    FEC_HEADER_NULL_CHECK("ReadSSRCEntryFromHeader", 1395, entry, 0);
    // Comes before the check of in, so a null input still leaves a cleared entry, and fields that
    // a version does not fill read as zero.
    std::memset(entry, 0, sizeof(*entry));
    FEC_HEADER_NULL_CHECK("ReadSSRCEntryFromHeader", 1400, in, 0);
    if (p_len < FEC_HEADER_ENTRY_BYTES) {
        FEC_HEADER_LOG("ReadSSRCEntryFromHeader", 1405, "The input array is too small (p_len = " << p_len << ")\n");
        return 0;
    }
    entry->m_StreamNoSSRC = LoadBE32(in);
    entry->m_StrSeqStart = LoadBE16(in + 4);
    const uint8_t wordsByte = in[ENTRY_BYTE_WORDS];
    if (version == 0) {
        entry->m_SeqCount = static_cast<uint8_t>(wordsByte >> 2);
        const uint32_t fwl = wordsByte & 3U;
        if (fwl == 0) {
            // Without extra words, byte 7 holds the flags of offsets 0 to 7 in map bits 63 to 56;
            // later packets of the run read as whole.
            entry->m_FragmentationMap = uint64_t{in[7]} << 56;
            return FEC_HEADER_ENTRY_BYTES;
        }
        // m_SeqCount / 32 + 1: one word up to 31 further packets, two beyond.
        const uint32_t maxFwl = (wordsByte >> 7) + 1U;
        // A byte of 0x85 means 33 further packets and FWL 1, where up to 2 is allowed. An FWL of 3
        // is always refused, as the maximum is 1 or 2.
        if (fwl > maxFwl) {
            FEC_HEADER_LOG(
                "ReadSSRCEntryFromHeader", 1423,
                "For read FWL (=" << fwl << ") is bigger than the maximum expected FWL (=" << maxFwl << ")\n");
            return 0;
        }
        const size_t entryBytes = FEC_HEADER_ENTRY_BYTES + FEC_HEADER_WORD_BYTES * fwl;
        if (entryBytes > p_len) {
            return 0;
        }
        // The first word covers offsets 0 to 31 and the second 32 to 63. With one word the lower
        // half stays zero, so packets from offset 32 on read as whole.
        entry->m_FragmentationMap = uint64_t{LoadBE32(in + 8)} << 32;
        if (fwl == 2) {
            entry->m_FragmentationMap |= LoadBE32(in + 12);
        }
        return entryBytes;
    }
    if (version == 1) {
        const uint32_t pwl = wordsByte >> FEC_HEADER_PWL_SHIFT;
        const size_t entryBytes = FEC_HEADER_ENTRY_BYTES + FEC_HEADER_WORD_BYTES * pwl;
        if (entryBytes > p_len) {
            FEC_HEADER_LOG("ReadSSRCEntryFromHeader", 1444,
                           "The input array is overflowing (p_len = " << p_len << ", expect_len=" << entryBytes
                                                                      << ", pwl=" << pwl << ")\n");
            return 0;
        }
        // The map starts at byte 6 itself, so its bits 0 and 1 are pwl and the first usable bit is
        // 2. With pwl 0 its two bytes reach offset 14; with pwl 3 its 14 bytes reach offset 110.
        ReadPresentsMap(entry, in + ENTRY_BYTE_WORDS, pwl);
        return entryBytes;
    }
    // For any other version only the stream and the start number are filled in.
    return FEC_HEADER_ENTRY_BYTES;
}

void CRsFecHeader::SetPrintErrorFlag(bool flag)
{
    // Relaxed order is enough, because the flag does not announce any other data to another
    // thread.
    printErrorFlag.store(flag, std::memory_order_relaxed);
}

#undef FEC_HEADER_NULL_CHECK

}  // namespace DALKVURO
