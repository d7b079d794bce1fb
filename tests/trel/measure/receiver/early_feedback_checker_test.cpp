#include "trel/measure/receiver/early_feedback_checker.h"

#include <gtest/gtest.h>

namespace DALKVURO::trel {
namespace {

constexpr int32_t SPAN_MS = 50;

TEST(EarlyFeedbackChecker, ThresholdIsOnePacketTimeHeldToFiveToTwentyMs)
{
    struct Case {
        int32_t length;
        int32_t rate;
        int32_t threshold;
    };
    const Case cases[] = {
        {1200, 100000, 12},
        {100, 100000, 5},   // 1 ms, raised
        {1500, 50000, 20},  // 30 ms, lowered
        {1200, 0, 20},      // no rate yet
    };
    for (const Case& c : cases) {
        CEarlyFeedbackChecker checker(SPAN_MS);
        checker.UpdateLength(c.length);
        checker.UpdateRate(c.rate);
        EXPECT_EQ(checker.GetThreshold(), c.threshold) << c.length << " bytes at " << c.rate;
    }
}

TEST(EarlyFeedbackChecker, DelayRisesSlowlyAndFallsFast)
{
    CEarlyFeedbackChecker rising(SPAN_MS);
    rising.UpdateDelay(40);
    rising.UpdateDelay(200);
    EXPECT_EQ(rising.SmoothedDelay(), 50);  // (15 * 40 + 200) >> 4
    EXPECT_EQ(rising.ReferenceDelay(), 40);

    CEarlyFeedbackChecker falling(SPAN_MS);
    falling.UpdateDelay(200);
    falling.UpdateDelay(40);
    EXPECT_EQ(falling.SmoothedDelay(), 50);  // (200 + 15 * 40) >> 4
}

TEST(EarlyFeedbackChecker, NeedsTheMinimumSpanAndTwoSamples)
{
    CEarlyFeedbackChecker checker(SPAN_MS);
    for (int32_t tick : {0, 20, 40, 60}) {
        checker.Update(60, 100000, 1000, tick);
    }
    // Tick 0 cannot start an observation, so it began at 20 and spans only 40 ms.
    EXPECT_EQ(checker.FirstTick(), 20);
    checker.UpdateDelay(1000);
    EXPECT_FALSE(checker.Check());
    checker.Update(1000, 100000, 1000, 70);
    EXPECT_TRUE(checker.Check());

    // A rate or length of 0 is no sample.
    checker.Reset();
    checker.Update(1000, 0, 0, 100);
    checker.Update(1000, 0, 0, 200);
    EXPECT_FALSE(checker.Check());
    checker.Update(1000, 0, 1000, 210);
    EXPECT_FALSE(checker.Check());
    checker.Update(1000, 0, 1000, 220);
    EXPECT_TRUE(checker.Check());
}

TEST(EarlyFeedbackChecker, FiresWhenTheDelayRoseByMoreThanTheThresholdAboveFiftyMs)
{
    struct Case {
        int32_t reference;
        int32_t delay;     // the one sample after the reset
        int32_t smoothed;  // where it brings the smoothed delay
        bool fires;
    };
    // Packets of 1200 bytes at 100 000 bytes per second: a threshold of 12 ms.
    const Case cases[] = {
        {40, 232, 52, false},
        {40, 248, 53, true},
        {20, 500, 50, false},  // 30 above the reference, but not above 50
        {20, 516, 51, true},
    };
    for (const Case& c : cases) {
        CEarlyFeedbackChecker checker(SPAN_MS);
        checker.Update(c.reference, 100000, 1200, 1000);
        checker.Reset();
        checker.Update(c.reference, 100000, 1200, 1010);
        checker.Update(c.delay, 100000, 1200, 1060);
        ASSERT_EQ(checker.SmoothedDelay(), c.smoothed);
        ASSERT_EQ(checker.ReferenceDelay(), c.reference);
        EXPECT_EQ(checker.Check(), c.fires) << "reference " << c.reference << ", smoothed " << c.smoothed;
    }
}

}  // namespace
}  // namespace DALKVURO::trel
