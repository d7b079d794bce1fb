#include "fec/level/fec_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace DALKVURO {
namespace {

struct Config {
    uint32_t maxFecRate = 1;
    uint32_t fillLevel = 0;
    uint32_t maxN = 32;
    uint32_t minimumBurst = 0;
    float factor = 1.0F;
};

VuroFecLevel Make(const Config& c)
{
    VuroFecLevel level;
    level.setMaxFecRate(c.maxFecRate);
    level.setFecFillLevel(c.fillLevel);
    level.setMaxN(c.maxN);
    level.setMinimumFecBurstProt(c.minimumBurst);
    level.setFecFactor(c.factor);
    return level;
}

struct SingleAnswer {
    const char* name;
    Config config;
    uint32_t rate;
    uint8_t k;
    uint32_t packetBytes;
    int expected;
};

// First calls at tick 1000, so the interval is the assumed 32 ms.
TEST(FecLevel, AnswersWorkedBlocks)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SingleAnswer cases[] = {
        {"unconfigured", {}, 500, 10, 1000, -1},
        {"fill to twice the rate", {.fillLevel = 1000}, 500, 10, 1000, 10},
        {"fill already reached", {.fillLevel = 1000}, 1000, 10, 1000, 0},
        {"fill without a rate", {.fillLevel = 1000}, 0, 10, 1000, 0},
        // 256 repair packets wanted: capped at 64, not wrapped to 0.
        {"fill far above the rate", {.fillLevel = 257, .maxN = 1000}, 1, 1, 1000, 64},
        {"fast media within its allowance", {.maxFecRate = 100000, .minimumBurst = 2}, 0, 10, 1000, 9},
        {"slow media, the burst fits", {.maxFecRate = 1000000, .minimumBurst = 2}, 0, 10, 100, 2},
        {"block nearly fills maxN", {.minimumBurst = 2}, 0, 30, 100, 2},
        {"block beyond maxN", {.minimumBurst = 2}, 0, 40, 100, -8},
        {"factor 0: never fast", {.maxFecRate = 100000, .minimumBurst = 2, .factor = 0.0F}, 0, 10, 100, 2},
        {"negative factor: always fast", {.maxFecRate = 100000, .minimumBurst = 2, .factor = -2.5F}, 0, 10, 100, -25},
        // Divided by -0, the threshold is minus infinity, as for any negative factor.
        {"negative zero factor: always fast",
         {.maxFecRate = 100000, .minimumBurst = 2, .factor = -0.0F},
         0,
         10,
         100,
         0},
        {"NaN factor: never fast", {.maxFecRate = 1000000, .minimumBurst = 2, .factor = nan}, 0, 10, 100, 2},
        {"huge factor: capped",
         {.maxFecRate = 100000, .maxN = 1000, .minimumBurst = 2, .factor = 1e30F},
         0,
         10,
         100,
         64},
    };
    for (const SingleAnswer& c : cases) {
        VuroFecLevel level = Make(c.config);
        EXPECT_EQ(level.BlockProtectionLevel(c.rate, c.k, 1000, c.packetBytes), c.expected) << c.name;
    }
}

TEST(FecLevel, CapsAtMaxNWithALineOnStandardOutput)
{
    VuroFecLevel level = Make({.fillLevel = 500});
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(level.BlockProtectionLevel(100, 10, 1000, 1000), 22);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Trying to send too large FEC blocks k=40.  Capping at: 22");
}

TEST(FecLevel, TheBudgetGrowsWithTheTimeSinceTheLastProtection)
{
    // 2 packets of 1000 bytes need 16000 bits: 160 ms at 100 kbit/s.
    VuroFecLevel level = Make({.maxFecRate = 100000, .maxN = 64, .minimumBurst = 2, .factor = 0.0F});
    EXPECT_EQ(level.BlockProtectionLevel(0, 10, 1000, 1000), 0);  // 3200 bits: over budget from now on
    EXPECT_EQ(level.BlockProtectionLevel(0, 10, 1070, 1000), 0);  // still within the 70 ms of grace
    EXPECT_EQ(level.BlockProtectionLevel(0, 10, 1071, 1000), 1);  // cut down to what 10300 bits pay for
    EXPECT_EQ(level.BlockProtectionLevel(0, 10, 1071, 1000), 0);  // same tick: 33 ms earn 3300 bits
    // Over budget again since 1071: 160 ms later the 16000 bits earned pay for
    // the cut-down burst (at most the budget), not for the plain one (below it).
    EXPECT_EQ(level.BlockProtectionLevel(0, 10, 1231, 1000), 2);
    EXPECT_EQ(level.BlockProtectionLevel(0, 10, 1392, 1000), 2);  // 16100 bits: the plain test passes
}

TEST(FecLevel, LongIntervalsDoNotWrapTheBudget)
{
    // 1 Mbit/s for 4295 ms is more than 2^32 bit-milliseconds.
    VuroFecLevel level = Make({.maxFecRate = 1000000, .maxN = 64, .minimumBurst = 2});
    ASSERT_EQ(level.BlockProtectionLevel(0, 10, 1000, 100), 2);
    EXPECT_EQ(level.BlockProtectionLevel(0, 10, 1000 + 4295, 100), 2);
}

TEST(FecLevel, TheLaterOfTheTwoFillSettersWins)
{
    VuroFecLevel level;
    level.setForceFecProtection(5);
    level.setFecFillLevel(9);
    EXPECT_EQ(level.BlockProtectionLevel(3, 3, 1000, 100), 6);  // 3 * (9 - 3) / 3
    level.setFecFillLevel(9);
    level.setForceFecProtection(5);
    EXPECT_EQ(level.BlockProtectionLevel(3, 3, 1001, 100), 2);  // 3 * (5 - 3) / 3
}

}  // namespace
}  // namespace DALKVURO
