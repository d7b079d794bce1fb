/*
 * Drives the Reed-Solomon scheme through the IFecScheme interface: fixed repair bytes, exhaustive
 * erasure patterns, refusals with their codes and log lines, and the factory. The fixture creates
 * a scheme for each test and installs host log hooks that append to g_log, so a test can compare
 * the exact lines a call wrote. Expected lines contain the address of the scheme and must be built
 * while it exists. Markers such as 0x5A, 99 and 999 are put into outputs beforehand to show what a
 * call left alone.
 */
#include "fec/code/rs_fec_scheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "fec/code/block_fixture.h"
#include "frame/log.h"

namespace DALKVURO {
namespace {

// Captured log output as pairs of level and text, in the order of the calls.
struct LogLines {
    std::vector<std::pair<int32_t, std::string>> lines;
};
// Global because the hooks are plain functions and have no access to the fixture.
LogLines g_log;

// Accepts every level, so that no line is held back before it reaches Trace.
bool IsLogging(int32_t /*level*/)
{
    return true;
}

// Copies the text into a string, so the pointer need only be valid during the call.
void Trace(int32_t level, const char* text)
{
    g_log.lines.emplace_back(level, text);
}

class RsFecScheme : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops lines that an earlier test left in the global.
        g_log = LogLines{};
        SetHostIsLogging(&IsLogging);
        SetHostTrace(&Trace);
        ASSERT_EQ(CreateFecScheme(FEC_SCHEME_TYPE_RS, &m_scheme), FEC_OK);
    }
    void TearDown() override { ASSERT_EQ(DestroyFecScheme(&m_scheme), FEC_OK); }

    // The scheme ends its log lines with "this=" and its own address. Streaming the pointer as
    // const void* gives the text that the expected lines need.
    std::string Address() const
    {
        std::ostringstream out;
        out << static_cast<const void*>(m_scheme);
        return out.str();
    }

    IFecScheme* m_scheme = nullptr;
};

// Copies exactly len bytes into a vector, so that gtest compares contents rather than pointers and
// prints them on failure.
std::vector<uint8_t> BytesOf(const uint8_t* data, size_t len)
{
    return {data, data + len};
}

TEST_F(RsFecScheme, EncodesTheKnownRepairBytesFromSymbolsOfUnequalLength)
{
    test::Block block(2, 4, {5, 3});
    const std::array<uint8_t, 5> first{0x00, 0x03, 0x41, 0x42, 0x43};
    const std::array<uint8_t, 3> second{0x00, 0x01, 0x44};
    std::copy(first.begin(), first.end(), block.source[0].data());
    std::copy(second.begin(), second.end(), block.source[1].data());
    const FecParams params = block.Params();

    ASSERT_EQ(m_scheme->Encode(&params, block.sourceSymbols.data(), block.repairSymbols.data()), FEC_OK);
    EXPECT_EQ(block.repairSymbols[0].index, 2);
    // A repair symbol is as long as the longest source, here 5 bytes.
    EXPECT_EQ(block.repairSymbols[0].size, 5);
    // With k = 2 each byte column is a line through source 0 at point 0 and source 1 at point 1,
    // read at the repair's point, which is 2 for index 2. Column 1 gives 0x03 ^ 2 * (0x03 ^ 0x01)
    // = 0x07. In column 3 the short source counts as zero: 0x42 ^ 2 * 0x42 = 0xC6.
    EXPECT_EQ(BytesOf(block.repair[0].data(), 5), (std::vector<uint8_t>{0x00, 0x07, 0x4B, 0xC6, 0xC5}));
    EXPECT_EQ(block.repairSymbols[1].index, 3);
    EXPECT_EQ(block.repairSymbols[1].size, 5);
    // Index 3 has point 4. In column 3, 4 * 0x42 = 0x108, which 0x11D reduces to 0x15, and 0x42 ^
    // 0x15 = 0x57.
    EXPECT_EQ(BytesOf(block.repair[1].data(), 5), (std::vector<uint8_t>{0x00, 0x0B, 0x55, 0x57, 0x52}));

    // Either source comes back, padded with zeros to the repair length.
    test::SymbolBuffer rebuilt(5);
    FecSymbol out{rebuilt.data(), 77, 0};
    std::array<FecSymbol, 2> received{block.Received(0), block.Received(3)};
    ASSERT_EQ(m_scheme->Decode(&params, received.data(), &out), FEC_OK);
    EXPECT_EQ(out.index, 1);
    // Decode sets the index but leaves the size as the caller passed it, so the size does not tell
    // how long the lost source was.
    EXPECT_EQ(out.size, 77);
    EXPECT_EQ(BytesOf(rebuilt.data(), 5), (std::vector<uint8_t>{0x00, 0x01, 0x44, 0x00, 0x00}));
    // Now source 0 is lost and the repair comes before the source: the order of the received
    // symbols does not matter.
    received = {block.Received(2), block.Received(1)};
    ASSERT_EQ(m_scheme->Decode(&params, received.data(), &out), FEC_OK);
    EXPECT_EQ(out.index, 0);
    EXPECT_EQ(BytesOf(rebuilt.data(), 5), (std::vector<uint8_t>{0x00, 0x03, 0x41, 0x42, 0x43}));
    EXPECT_TRUE(g_log.lines.empty());
}

