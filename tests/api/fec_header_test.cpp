/*
 * Pins the byte layout of the FEC header by running its C functions against two fixed examples,
 * one for version 0 and one for version 1. A header object is filled, generated and compared with
 * its example, and the bytes are then read back through a second object; the raw readers take
 * their answers straight from a buffer. Refused input is judged by the return value and by log
 * lines, which CaptureLog gathers in g_lines for Lines to count.
 */
#include "vuro/fec_header.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "vuro/log.h"

extern "C" int vuro_fec_header_c99_version_of(const uint8_t* bytes);

namespace {

using Bytes = std::vector<uint8_t>;

// Global because the log callbacks take no context and their lambdas capture nothing. The
// callbacks stay installed after a test, so a count means something only after a clear.
std::vector<std::string> g_lines;
void CaptureLog()
{
    g_lines.clear();
    vuro_log_set_is_logging_func([](int32_t) { return true; });
    vuro_log_set_trace_func([](int32_t, const char* text) { g_lines.emplace_back(text); });
}
size_t Lines(const std::string& needle)
{
    size_t n = 0;
    for (const auto& line : g_lines) {
        n += line.find(needle) != std::string::npos ? 1 : 0;
    }
    return n;
}

// Eight fixed bytes, then one entry: ssrc 0x11223344, first sequence number 0x03E8 = 1000, then
// 0x08, whose upper six bits give a count of 2 and whose lower two give fwl 0. The fragment bits
// 0x40 mark the second packet.
const Bytes V0_EXAMPLE = {0x00, 0x00, 0x00, 0x05, 0x04, 0x06, 0x04, 0x01,
                          0x11, 0x22, 0x33, 0x44, 0x03, 0xE8, 0x08, 0x40};
// The entry starts at 0x00C8 = 200, which has no present bit of its own. In 0x68 the top two bits
// are pwl 1, so one more 32-bit word of present bits follows; the bits after them stand for 201,
// 202 and so on. 0x68 thus sets 201 and 203, and the 0x01 three bytes later sets 230. In the last
// word, 0x40 marks the second packet present, 201, as split.
const Bytes V1_EXAMPLE = {0x40, 0x01, 0x01, 0x02, 0x05, 0x07, 0x05, 0x01, 0xA1, 0xB2, 0xC3, 0xD4,
                          0x00, 0xC8, 0x68, 0x00, 0x00, 0x01, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00};

// An exact-size copy, so that a read past its end is caught by the address checker.
std::unique_ptr<uint8_t[]> Exact(const Bytes& bytes, size_t length)
{
    // The length must not exceed bytes.size(), or the copy itself would read past the vector.
    auto copy = std::make_unique<uint8_t[]>(length);
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length), copy.get());
    return copy;
}

TEST(ApiFecHeader, BuildsAndParsesAHeaderThroughThePlainFunctions)
{
    CRsFecHeader* header = newCRsFecHeader(1);
    const uint32_t ssrc = 0xA1B2C3D4;
    EXPECT_EQ(CRsFecHeader_AddSourceSymbol(header, ssrc, 200, false), 1);
    EXPECT_EQ(CRsFecHeader_AddSourceSymbol(header, ssrc, 201, false), 1);
    EXPECT_EQ(CRsFecHeader_AddSourceSymbol(header, ssrc, 203, false), 1);
    EXPECT_EQ(CRsFecHeader_AddSourceSymbol(header, ssrc, 230, false), 1);
    // A split packet takes two symbols, so these four packets make 5 source symbols; the 2 repair
    // symbols set below bring the total in byte 5 to 7.
    EXPECT_TRUE(CRsFecHeader_SetFragToResgisteredSymbol(header, ssrc, 201, true));
    CRsFecHeader_SetSourceBlockNumber(header, 0x0102);
    CRsFecHeader_SetEncSymIdx(header, 5);
    CRsFecHeader_SetNumRepairSymbols(header, 2);
    EXPECT_EQ(CRsFecHeader_GetCurrentHeaderLen(header), 24U);
    Bytes out(64);
    out.resize(CRsFecHeader_Generate(header, out.data(), out.size()));
    EXPECT_EQ(out, V1_EXAMPLE);

    // Created for version 0, yet it reports version 1 after Read: the version comes from the
    // bytes.
    CRsFecHeader* parsed = newCRsFecHeader(0);
    ASSERT_EQ(CRsFecHeader_Read(parsed, V1_EXAMPLE.data(), V1_EXAMPLE.size()), 24U);
    EXPECT_EQ(CRsFecHeader_GetVersion(parsed), 1);
    EXPECT_EQ(CRsFecHeader_GetNumPackets(parsed), 4);
    EXPECT_EQ(CRsFecHeader_GetNumExtraFragments(parsed), 1U);
    EXPECT_EQ(CRsFecHeader_GetNumSymBySSRC(parsed, ssrc), 4);
    EXPECT_EQ(CRsFecHeader_GetSeqStartBySSRC(parsed, ssrc), 200);
    EXPECT_EQ(CRsFecHeader_GetSeqStartBySSRC(parsed, 1), 0xFFFF);
    EXPECT_EQ(CRsFecHeader_GetRefIndex(parsed, 1), -1);
    // Positions count symbols, not packets: 200 is at 0, 201 fills 1 and 2, 203 is at 3 and 230 at
    // 4.
    EXPECT_EQ(CRsFecHeader_GetPositionSSRCSeq(parsed, ssrc, 230), 4);
    EXPECT_EQ(CRsFecHeader_GetCheckSum(parsed), 1319804517227ULL);
    const uint8_t* map = nullptr;
    uint16_t length = 0;
    CRsFecHeader_GetPresentsMap(parsed, 0, &map, &length);
    ASSERT_NE(map, nullptr);
    // 14 is the size of the whole map in an entry, not the 6 bytes in use here. Its first byte is
    // 0x28 instead of 0x68 because the two pwl bits are masked off.
    EXPECT_EQ(length, 14);
    EXPECT_EQ(map[0], 0x28);
    deleteCRsFecHeader(parsed);
    deleteCRsFecHeader(header);
    deleteCRsFecHeader(nullptr);
}

