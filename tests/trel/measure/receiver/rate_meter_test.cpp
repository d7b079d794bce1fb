#include "trel/measure/receiver/rate_meter.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>

#include "trel/bandwidth/metrics/captured_log.h"

namespace DALKVURO::trel {
namespace {

using DALKVURO::testing::CapturedLog;

TEST(RateMeter, TheWindowIsTenBucketsAndAlphaIsBelowOne)
{
    struct Case {
        float alpha;
        float windowSeconds;
        uint32_t interval;
        uint32_t window;
        float keptAlpha;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 100, 1000, 0.0f},
        {0.5f, 0.1f, 10, 100, 0.5f},
        {1.0f, 2.0f, 200, 2000, 0.0f},
        {-0.1f, 0.05f, 10, 100, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), -3.0f, 10, 100, 0.0f},
    };
    for (const Case& c : cases) {
        const CRateMeter meter(c.alpha, c.windowSeconds);
        EXPECT_EQ(meter.Interval(), c.interval) << c.windowSeconds;
        EXPECT_EQ(meter.Window(), c.window) << c.windowSeconds;
        EXPECT_EQ(meter.Alpha(), c.keptAlpha) << c.alpha;
    }
}

TEST(RateMeter, CountsTheBucketsThatBeganWithinTheWindow)
{
    CRateMeter meter(0.0f, 1.0f);
    EXPECT_EQ(meter.rate(0), 0U);
    meter.measure(500, 1000);
    EXPECT_EQ(meter.rate(1000), 500U);
    EXPECT_EQ(meter.rate(2000), 500U);
    EXPECT_EQ(meter.rate(2001), 0U);
}

TEST(RateMeter, ABucketTakesThePacketsOfOneIntervalFromItsFirst)
{
    CRateMeter meter(0.0f, 1.0f);
    meter.measure(100, 0);
    meter.measure(100, 100);
    EXPECT_EQ(meter.CurrentPosition(), 0U);
    EXPECT_EQ(meter.Bucket(0).length, 200U);
    meter.measure(100, 101);
    EXPECT_EQ(meter.CurrentPosition(), 1U);

    // The ring holds ten buckets: the eleventh overwrites the first.
    for (uint32_t i = 2; i <= 10; ++i) {
        meter.measure(100, i * 101);
    }
    EXPECT_EQ(meter.CurrentPosition(), 0U);
    EXPECT_EQ(meter.rate(10 * 101), 1000U);  // ten buckets of 100 bytes, not eleven
}

TEST(RateMeter, ATickBeforeTheCurrentBucketClearsTheMeter)
{
    CapturedLog& log = CapturedLog::Install();
    log.onlyLevel = VURO_LOG_LEVEL_WARNING;
    CRateMeter meter(0.0f, 1.0f);
    meter.measure(100, 5000);
    meter.measure(100, 5200);
    meter.measure(300, 5199);
    EXPECT_EQ(meter.CurrentPosition(), 0U);
    EXPECT_EQ(meter.rate(5199), 300U);
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_EQ(log.lines[0].second.rfind(" [trel] CRateMeter::measure, time rollback, record_ts = 5200, ts = 5199", 0),
              0U);
}

TEST(RateMeter, BlendsWithThePreviousRate)
{
    CRateMeter meter(0.5f, 0.1f);
    meter.measure(100, 0);
    EXPECT_EQ(meter.rate(0), 500U);  // 1000 * 0.5 of nothing before
    meter.measure(200, 5);
    EXPECT_EQ(meter.rate(5), 1750U);  // 500 * 0.5 + 3000 * 0.5
}

// 40 Mbit/s is 5 000 000 bytes per second: a second's worth of bytes times 1000
// does not fit in 32 bits.
TEST(RateMeter, MeasuresRatesBeyondThirtyFourMegabitsPerSecond)
{
    CRateMeter meter(0.0f, 1.0f);
    uint32_t now = 0xFFFFF000U;  // and across the tick wrap
    for (uint32_t i = 0; i < 10; ++i) {
        meter.measure(500000, now);
        now += 101;
    }
    EXPECT_EQ(meter.rate(now - 101), 5000000U);
}

}  // namespace
}  // namespace DALKVURO::trel

namespace DALKVURO::trel {
namespace {

// The meter keeps its walk over the buckets between packets. Whatever the
// ticks do (steps back, long silences, jumps half way round), every answer
// must be the sum that a fresh walk over the buckets gives.
TEST(RateMeter, TheKeptWindowAgreesWithAFreshWalkWhateverTheTicksDo)
{
    CRateMeter meter(0.0f, 1.0f);
    uint32_t state = 12345;
    auto random = [&state] {
        state = state * 1103515245U + 12345U;
        return state >> 8;
    };
    const uint32_t steps[] = {0, 1, 7, 99, 100, 101, 450, 999, 1000, 1001, 0x7FFFFFFFU, 0x80000000U, 0xFFFFFFFFU};
    uint32_t now = 0xFFFFF000U;
    for (int i = 0; i < 200000; ++i) {
        const uint32_t pick = random();
        now += (pick & 3) == 0 ? steps[pick % std::size(steps)] : pick % 40;
        if (pick % 5 != 0) {
            meter.measure(pick % 1500, now);
        }
        const uint32_t asked = now + (pick % 7 == 0 ? steps[(pick >> 3) % std::size(steps)] : 0);
        const uint32_t expected = meter.WindowSum(asked);
        ASSERT_EQ(meter.rate(asked), expected) << "step " << i;
    }
}

}  // namespace
}  // namespace DALKVURO::trel
