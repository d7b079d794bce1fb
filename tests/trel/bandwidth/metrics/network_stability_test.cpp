/*
 * Steps the stability tracker with chosen ticks and bandwidth windows and checks its states,
 * times, records and log lines. A deviation of at most 15360 leads from ST_INIT to ST_LOW_DEV,
 * 5000 ms there lead to ST_STABLE, and a higher deviation leads back to ST_INIT. Finished periods
 * add to a stable time and a converge time, and the ratio is the stable share of their sum, with
 * the running period included. Reading the ratio is not passive: it can append a record of the
 * unfinished period.
 */
#include "trel/bandwidth/metrics/network_stability.h"

#include <gtest/gtest.h>

#include <vector>

#include "trel/bandwidth/metrics/captured_log.h"

namespace DALKVURO::trel {
namespace {

using State = CNetworkStability::STABILITY_STATE;

// A bandwidth window whose deviation is exactly `sd` and whose last value is `last`.
CRunningStats Window(double sd, double last)
{
    // The mean is `last` and the squared differences sum to 2 * sd * sd; divided by n - 1 = 2,
    // that leaves exactly sd. The order of the pushes matters too: `last` must come last, and last
    // + sd is then the middle sample by arrival.
    CRunningStats stats;
    stats.Push(last - sd);
    stats.Push(last + sd);
    stats.Push(last);
    return stats;
}

const CRunningStats STEADY = Window(0, 1000000);
// A deviation of 40000 is well above the limit of 15360, so this window ends low deviation or
// stability whenever it is passed in.
const CRunningStats SHAKY = Window(40000, 900000);
constexpr uint32_t RTT_MS = 120;

TEST(NetworkStability, TheFirstStepStartsAConvergePeriodAndComparesTheDeviation)
{
    struct Case {
        double sd;
        State state;
    };
    // The limit itself still counts as low: 15360 passes and 15360.5 does not.
    const Case cases[] = {{0, State::ST_LOW_DEV}, {15360, State::ST_LOW_DEV}, {15360.5, State::ST_INIT}};
    for (const Case& c : cases) {
        CNetworkStability stability;
        stability.CalStability(1000, Window(c.sd, 500000), RTT_MS);
        EXPECT_EQ(stability.State(), c.state) << "sd " << c.sd;
        EXPECT_EQ(stability.ConvergeStartTick(), 1000U);
        // The low-deviation tick stays 0 until that state is entered. On a first step with low
        // deviation it equals the converge start.
        EXPECT_EQ(stability.LowDevStartTick(), c.state == State::ST_LOW_DEV ? 1000U : 0U);
    }
}

TEST(NetworkStability, BecomesStableOnceTheDeviationStayedLowForTheStableTime)
{
    CNetworkStability stability;
    stability.CalStability(1000, STEADY, RTT_MS);
    // 4999 ms after the entry is one millisecond short of the 5000 ms needed.
    stability.CalStability(5999, STEADY, RTT_MS);
    EXPECT_EQ(stability.State(), State::ST_LOW_DEV);
    stability.CalStability(6000, STEADY, RTT_MS);
    EXPECT_EQ(stability.State(), State::ST_STABLE);

    // A rise of the deviation while still waiting goes back without counting.
    CNetworkStability waiting;
    waiting.CalStability(1000, STEADY, RTT_MS);
    waiting.CalStability(3000, SHAKY, RTT_MS);
    EXPECT_EQ(waiting.State(), State::ST_INIT);
    EXPECT_EQ(waiting.StableTime(), 0U);
    EXPECT_EQ(waiting.ConvergeTime(), 0U);
    // The fallback does not restart the converge period, so the time spent waiting in ST_LOW_DEV
    // will count as converging.
    EXPECT_EQ(waiting.ConvergeStartTick(), 1000U);
}

// Stable from 1000 (entered at its own start), shaken at 9000, low again at
// 12000, stable at 17000, shaken at 20000.
class TwoPeriods : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Low deviation on the very first step puts the converge start and the low-deviation entry
        // on the same tick, so this first period has no converge time.
        stability.CalStability(1000, STEADY, RTT_MS);
        stability.CalStability(6000, STEADY, RTT_MS);
        stability.CalStability(9000, SHAKY, RTT_MS);
    }
    void SecondPeriod()
    {
        stability.CalStability(12000, STEADY, RTT_MS);
        stability.CalStability(17000, STEADY, RTT_MS);
        stability.CalStability(20000, SHAKY, RTT_MS);
    }
    CNetworkStability stability;
};

