#include <gtest/gtest.h>

#include <cstdint>

#include "trel/measure/monitor/filter.h"
#include "trel/measure/monitor/qdelay_monitor.h"
#include "trel/measure/monitor/rtt_monitor.h"

namespace DALKVURO::trel {
namespace {

struct Bounds {
    int32_t minRtt;
    int32_t smoothed;
    int32_t lower;
    int32_t upper;
};

Bounds Of(const CRTTMonitor& rtt)
{
    return {rtt.MinRtt(), rtt.SmoothedRtt(), rtt.GetLowerBound(), rtt.GetUpperBound()};
}

void ExpectBounds(const CRTTMonitor& rtt, Bounds expected)
{
    const Bounds seen = Of(rtt);
    EXPECT_EQ(seen.minRtt, expected.minRtt);
    EXPECT_EQ(seen.smoothed, expected.smoothed);
    EXPECT_EQ(seen.lower, expected.lower);
    EXPECT_EQ(seen.upper, expected.upper);
}

TEST(RoundTripEnvelope, FollowsTheMinimumAndSmoothsSlowly)
{
    CRTTMonitor rtt;
    ExpectBounds(rtt, {0, 0, 50, 300});
    rtt.Update(1000, 80);
    ExpectBounds(rtt, {80, 80, 130, 300});
    rtt.Update(2000, 60);                   // same bucket
    ExpectBounds(rtt, {60, 79, 110, 300});  // trunc(0.02 * 60 + 0.98 * 80)
    rtt.Update(3000, 400);
    ExpectBounds(rtt, {60, 85, 110, 300});  // 0.02 * 400 + 0.98 * 79 = 85.42
    rtt.Update(4000, 200);
    rtt.SetMinRtt(200);
    ExpectBounds(rtt, {200, 87, 250, 400});  // the band follows a minimum of 200
}

TEST(RoundTripEnvelope, KeepsTheMinimumOfFiveMinuteBuckets)
{
    CRTTMonitor rtt;
    rtt.Update(1000, 50);   // bucket 1
    rtt.Update(60999, 90);  // 59.999 s later: still bucket 1
    EXPECT_EQ(rtt.MinRtt(), 50);
    rtt.Update(61000, 70);  // bucket 2 opens; the minimum over both buckets stays 50
    EXPECT_EQ(rtt.MinRtt(), 50);
    rtt.Update(121000, 80);  // bucket 3
    rtt.Update(181000, 75);  // bucket 4
    rtt.Update(241000, 85);  // bucket 5
    EXPECT_EQ(rtt.MinRtt(), 50);
    rtt.Update(301000, 95);  // bucket 6: the bucket of 50 is dropped
    EXPECT_EQ(rtt.MinRtt(), 70);
    rtt.Update(361000, 100);  // bucket 7 drops the bucket of 70
    EXPECT_EQ(rtt.MinRtt(), 75);
    rtt.Update(361500, 20);  // a lower sample lowers it at once
    EXPECT_EQ(rtt.MinRtt(), 20);
}

TEST(RoundTripEnvelope, AWrittenMinimumLastsUntilTheNextBucket)
{
    CRTTMonitor rtt;
    rtt.Update(0, 80);
    rtt.SetMinRtt(20);
    EXPECT_EQ(rtt.GetLowerBound(), 70);
    rtt.Update(30000, 90);
    EXPECT_EQ(rtt.MinRtt(), 20);
    rtt.Update(60000, 90);  // a new bucket: the minimum is the buckets' again
    EXPECT_EQ(rtt.MinRtt(), 80);
}

TEST(RoundTripEnvelope, ATickThatGoesBackOpensABucket)
{
    CRTTMonitor rtt;
    rtt.Update(100000, 40);
    rtt.Update(99999, 90);
    rtt.Update(99999, 95);
    // Six buckets would be needed to lose 40; two were opened, so it stays.
    EXPECT_EQ(rtt.MinRtt(), 40);
    for (uint32_t tick = 0; tick < 4; ++tick) {
        rtt.Update(99998 - tick, 90);
    }
    EXPECT_EQ(rtt.MinRtt(), 90);
}

TEST(RoundTripEnvelope, BoundsWrapRatherThanOverflow)
{
    CRTTMonitor rtt;
    rtt.SetMinRtt(INT32_MAX);
    EXPECT_EQ(rtt.GetUpperBound(), 300);  // doubled in 32 bits: -2
    EXPECT_EQ(rtt.GetLowerBound(), 10);   // raised by 50 in 32 bits: negative
}

TEST(QueuingDelayEnvelope, StoresAndTrendsTheFilteredSample)
{
    CQDelayMonitor plain;
    plain.Update(120);
    EXPECT_EQ(plain.LastQDelay(), 120);

    CSpikeEMAFilter filter(0.2F);
    CQDelayMonitor filtered;
    filtered.SetFilter(&filter);
    filtered.SetLowerBound(0);
    for (const int32_t sample : {100, 200, 300, 400, 500}) {
        filtered.Update(sample);
    }
    EXPECT_EQ(filtered.LastQDelay(), 263);  // 100, 120, 156, 204, 263
    EXPECT_EQ(filtered.Trend().GetTrend(), 1);
}

}  // namespace
}  // namespace DALKVURO::trel