TEST(ApiFecHeader, RawReadersIgnoreTheirObjectAndStayInsideTheBuffer)
{
    EXPECT_EQ(vuro_fec_header_c99_version_of(V1_EXAMPLE.data()), 1);
    EXPECT_EQ(CRsFecHeader_GetSourceBlockNumberFromHeader(nullptr, V1_EXAMPLE.data()), 0x0102);
    EXPECT_EQ(CRsFecHeader_GetRefCountFromHeader(nullptr, V1_EXAMPLE.data()), 1);
    EXPECT_EQ(CRsFecHeader_GetEncSymCountFromHeader(nullptr, V1_EXAMPLE.data()), 7);
    EXPECT_EQ(CRsFecHeader_GetSrcSymCountFromHeader(nullptr, V1_EXAMPLE.data()), 5);
    EXPECT_EQ(CRsFecHeader_GetLengthFromHeader(nullptr, V1_EXAMPLE.data(), 30), 24U);

    CaptureLog();
    EXPECT_EQ(CRsFecHeader_GetLengthFromHeader(nullptr, Exact(V1_EXAMPLE, 23).get(), 23), 0U);
    EXPECT_EQ(Lines("GetLengthFromHeader:1373 The input array is less than it should (p_len = 23, current_len = 24, "
                    "fragMapSize=1\n"),
              1U);
    EXPECT_EQ(CRsFecHeader_GetLengthFromHeader(nullptr, Exact(V0_EXAMPLE, 15).get(), 15), 0U);
    EXPECT_EQ(Lines("GetLengthFromHeader:1355 The input array is less than it should (p_len = 15, current_len = 16, "
                    "refIndex=0, fwl=0)\n"),
              1U);
    // An entry whose count byte lies past the input does not fit either.
    EXPECT_EQ(CRsFecHeader_GetLengthFromHeader(nullptr, Exact(V0_EXAMPLE, 14).get(), 14), 0U);
    // The top bits of 0x80 give version 2. The answer is then just the eight fixed bytes, without
    // a log line, although nothing follows them.
    const Bytes version2 = {0x80, 0, 0, 0, 0, 0, 0, 9};
    g_lines.clear();
    EXPECT_EQ(CRsFecHeader_GetLengthFromHeader(nullptr, version2.data(), version2.size()), 8U);
    EXPECT_TRUE(g_lines.empty());

    // The symbol index of a copy changes, its checksum does not.
    Bytes copy = V0_EXAMPLE;
    CRsFecHeader_SetEncSymIdxOnHeader(nullptr, 9, copy.data());
    EXPECT_EQ(CRsFecHeader_GetEncSymIdxFromHeader(nullptr, copy.data()), 9);
    CRsFecHeader* header = newCRsFecHeader(0);
    ASSERT_EQ(CRsFecHeader_Read(header, copy.data(), copy.size()), 16U);
    EXPECT_EQ(CRsFecHeader_GetEncSymIdx(header), 9);
    EXPECT_EQ(CRsFecHeader_GetCheckSum(header), 544033201076ULL);
    deleteCRsFecHeader(header);
}