// Every pattern of k received symbols out of n, in a scrambled order, rebuilds every
// lost source byte for byte, and nothing beyond the caller's buffers is touched.
TEST_F(RsFecScheme, RebuildsTheLostSymbolsOfEveryErasurePattern)
{
    struct Case {
        int k, n;
        std::vector<size_t> lengths;
    };
    // The lengths lie around the 32-byte block, reach the limit of 1600 and include an empty
    // source; k = 1 is the smallest block.
    const std::vector<Case> cases{
        {1, 3, {33}},
        {3, 5, {100, 1, 37}},
        {4, 8, {1600, 31, 32, 33}},
        {6, 10, {3, 70, 1202, 0, 129, 64}},
    };
    for (const Case& c : cases) {
        test::Block block(c.k, c.n, c.lengths);
        const FecParams params = block.Params();
        ASSERT_EQ(m_scheme->Encode(&params, block.sourceSymbols.data(), block.repairSymbols.data()), FEC_OK);
        for (const test::SymbolBuffer& repair : block.repair) {
            ASSERT_TRUE(repair.GuardIntact());
        }
        // Bit s of chosen means that symbol s was received.
        for (uint32_t chosen = 0; chosen < (1U << c.n); ++chosen) {
            // Keeps the masks with exactly k bits, except the one holding all the sources, for
            // which Decode reports that there is nothing to rebuild. For k = 3, n = 5 that leaves
            // 10 - 1 = 9 patterns.
            if (__builtin_popcount(chosen) != c.k || (chosen & ((1U << c.k) - 1)) == (1U << c.k) - 1) {
                continue;
            }
            std::vector<FecSymbol> received;
            for (int s = 0; s < c.n; ++s) {
                if ((chosen & (1U << s)) != 0) {
                    received.push_back(block.Received(s));
                }
            }
            // The rotation depends only on the mask, so a failure can be repeated. For chosen =
            // 0b11001 and k = 3, 25 % 3 = 1 turns the order 0, 3, 4 into 3, 4, 0.
            std::rotate(received.begin(), received.begin() + static_cast<long>(chosen % received.size()),
                        received.end());
            std::vector<test::SymbolBuffer> buffers;
            std::vector<FecSymbol> out;
            for (int m = 0; m < c.k; ++m) {
                buffers.emplace_back(block.longest, 0x5A);
            }
            // The pointers are taken once the vector has stopped growing, since growth may move
            // its elements.
            for (auto& buffer : buffers) {
                out.push_back({buffer.data(), 0, 999});
            }
            ASSERT_EQ(m_scheme->Decode(&params, received.data(), out.data()), FEC_OK) << chosen;
            // Lost sources are expected in ascending order at the front of out. With chosen =
            // 0b11001 and k = 3, out[0] is source 1, out[1] is source 2 and out[2] keeps its
            // marker.
            size_t m = 0;
            for (int j = 0; j < c.k; ++j) {
                if ((chosen & (1U << j)) != 0) {
                    continue;
                }
                ASSERT_EQ(out[m].index, j);
                ASSERT_EQ(BytesOf(buffers[m].data(), block.longest), block.Padded(j, block.longest))
                    << "k=" << c.k << " chosen=" << chosen << " j=" << j;
                ASSERT_TRUE(buffers[m].GuardIntact());
                ++m;
            }
            // Buffers beyond the count of lost symbols are not touched.
            for (; m < out.size(); ++m) {
                ASSERT_EQ(out[m].index, 999);
                ASSERT_EQ(buffers[m].bytes()[0], 0x5A);
            }
        }
    }
}