TEST_F(TwoPeriods, APeriodStableFromItsStartAddsStableTimeOnly)
{
    EXPECT_EQ(stability.State(), State::ST_INIT);
    // Stable time runs from the entry into low deviation and not from ST_STABLE: 9000 - 1000 =
    // 8000, where counting from 6000 would give 3000.
    EXPECT_EQ(stability.StableTime(), 8000U);
    EXPECT_EQ(stability.ConvergeTime(), 0U);
    // A period that took no time to converge leaves no record.
    EXPECT_TRUE(stability.Records().empty());
    EXPECT_EQ(stability.ConvergeStartTick(), 9000U);
}

TEST_F(TwoPeriods, TheEndOfAStablePeriodRecordsHowLongItTookToConverge)
{
    SecondPeriod();
    // The second period adds 20000 - 12000 = 8000 to the first 8000.
    EXPECT_EQ(stability.StableTime(), 16000U);
    // From the shake at 9000 to low deviation at 12000. The 5000 ms of waiting for ST_STABLE are
    // not part of it.
    EXPECT_EQ(stability.ConvergeTime(), 3000U);
    ASSERT_EQ(stability.Records().size(), 1U);
    const ConvergeTrend& record = stability.Records()[0];
    EXPECT_EQ(record.m_timeCost, 3000U);
    // The record takes the last value of the window at the shake, 900000, and not its median by
    // arrival, which would be 940000.
    EXPECT_EQ(record.m_startValue, 900000.0);
    EXPECT_EQ(record.m_currentValue, 900000.0);
    EXPECT_EQ(record.m_gap, 0.0);
    // The six samples since the start rose once and ended lower: not rising.
    EXPECT_EQ(record.m_trend, CTrendDetector::TREND_NOT_RISING);
    EXPECT_EQ(stability.ConvergeStartTick(), 20000U);

    // With the converge start now, the ratio is the finished times only.
    EXPECT_FLOAT_EQ(stability.GetStabilityRatio(20000, SHAKY, RTT_MS), 16000.0F / 19000.0F);
    // The reading added no record, because the new period is 0 ms old at this tick.
    EXPECT_EQ(stability.Records().size(), 1U);
}

TEST_F(TwoPeriods, TheGapIsTheChangePerRoundTripOverTheConvergeTime)
{
    stability.CalStability(12000, STEADY, RTT_MS);
    stability.CalStability(17000, STEADY, RTT_MS);
    // Ends the period on a last value of 960000, so the change since the start at 900000 is 60000.
    stability.CalStability(20000, Window(40000, 960000), RTT_MS);
    ASSERT_EQ(stability.Records().size(), 1U);
    // 120 * 60000 / 3000 = 2400 per round trip. The divisor is the converge time of 3000 ms, not
    // the 11000 ms since the period began.
    EXPECT_DOUBLE_EQ(stability.Records()[0].m_gap, 120.0 * 60000.0 / 3000.0);
}

TEST_F(TwoPeriods, ReadingTheRatioBeforeLowDeviationCountsTheTimeSinceThePeriodsStart)
{
    SecondPeriod();
    // The low-deviation tick (12000) is from the finished period; the new one
    // began at 20000 and has not reached low deviation.
    const float ratio = stability.GetStabilityRatio(30250, SHAKY, RTT_MS);
    // The running period adds 30250 - 20000 = 10250 of converge time, so the ratio is 16000 /
    // 29250, about 0.55. Using the old tick would mean 12000 - 20000, which wraps around in
    // unsigned arithmetic.
    EXPECT_FLOAT_EQ(ratio, 16000.0F / (16000.0F + 3000.0F + 10250.0F));
    ASSERT_EQ(stability.Records().size(), 2U);
    EXPECT_EQ(stability.Records()[1].m_timeCost, 10250U);
    // The last value was 900000 both at the start and at the reading, so there is no change to
    // spread over the time.
    EXPECT_DOUBLE_EQ(stability.Records()[1].m_gap, 0.0);
}