TEST(ApiFecHeader, SingleFieldReadersLogANullHeader)
{
    CaptureLog();
    EXPECT_EQ(CRsFecHeader_GetVersionFromHeader(nullptr, nullptr), 0);
    EXPECT_EQ(CRsFecHeader_GetSourceBlockNumberFromHeader(nullptr, nullptr), 0);
    EXPECT_EQ(CRsFecHeader_GetRefCountFromHeader(nullptr, nullptr), 0);
    EXPECT_EQ(CRsFecHeader_GetEncSymCountFromHeader(nullptr, nullptr), 0);
    EXPECT_EQ(CRsFecHeader_GetEncSymIdxFromHeader(nullptr, nullptr), 0);
    EXPECT_EQ(CRsFecHeader_GetSrcSymCountFromHeader(nullptr, nullptr), 0);
    CRsFecHeader_SetEncSymIdxOnHeader(nullptr, 1, nullptr);
    EXPECT_EQ(CRsFecHeader_GetLengthFromHeader(nullptr, nullptr, 100), 0U);
    // Six getters, one setter and the length reader log one line each.
    EXPECT_EQ(Lines("The input pointer is NULL\n"), 8U);
    EXPECT_EQ(Lines("DALKVURO::CRsFecHeader::SetEncSymIdxOnHeader:985 The input pointer is NULL\n"), 1U);
}

TEST(ApiFecHeader, ReadsOneEntryInPlace)
{
    CRsFecHeader* header = newCRsFecHeader(0);
    SSRCEntry entry{};
    EXPECT_EQ(CRsFecHeader_ReadSSRCEntryFromHeader(header, &entry, V0_EXAMPLE.data() + 8, 8, 0), 8U);
    EXPECT_EQ(entry.m_StreamNoSSRC, 0x11223344U);
    EXPECT_EQ(entry.m_StrSeqStart, 1000);
    EXPECT_EQ(entry.m_SeqCount, 2);
    EXPECT_EQ(entry.m_FragmentationMap, 0x4000000000000000ULL);
    // The same bytes as a version-1 entry: pwl 0, present bits from byte 6 on.
    EXPECT_EQ(CRsFecHeader_ReadSSRCEntryFromHeader(header, &entry, V0_EXAMPLE.data() + 8, 8, 1), 8U);
    EXPECT_EQ(entry.m_PresentsMap[0], 0x08);
    // Positions count from the top of byte 6 and include the two pwl bits: 0x40 in the next byte
    // is bit 8 + 1 = 9, which stands for sequence number 1008.
    EXPECT_EQ(entry.m_TailPresentPosition, 9);

    // A short run with one word passes here (Read refuses it); two words do not.
    const Bytes oneWord = {0, 0, 0, 1, 0, 1, 0x0D, 0, 0x40, 0, 0, 0};
    // 0x0D is a count of 3 with fwl 1, so the entry takes 8 + 4 bytes and its map comes from the
    // added word, not from byte 7, which is 0.
    EXPECT_EQ(CRsFecHeader_ReadSSRCEntryFromHeader(header, &entry, oneWord.data(), oneWord.size(), 0), 12U);
    EXPECT_EQ(entry.m_FragmentationMap, 0x4000000000000000ULL);
    const Bytes twoWords = {0, 0, 0, 1, 0, 1, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    CaptureLog();
    EXPECT_EQ(CRsFecHeader_ReadSSRCEntryFromHeader(header, &entry, twoWords.data(), twoWords.size(), 0), 0U);
    EXPECT_EQ(Lines("ReadSSRCEntryFromHeader:1423 For read FWL (=2) is bigger than the maximum expected FWL (=1)"), 1U);

    // Without an object nothing is written.
    SSRCEntry untouched{};
    untouched.m_StreamNoSSRC = 77;
    g_lines.clear();
    EXPECT_EQ(CRsFecHeader_ReadSSRCEntryFromHeader(nullptr, &untouched, V0_EXAMPLE.data() + 8, 8, 0), 0U);
    EXPECT_EQ(untouched.m_StreamNoSSRC, 77U);
    EXPECT_EQ(Lines("ReadSSRCEntryFromHeader:1395 The input pointer is NULL"), 1U);
    deleteCRsFecHeader(header);
}

TEST(ApiFecHeader, TheEntryRecordHasItsPinnedLayout)
{
    static_assert(sizeof(SSRCEntry) == 32, "SSRCEntry crosses as 32 bytes");
    static_assert(offsetof(SSRCEntry, m_StrSeqStart) == 4, "");
    static_assert(offsetof(SSRCEntry, m_SeqCount) == 6, "");
    static_assert(offsetof(SSRCEntry, m_FragmentationMap) == 8, "");
    static_assert(offsetof(SSRCEntry, m_TailPresentPosition) == 16, "");
    static_assert(offsetof(SSRCEntry, m_PresentsMap) == 18, "");
    SUCCEED();
}

}  // namespace
