#include "trel/measure/receiver/queuing_delay.h"

#include <gtest/gtest.h>

#include "trel/bandwidth/metrics/captured_log.h"

namespace DALKVURO::trel {
namespace {

using DALKVURO::testing::CapturedLog;

constexpr uint32_t PERIOD_MS = 60000;

// One packet with the given one-way delay (ms), sent at tick `now`.
void Packet(CNetworkQDelay& qdelay, uint32_t now, uint32_t delay)
{
    qdelay.Notify(now, now, now + delay, false);
}

TEST(QueuingDelay, AveragesTheExcessOverTheSmallestDelay)
{
    CNetworkQDelay qdelay;
    const uint32_t delays[] = {30, 40, 25, 35};
    const uint32_t bases[] = {30, 30, 25, 25};
    for (int i = 0; i < 4; ++i) {
        Packet(qdelay, 1000 + 10 * static_cast<uint32_t>(i), delays[i]);
        EXPECT_EQ(qdelay.BaseDelay(), bases[i]);
    }
    // 5 + 15 + 0 + 10: the 25 re-based the three samples before it.
    EXPECT_EQ(qdelay.DelaySum(), 30U);
    EXPECT_EQ(qdelay.GetQDelay(), 7U);
}

TEST(QueuingDelay, AConstantClockOffsetAndTheClockWrapCancelOut)
{
    CNetworkQDelay qdelay;
    const uint32_t tx = 0xFFFFFFF0U;
    qdelay.Notify(0, tx, tx + 3000000000U, false);
    qdelay.Notify(10, tx + 20, tx + 20 + 3000000000U + 12, false);
    EXPECT_EQ(qdelay.GetQDelay(), 6U);
}

TEST(QueuingDelay, IsEmptyWithoutSamplesAndAfterTheAverageIsCleared)
{
    CapturedLog& log = CapturedLog::Install();
    CNetworkQDelay qdelay;
    EXPECT_EQ(qdelay.GetQDelay(), 0U);
    Packet(qdelay, 0, 20);
    Packet(qdelay, 10, 30);
    qdelay.ClearAverage();
    log.lines.clear();
    EXPECT_EQ(qdelay.GetQDelay(), 0U);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(qdelay.BaseDelay(), 20U);  // the base outlives the average
}

TEST(QueuingDelay, AfterAHundredSamplesTheMeanDecaysWithWeightOneFiftieth)
{
    CNetworkQDelay qdelay;
    Packet(qdelay, 0, 100);  // the base
    for (uint32_t i = 1; i < 100; ++i) {
        Packet(qdelay, i, i == 1 ? 1100 : 100);
    }
    ASSERT_EQ(qdelay.DelayCount(), 100U);
    ASSERT_EQ(qdelay.DelaySum(), 1000U);
    Packet(qdelay, 100, 110);
    EXPECT_EQ(qdelay.DelaySum(), 490U + 10U);  // 1000 / 100 * 49, then the new sample
    EXPECT_EQ(qdelay.DelayCount(), 50U);

    // From now on (sum / 50) * 49, dividing first: a sum of 149 becomes 98.
    while (qdelay.DelaySum() != 149U) {
        const uint32_t sum = qdelay.DelaySum();
        const uint32_t kept = sum / 50 * 49;
        Packet(qdelay, 200, 100 + (kept > 149 ? 0 : 149 - kept));
        ASSERT_EQ(qdelay.DelayCount(), 50U);
    }
    Packet(qdelay, 300, 100);
    EXPECT_EQ(qdelay.DelaySum(), 98U);
}

TEST(QueuingDelay, APeriodLastsSixtySeconds)
{
    CNetworkQDelay qdelay;
    Packet(qdelay, 1000, 50);
    Packet(qdelay, 1000 + PERIOD_MS - 1, 40);
    EXPECT_EQ(qdelay.BaseDelayListSize(), 1U);
    EXPECT_EQ(qdelay.BaseDelay(), 40U);
    Packet(qdelay, 1000 + PERIOD_MS, 60);
    EXPECT_EQ(qdelay.BaseDelayListSize(), 2U);
    EXPECT_EQ(qdelay.BaseDelay(), 40U);
}

// When the period that held the base falls out, the base rises. Samples below
// the new base then count 0: the sum stops at 0 instead of wrapping round to
// a delay of some seven weeks.
TEST(QueuingDelay, ABaseThatRisesStopsTheSumAtZero)
{
    CNetworkQDelay qdelay;
    Packet(qdelay, 0, 10);  // period 1 holds the base, 10
    for (uint32_t period = 1; period < CNetworkQDelay::MAX_PERIODS; ++period) {
        Packet(qdelay, period * PERIOD_MS, 40 + period);  // periods 2 to 5
    }
    qdelay.ClearAverage();
    Packet(qdelay, 4 * PERIOD_MS + 1, 12);  // excess 2 over the old base
    Packet(qdelay, 4 * PERIOD_MS + 2, 12);
    EXPECT_EQ(qdelay.GetQDelay(), 2U);

    // Period 6 drops period 1; the base rises to the smallest of what is left.
    Packet(qdelay, 5 * PERIOD_MS, 90);
    EXPECT_EQ(qdelay.BaseDelayListSize(), 5U);
    EXPECT_EQ(qdelay.BaseDelay(), 12U);  // period 5 saw 12
    EXPECT_EQ(qdelay.DelaySum(), 78U);   // 0 + 0 + (90 - 12)

    // Without a feedback to clear it, the sum still holds the samples of the
    // period that falls out, all of them below the new base.
    CNetworkQDelay unread;
    for (uint32_t i = 0; i < 10; ++i) {
        Packet(unread, i, 10);
    }
    for (uint32_t period = 1; period <= CNetworkQDelay::MAX_PERIODS; ++period) {
        Packet(unread, period * PERIOD_MS, 20);
    }
    EXPECT_EQ(unread.BaseDelay(), 20U);
    EXPECT_EQ(unread.DelayCount(), 15U);
    EXPECT_EQ(unread.DelaySum(), 0U);
    EXPECT_EQ(unread.GetQDelay(), 0U);
}

TEST(QueuingDelay, CalcQDelayIsTheExcessOrZero)
{
    CapturedLog& log = CapturedLog::Install();
    log.onlyLevel = VURO_LOG_LEVEL_WARNING;
    CNetworkQDelay qdelay;
    EXPECT_EQ(qdelay.CalcQDelay(20, 20), 0U);
    EXPECT_EQ(qdelay.CalcQDelay(25, 20), 5U);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(qdelay.CalcQDelay(10, 20), 0U);
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_NE(log.lines[0].second.find("CNetworkQDelay::CalcQDelay, qdelay=0, current delay less than base delay"),
              std::string::npos);
}

}  // namespace
}  // namespace DALKVURO::trel