TEST(NetworkStability, ReadingTheRatioBeforeAnyLowDeviationCountsTheTimeSinceTheStart)
{
    auto& log = testing::CapturedLog::Install();
    CNetworkStability stability;
    stability.SetTag("t2");
    stability.CalStability(4000, SHAKY, RTT_MS);
    // No stable time has been collected, so the ratio is 0 however long the period lasts.
    EXPECT_EQ(stability.GetStabilityRatio(7000, Window(40000, 930000), RTT_MS), 0.0F);
    ASSERT_EQ(stability.Records().size(), 1U);
    EXPECT_EQ(stability.Records()[0].m_timeCost, 3000U);
    // One sample is too few for a trend, which the record's detector says under the same tag.
    EXPECT_EQ(stability.Records()[0].m_trend, CTrendDetector::TREND_TOO_FEW_SAMPLES);
    ASSERT_EQ(log.Containing("CTrendDetector::getTrend").size(), 1U);
    EXPECT_EQ(log.Containing("CTrendDetector::getTrend")[0].rfind("t2 [trel] ", 0), 0U);
    // 120 * 30000 / 3000 = 1200. The current value comes from the window passed to the reading,
    // not from the last step.
    EXPECT_DOUBLE_EQ(stability.Records()[0].m_gap, 120.0 * 30000.0 / 3000.0);
}

TEST(NetworkStability, EveryReadingOfAnUnfinishedPeriodAppendsARecordAgain)
{
    auto& log = testing::CapturedLog::Install();
    CNetworkStability stability;
    stability.CalStability(1000, SHAKY, RTT_MS);
    stability.CalStability(2000, STEADY, RTT_MS);
    ASSERT_EQ(stability.State(), State::ST_LOW_DEV);

    EXPECT_EQ(stability.GetStabilityRatio(2500, STEADY, RTT_MS), 0.0F);
    // The same reading is made twice on purpose: the result does not change, but the record list
    // grows each time. A caller that polls the ratio therefore fills the list.
    EXPECT_EQ(stability.GetStabilityRatio(2500, STEADY, RTT_MS), 0.0F);
    ASSERT_EQ(stability.Records().size(), 2U);
    // The stored time ends at the entry into low deviation, 2000 - 1000 = 1000, and does not grow
    // up to the reading at 2500.
    EXPECT_EQ(stability.Records()[0].m_timeCost, 1000U);
    EXPECT_EQ(stability.Records()[1].m_timeCost, 1000U);
    EXPECT_EQ(log.Containing("CNetworkMetrics::PrintConvergeTrend").size(), 2U);

    // Nothing is unfinished when both times are 0 and the period starts now.
    CNetworkStability fresh;
    fresh.CalStability(1000, STEADY, RTT_MS);
    // Stable and converge time are both 0 here, so the result must be a plain 0 and not 0 divided
    // by 0.
    EXPECT_EQ(fresh.GetStabilityRatio(1000, STEADY, RTT_MS), 0.0F);
    EXPECT_TRUE(fresh.Records().empty());
}

TEST(NetworkStability, WhileStableTheRatioCountsTheStableTimeSoFar)
{
    CNetworkStability stability;
    stability.CalStability(1000, SHAKY, RTT_MS);
    stability.CalStability(3000, STEADY, RTT_MS);
    stability.CalStability(8000, STEADY, RTT_MS);
    ASSERT_EQ(stability.State(), State::ST_STABLE);
    // Converged in 2000 ms, stable (from the low-deviation entry) for 7000.
    EXPECT_FLOAT_EQ(stability.GetStabilityRatio(10000, STEADY, RTT_MS), 7000.0F / 9000.0F);
    ASSERT_EQ(stability.Records().size(), 1U);
    // The record appears although the stable period has not ended yet.
    EXPECT_EQ(stability.Records()[0].m_timeCost, 2000U);
}