TEST_F(RsFecScheme, EncodeRefusesBadBlocksAndWritesNothing)
{
    struct Case {
        int k, n;
        size_t longest;
        int result;
    };
    // There must be at least one source and one repair, at most 64 of each (10 of 75 means 65
    // repairs), and a longest source of 1 to 1600 bytes. The last case sits on all the upper
    // limits and must pass.
    const std::vector<Case> cases{
        {4, 4, 10, FEC_ERR_INVALID_ARGUMENT},
        {0, 4, 10, FEC_ERR_INVALID_ARGUMENT},
        {65, 70, 10, FEC_ERR_TOO_MANY_SOURCE},
        {10, 75, 10, FEC_ERR_TOO_MANY_REPAIR},
        {3, 5, 1601, FEC_ERR_SYMBOL_SIZE},
        {3, 5, 0, FEC_ERR_SYMBOL_SIZE},
        {64, 128, 1600, FEC_OK},
    };
    for (const Case& c : cases) {
        // The block only supplies memory and must be well formed even for k = 0 or n = k; the bad
        // counts reach Encode through params alone.
        const int sources = std::max(c.k, 1);
        test::Block block(sources, std::max(c.n, sources + 1), std::vector<size_t>(sources, c.longest));
        const FecParams params{static_cast<uint8_t>(c.k), static_cast<uint8_t>(c.n)};
        EXPECT_EQ(m_scheme->Encode(&params, block.sourceSymbols.data(), block.repairSymbols.data()), c.result)
            << c.k << "," << c.n << "," << c.longest;
        if (c.result != FEC_OK) {
            for (const FecSymbol& repair : block.repairSymbols) {
                EXPECT_EQ(repair.size, 0);
                EXPECT_EQ(repair.index, 0);
            }
            EXPECT_EQ(block.repair[0].bytes()[0], test::GUARD);
        }
    }
    // A valid block, so that the null argument is the only reason for each refusal.
    test::Block block(2, 4, {5, 3});
    const FecParams params = block.Params();
    EXPECT_EQ(m_scheme->Encode(nullptr, block.sourceSymbols.data(), block.repairSymbols.data()),
              FEC_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(m_scheme->Encode(&params, nullptr, block.repairSymbols.data()), FEC_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(m_scheme->Encode(&params, block.sourceSymbols.data(), nullptr), FEC_ERR_INVALID_ARGUMENT);

    // Only the two size refusals write a line; bad counts and null arguments are silent. The log
    // is not reset between the cases, so this covers the whole test.
    const std::vector<std::pair<int32_t, std::string>> expected{
        {3,
         "[rsfec] CRsFecScheme::Encode(), max packet size is 1601, bigger than MAX_PACKET_SIZE (1600), skip it! "
         "this=" +
             Address()},
        {3,
         "[rsfec] CRsFecScheme::Encode(), max packet size is 0, bigger than MAX_PACKET_SIZE (1600), skip it! "
         "this=" +
             Address()},
    };
    EXPECT_EQ(g_log.lines, expected);
}

TEST_F(RsFecScheme, DecodeRefusesBadInputWithItsCodeAndLineAndWritesNothing)
{
    test::Block block(3, 6, {20, 20, 20});
    const FecParams params = block.Params();
    ASSERT_EQ(m_scheme->Encode(&params, block.sourceSymbols.data(), block.repairSymbols.data()), FEC_OK);
    // One byte longer than the 20-byte repairs.
    FecSymbol longSource = block.Received(0);
    longSource.size = 21;
    FecSymbol emptySource = block.Received(1);
    emptySource.size = 0;
    // Valid indices are 0 to n - 1, so 6 is the first one outside.
    FecSymbol beyond = block.Received(3);
    beyond.index = 6;

    struct Case {
        std::array<FecSymbol, 3> received;
        int result;
        std::string line;  // empty: no line
        // Compared only when a line is expected.
        int32_t level;
    };
    const std::string self = " this=" + Address();
    // Three received sources without a repair give FEC_ERR_NOTHING_TO_REBUILD, even when one is a
    // duplicate and source 0 is missing. Once a repair is present, a duplicate leaves fewer than k
    // distinct symbols and the block is undetermined; a repeated source and a repeated repair
    // differ in the logged ret. An index out of range is logged at level 4, the other failures at
    // level 3.
    const std::vector<Case> cases{
        {{block.Received(0), beyond, block.Received(2)},
         FEC_ERR_INVALID_ARGUMENT,
         "[rsfec] CRsFecScheme::Decode(), index = 6, pParam->n =6" + self,
         4},
        {{block.Received(0), block.Received(1), block.Received(2)}, FEC_ERR_NOTHING_TO_REBUILD, "", 0},
        {{block.Received(1), block.Received(1), block.Received(2)}, FEC_ERR_NOTHING_TO_REBUILD, "", 0},
        {{longSource, block.Received(3), block.Received(2)},
         FEC_ERR_SYMBOL_SIZE,
         "[rsfec] CRsFecScheme::Decode(), src packet size is bigger than fec packet, skip it!" + self,
         3},
        {{emptySource, block.Received(4), block.Received(2)},
         FEC_OK,  // an empty source among longer ones is fine
         "",
         0},
        {{block.Received(1), block.Received(1), block.Received(4)},
         FEC_ERR_UNDETERMINED_BLOCK,
         "[rsfec] CRsFecScheme::Decode(), bld_dec_mat failed! model->k = 3, model->n = 6, ret=-3" + self,
         3},
        {{block.Received(4), block.Received(4), block.Received(1)},
         FEC_ERR_UNDETERMINED_BLOCK,
         "[rsfec] CRsFecScheme::Decode(), bld_dec_mat failed! model->k = 3, model->n = 6, ret=-1" + self,
         3},
    };
    for (const Case& c : cases) {
        g_log = LogLines{};
        test::SymbolBuffer first(20, 0x5A);
        test::SymbolBuffer second(20, 0x5A);
        // Two entries are enough: no case lacks more than two of the three sources.
        std::array<FecSymbol, 2> out{FecSymbol{first.data(), 1, 99}, FecSymbol{second.data(), 1, 99}};
        EXPECT_EQ(m_scheme->Decode(&params, c.received.data(), out.data()), c.result) << c.line;
        if (c.line.empty()) {
            // The message is evaluated only when the check fails, so front() is not called on an
            // empty list.
            EXPECT_TRUE(g_log.lines.empty()) << g_log.lines.front().second;
        } else {
            EXPECT_EQ(g_log.lines, (std::vector<std::pair<int32_t, std::string>>{{c.level, c.line}}));
        }
        // For the case that succeeds, only the code and the silent log are checked, not the
        // rebuilt bytes.
        if (c.result != FEC_OK) {
            EXPECT_EQ(out[0].index, 99);
            EXPECT_EQ(out[1].index, 99);
            // Compares the complete storage with that of a fresh buffer, not just the first bytes.
            EXPECT_EQ(first.bytes(), test::SymbolBuffer(20, 0x5A).bytes());
        }
    }
}

TEST_F(RsFecScheme, DecodeRefusesEmptyAndOversizedRepairSymbols)
{
    test::Block block(2, 4, {10, 10});
    const FecParams params = block.Params();
    // Real storage for the declared size of 1601, one byte over the limit.
    std::vector<uint8_t> big(1601, 1);
    const std::string self = " this=" + Address();
    struct Case {
        FecSymbol first, second;
        std::string line;
    };
    // The cases are two empty repairs, an oversized repair, and an empty source as the only source
    // beside a repair of 10 bytes. The last is refused although 10 is a legal size, whereas the
    // empty source in the test above passes beside a longer one.
    const std::vector<Case> cases{
        {FecSymbol{big.data(), 0, 2}, FecSymbol{big.data(), 0, 3},
         "[rsfec] CRsFecScheme::Decode(), max packet size is 0, bigger than MAX_PACKET_SIZE, skip it!" + self},
        {FecSymbol{big.data(), 1601, 2}, FecSymbol{big.data(), 10, 1},
         "[rsfec] CRsFecScheme::Decode(), max packet size is 1601, bigger than MAX_PACKET_SIZE, skip it!" + self},
        {FecSymbol{big.data(), 0, 0}, FecSymbol{big.data(), 10, 2},
         "[rsfec] CRsFecScheme::Decode(), max packet size is 10, bigger than MAX_PACKET_SIZE, skip it!" + self},
    };
    for (const Case& c : cases) {
        g_log = LogLines{};
        std::array<FecSymbol, 2> received{c.first, c.second};
        test::SymbolBuffer rebuilt(1601, 0x5A);
        FecSymbol out{rebuilt.data(), 0, 99};
        EXPECT_EQ(m_scheme->Decode(&params, received.data(), &out), FEC_ERR_SYMBOL_SIZE);
        EXPECT_EQ(g_log.lines, (std::vector<std::pair<int32_t, std::string>>{{3, c.line}}));
        EXPECT_EQ(out.index, 99);
    }
    std::array<FecSymbol, 2> received{block.Received(0), block.Received(2)};
    FecSymbol out{};
    // received holds two symbols, fewer than the 65, 10 or 4 these counts announce, so Decode has
    // to refuse the counts before it walks the array.
    const FecParams tooMany{65, 70};
    const FecParams tooManyRepairs{10, 75};
    const FecParams noRepairs{4, 4};
    EXPECT_EQ(m_scheme->Decode(nullptr, received.data(), &out), FEC_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(m_scheme->Decode(&params, nullptr, &out), FEC_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(m_scheme->Decode(&params, received.data(), nullptr), FEC_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(m_scheme->Decode(&noRepairs, received.data(), &out), FEC_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(m_scheme->Decode(&tooMany, received.data(), &out), FEC_ERR_TOO_MANY_SOURCE);
    EXPECT_EQ(m_scheme->Decode(&tooManyRepairs, received.data(), &out), FEC_ERR_TOO_MANY_REPAIR);
}

// Needs no fixture, since it creates and destroys its own scheme and looks at no log lines.
TEST(RsFecSchemeFactory, CreatesOnlyTheReedSolomonTypeAndDestroysWhatItMade)
{
    IFecScheme* scheme = nullptr;
    EXPECT_EQ(CreateFecScheme(2, &scheme), FEC_ERR_UNKNOWN_SCHEME);
    EXPECT_EQ(scheme, nullptr);
    // A null result pointer gets the same code as an unknown type.
    EXPECT_EQ(CreateFecScheme(FEC_SCHEME_TYPE_RS, nullptr), FEC_ERR_UNKNOWN_SCHEME);
    ASSERT_EQ(CreateFecScheme(FEC_SCHEME_TYPE_RS, &scheme), FEC_OK);
    EXPECT_EQ(scheme->GetSchemeType(), 1);
    // These are the limits that the refusal tests above step over by one.
    EXPECT_EQ(scheme->GetMaxSourceSymbols(), 64);
    EXPECT_EQ(scheme->GetMaxRepairSymbols(), 64);
    EXPECT_EQ(scheme->GetMaxPacketSize(), 1600);
    EXPECT_EQ(scheme->GetRepairOverhead(), 0);
    EXPECT_EQ(DestroyFecScheme(&scheme), FEC_OK);
    // Destroying clears the caller's pointer, so a second call is refused as an invalid argument
    // instead of freeing the scheme twice.
    EXPECT_EQ(scheme, nullptr);
    EXPECT_EQ(DestroyFecScheme(&scheme), FEC_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(DestroyFecScheme(nullptr), FEC_ERR_INVALID_ARGUMENT);

    std::array<int, 2> types{0, 0};
    // Returns the number of types written, not the capacity: one type for room for two. No room or
    // a null array gives -1.
    EXPECT_EQ(GetFecSchemeTypes(types.data(), 2), 1);
    EXPECT_EQ(types[0], 1);
    EXPECT_EQ(GetFecSchemeTypes(types.data(), 0), -1);
    EXPECT_EQ(GetFecSchemeTypes(nullptr, 1), -1);
}

}  // namespace
}  // namespace DALKVURO
