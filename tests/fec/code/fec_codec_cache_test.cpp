/*
 * Exercises the process-wide codec cache through the schemes that keep it alive. Creating a scheme
 * raises FecCodecRefCount, GetCachedFecCodec fills FecCodecMap on demand, and the map is emptied
 * when the last scheme brings the count to 0. The tests assert exact counts and map sizes on this
 * shared state, so a scheme left over from one test would upset the next. The concurrent tests
 * look at the map only after joining their threads.
 */
#include "fec/code/fec_codec_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fec/code/block_fixture.h"
#include "fec/code/empty_gf_tables.h"
#include "fec/code/gf_tables_init.h"
#include "fec/code/rs_fec_scheme.h"

namespace DALKVURO {
namespace {

TEST(FecCodecCache, SchemesShareOneCodecPerBlockShape)
{
    // Without this, tables filled by an earlier test would make the later readiness check pass
    // whatever the cache did.
    test::EmptyGfTables();
    EXPECT_FALSE(GfTablesReady);
    CRsFecScheme first;
    CRsFecScheme second;
    EXPECT_EQ(FecCodecRefCount, 2U);
    const FecCodec* codec = GetCachedFecCodec(3, 5);
    ASSERT_NE(codec, nullptr);
    EXPECT_TRUE(GfTablesReady);  // the first build filled the tables
    EXPECT_EQ(GetCachedFecCodec(3, 5), codec);
    const FecCodec* other = GetCachedFecCodec(3, 6);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, codec);
    EXPECT_EQ(FecCodecMap.size(), 2U);
    // The key packs k above n: 3 and 5 give 3 * 65536 + 5 = 196613, while 3 and 6 give 196614.
    EXPECT_EQ(FecCodecMap.at((3U << 16) | 5U), codec);
}

TEST(FecCodecCache, ForgetsItsCodecsWhenTheLastSchemeIsGone)
{
    {
        CRsFecScheme first;
        CRsFecScheme second;
        ASSERT_NE(GetCachedFecCodec(3, 5), nullptr);
    }
    EXPECT_EQ(FecCodecRefCount, 0U);
    EXPECT_TRUE(FecCodecMap.empty());
    CRsFecScheme again;
    EXPECT_TRUE(FecCodecMap.empty());
    EXPECT_NE(GetCachedFecCodec(3, 5), nullptr);
    EXPECT_EQ(FecCodecMap.size(), 1U);

    // The count is 1 here, so the first release brings it to 0 and the second must leave it there;
    // an unsigned count taken lower would wrap.
    FecCodecCacheRelease();  // a release too many leaves the count at 0
    FecCodecCacheRelease();
    EXPECT_EQ(FecCodecRefCount, 0U);
    EXPECT_TRUE(FecCodecMap.empty());
    FecCodecCacheAddRef();  // stands in for the scheme above, whose destructor releases
}

TEST(FecCodecCache, AShapeThatCannotBeBuiltLeavesNoEntry)
{
    CRsFecScheme scheme;
    // 300 symbols exceed the limit of 255, and k = 0 falls below the least of 1.
    EXPECT_EQ(GetCachedFecCodec(70, 300), nullptr);
    EXPECT_EQ(GetCachedFecCodec(0, 5), nullptr);
    EXPECT_TRUE(FecCodecMap.empty());
    EXPECT_NE(GetCachedFecCodec(3, 5), nullptr);
    EXPECT_EQ(FecCodecMap.size(), 1U);
}

TEST(FecCodecCacheConcurrent, ThreadsAskingForANewShapeAllReceiveTheSameCodec)
{
    CRsFecScheme scheme;
    constexpr int THREADS = 8;
    std::vector<const FecCodec*> seen(THREADS);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            // Holds the threads until all have been started, so that their requests for the
            // missing shape are likely to overlap.
            while (!go.load()) {
            }
            seen[t] = GetCachedFecCodec(32, 40);
        });
    }
    go = true;
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_NE(seen[0], nullptr);
    for (const FecCodec* codec : seen) {
        EXPECT_EQ(codec, seen[0]);
    }
    EXPECT_EQ(FecCodecMap.size(), 1U);
}

// Schemes are created, used and destroyed on many threads at once; each round trip
// must come out whole however the cache's count rises and falls meanwhile.
TEST(FecCodecCacheConcurrent, SchemesComeAndGoOnManyThreads)
{
    constexpr int THREADS = 6;
    constexpr int ROUNDS = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < ROUNDS; ++round) {
                IFecScheme* scheme = nullptr;
                CreateFecScheme(FEC_SCHEME_TYPE_RS, &scheme);
                const int k = 2 + (t + round) % 5;
                test::Block block(k, k + 2, std::vector<size_t>(k, 40 + t), round);
                const FecParams params = block.Params();
                if (scheme->Encode(&params, block.sourceSymbols.data(), block.repairSymbols.data()) != FEC_OK) {
                    ++failures;
                }
                std::vector<FecSymbol> received;
                // Drops sources 0 and 1 and takes the other k symbols: for k = 4, sources 2 and 3
                // and repairs 4 and 5.
                for (int s = 2; s < k + 2; ++s) {
                    received.push_back(block.Received(s));
                }
                test::SymbolBuffer first(block.longest);
                test::SymbolBuffer second(block.longest);
                std::vector<FecSymbol> out{{first.data(), 0, 0}, {second.data(), 0, 0}};
                if (scheme->Decode(&params, received.data(), out.data()) != FEC_OK ||
                    std::vector<uint8_t>(first.data(), first.data() + block.longest) !=
                        block.Padded(0, block.longest) ||
                    std::vector<uint8_t>(second.data(), second.data() + block.longest) !=
                        block.Padded(1, block.longest)) {
                    ++failures;
                }
                // Destroying the scheme inside the loop lets the count reach 0 between rounds, so
                // the cache may be emptied and refilled meanwhile.
                DestroyFecScheme(&scheme);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(FecCodecRefCount, 0U);
    EXPECT_TRUE(FecCodecMap.empty());
}

}  // namespace
}  // namespace DALKVURO