TEST(NetworkStability, ResetRestartsAtTheNextStepAndKeepsTheRecords)
{
    CNetworkStability stability;
    stability.CalStability(1000, SHAKY, RTT_MS);
    stability.CalStability(2000, STEADY, RTT_MS);
    // Called for its side effect: it leaves the one record that must survive the reset.
    stability.GetStabilityRatio(2500, STEADY, RTT_MS);
    stability.Reset();
    EXPECT_EQ(stability.State(), State::ST_INIT);
    EXPECT_EQ(stability.ConvergeStartTick(), 0U);

    stability.CalStability(50000, SHAKY, RTT_MS);
    // The reset itself sets no new start; the first step after it does, so the time in between is
    // not counted.
    EXPECT_EQ(stability.ConvergeStartTick(), 50000U);
    EXPECT_EQ(stability.Records().size(), 1U);

    // The two elements already present must remain, as the records are appended to the caller's
    // vector: 2 + 1 = 3, with the record at index 2.
    std::vector<ConvergeTrend> out(2);
    stability.GetAggressiveSmoothness(out);
    EXPECT_EQ(out.size(), 3U);
    EXPECT_EQ(out[2].m_timeCost, 1000U);
}

TEST(NetworkStability, WritesItsTransitionsAndReadingsInItsOwnWords)
{
    auto& log = testing::CapturedLog::Install();
    CNetworkStability stability;
    stability.SetTag("t1");
    // The start median is the middle sample by arrival of 860000, 940000, 900000.
    stability.CalStability(1000, SHAKY, RTT_MS);
    // Low deviation after a shaky start, so this step writes two lines, the deviation and the
    // transition, which are texts[1] and texts[2].
    stability.CalStability(2000, Window(0, 950000), RTT_MS);
    stability.GetStabilityRatio(2500, Window(0, 950000), RTT_MS);
    std::vector<ConvergeTrend> out;
    stability.GetAggressiveSmoothness(out);

    const std::vector<std::string> texts = log.Texts();
    // In order: two lines for the deviations with the transition after the second, then the
    // converge trend and the ratio from the one reading, then the record count.
    ASSERT_EQ(texts.size(), 6U);
    const std::string frame = "t1 [trel] ";
    EXPECT_EQ(
        texts[0].rfind(frame + "CNetworkStability::CalStability: runningStats.StandardDeviation() = 40000 this=", 0),
        0U);
    EXPECT_EQ(texts[2].rfind(frame + "CNetworkStability::CalStability: ST_INIT --> ST_LOW_DEV, m_stableTime =  0, "
                                     "m_convergeTime = 0 this=",
                             0),
              0U);
    // The line uses medians, and its gap is their plain difference, 950000 - 940000. Its time runs
    // up to the reading, 2500 - 1000 = 1500.
    EXPECT_EQ(texts[3].rfind(frame + "CNetworkMetrics::PrintConvergeTrend, upgrading, time_cost = 1500, startMedian = "
                                     "940000, currentMedian = 950000, gap = 10000 this=",
                             0),
              0U);
    EXPECT_EQ(texts[4].rfind(frame + "CNetworkStability::GetStabilityRatio: stableTime = 0, m_stableTime = 0, "
                                     "convergeTime = 1500, m_convergeTime = 0 this=",
                             0),
              0U);
    EXPECT_EQ(texts[5].rfind(
                  frame + "CNetworkStability::GetAggressiveSmoothness: m_aggressiveSmoothness.size() = 1 this=", 0),
              0U);
    // The trend line is written at level 2 and the ratio line at level 0, so a host that declines
    // low levels can keep the first without the second.
    EXPECT_EQ(log.lines[3].first, 2);
    EXPECT_EQ(log.lines[4].first, 0);
}

}  // namespace
}  // namespace DALKVURO::trel
