/*
 * Feeds a few hand-made samples into the network metrics and reads back the mean, deviation,
 * variation and histogram of each series. One Update call also drives the stability tracking,
 * which judges a bandwidth window of its own that can be cleared separately. The tests also cover
 * what a reset clears and keeps, when a report receives the bandwidth usage, and whether the tag
 * reaches the nested stability object.
 */
#include "trel/bandwidth/metrics/network_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "trel/bandwidth/metrics/captured_log.h"

namespace DALKVURO::trel {
namespace {

// The arguments of one Update call, in the order in which Feed passes them.
struct Adjustment {
    uint32_t now;
    uint32_t bandwidth;
    uint32_t recv;
    uint32_t send;
    uint32_t rtt;
    uint32_t qdelay;
    float loss;
};

void Feed(CNetworkMetrics& metrics, const std::vector<Adjustment>& adjustments)
{
    for (const Adjustment& a : adjustments) {
        metrics.Update(a.now, a.bandwidth, a.recv, a.send, a.rtt, a.qdelay, a.loss);
    }
}

// Receive and send rate share the mean 1000000 on purpose or not at no cost: their deviations and
// histograms differ, so a mix-up of the two still fails.
const std::vector<Adjustment> TWO = {
    {1000, 1000000, 800000, 900000, 100, 10, 0.25F},
    {1600, 3000000, 1200000, 1100000, 140, 30, 0.75F},
};

TEST(NetworkMetrics, EachSeriesHoldsItsOwnMeasurement)
{
    CNetworkMetrics metrics;
    Feed(metrics, TWO);
    struct Case {
        void (CNetworkMetrics::*get)(SeriesMetrics&) const;
        double mean;
        double stdDev;
        std::vector<double> histogram;
    };
    // Deviations divide by n - 1, so for two samples they are the difference over the square root
    // of 2. For the bandwidth that is 2000000 squared / 2 = 2e12 under the root; dividing by n
    // would give 1e12.
    const Case cases[] = {
        {&CNetworkMetrics::GetBandwidthMetrics, 2000000, std::sqrt(2e12), {1000000, 3000000}},
        {&CNetworkMetrics::GetRecvRateMetrics, 1000000, std::sqrt(8e10), {800000, 1200000}},
        {&CNetworkMetrics::GetSendRateMetrics, 1000000, std::sqrt(2e10), {900000, 1100000}},
        {&CNetworkMetrics::GetLossRatioMetrics, 0.5, std::sqrt(0.125), {0.25, 0.75}},
        {&CNetworkMetrics::GetRttMetrics, 120, std::sqrt(800.0), {100, 140}},
        {&CNetworkMetrics::GetQdelayMetrics, 20, std::sqrt(200.0), {10, 30}},
    };
    for (const Case& c : cases) {
        // Starts with leftover values to prove that a getter overwrites every field and replaces
        // the histogram instead of appending to it.
        SeriesMetrics out{{9.0}, 1, 1, 1};
        (metrics.*c.get)(out);
        EXPECT_DOUBLE_EQ(out.mean, c.mean);
        // The tolerance scales with the deviation, because the series range from fractions to
        // millions.
        EXPECT_NEAR(out.stdDev, c.stdDev, 1e-6 * c.stdDev);
        EXPECT_NEAR(out.cov, c.stdDev / c.mean, 1e-9);
        EXPECT_EQ(out.histogram, c.histogram);
    }
    EXPECT_EQ(metrics.LastUpdateTick(), 1600U);
}

TEST(NetworkMetrics, TheStabilitySeesTheWindowWithTheNewSampleInIt)
{
    CNetworkMetrics metrics;
    Feed(metrics, TWO);
    // The window's deviation (about 1.4 Mbit/s) is far above the threshold.
    EXPECT_EQ(metrics.Stability().State(), CNetworkStability::ST_INIT);
    metrics.ClearStabilityWindow();
    // One sample since the clear: no deviation, so low deviation starts at once.
    metrics.Update(2200, 5000000, 0, 0, 0, 0, 0.0F);
    EXPECT_EQ(metrics.Stability().State(), CNetworkStability::ST_LOW_DEV);
    EXPECT_EQ(metrics.Stability().LowDevStartTick(), 2200U);
    // The clear emptied the stability window alone: it holds the one new sample, while the
    // bandwidth statistics have counted all three.
    EXPECT_EQ(metrics.StabilityStats().Count(), 1);
    EXPECT_EQ(metrics.BandwidthStats().Count(), 3);
}

TEST(NetworkMetrics, ResetZeroesTheMomentsButKeepsTheHistograms)
{
    CNetworkMetrics metrics;
    Feed(metrics, TWO);
    metrics.Reset();
    SeriesMetrics out;
    metrics.GetBandwidthMetrics(out);
    EXPECT_EQ(out.mean, 0.0);
    EXPECT_EQ(out.stdDev, 0.0);
    EXPECT_EQ(out.cov, 0.0);
    // Moments and histogram can therefore disagree after a reset: the mean is 0 while the old
    // points are still there.
    EXPECT_EQ(out.histogram, (std::vector<double>{1000000, 3000000}));

    metrics.Update(9000, 2000000, 0, 0, 0, 0, 0.0F);
    EXPECT_EQ(metrics.BandwidthStats().Count(), 1);
    // The converge period starts again at the first update after the reset, which shows that the
    // stability was reset too.
    EXPECT_EQ(metrics.Stability().ConvergeStartTick(), 9000U);
}

TEST(NetworkMetrics, ASeriesWithMeanZeroHasCovZero)
{
    CNetworkMetrics metrics;
    // Losses of -1 and 1 cannot occur on a network, but they give a mean of 0 with a deviation of
    // about 1.41. Dividing the two would give infinity, so cov must be set to 0 instead.
    Feed(metrics, {{0, 0, 0, 0, 0, 0, -1.0F}, {1, 0, 0, 0, 0, 0, 1.0F}});
    SeriesMetrics out;
    metrics.GetLossRatioMetrics(out);
    EXPECT_EQ(out.mean, 0.0);
    EXPECT_GT(out.stdDev, 1.0);
    EXPECT_EQ(out.cov, 0.0);
}

TEST(NetworkMetrics, TheReportGetsTheUsageOnlyWhenACapacityIsKnown)
{
    CNetworkMetrics metrics;
    NetworkMetricsReport report{};
    report.bandwidthUsage = 0.5F;
    metrics.GetNetworkMetrics(0, 0, 0, report);
    // With a capacity of 0 the field is left untouched, so the caller's 0.5 remains.
    EXPECT_EQ(report.bandwidthUsage, 0.5F);
    metrics.GetNetworkMetrics(0, 0, 125000, report);
    // The capacity is known now, but there are no samples. The median of an empty histogram is 0,
    // and so is the usage.
    EXPECT_EQ(report.bandwidthUsage, 0.0F);

    Feed(metrics, TWO);
    // The capacity is in bytes per second: 500000 * 8 = 4000000 bits, and 2000000 / 4000000 = 0.5.
    metrics.GetNetworkMetrics(1600, 140, 500000, report);
    // The median of 1 and 3 Mbit/s over a 4 Mbit/s capacity.
    EXPECT_EQ(report.bandwidthUsage, 0.5F);
    EXPECT_EQ(report.recvRateMetrics.histogram, (std::vector<double>{800000, 1200000}));
    // The second sample raised the deviation after 600 ms, before a stable period could form, so
    // there is no stable time to count.
    EXPECT_EQ(report.stabilityRatio, 0.0F);
}

TEST(NetworkMetrics, TheTagReachesTheStability)
{
    auto& log = testing::CapturedLog::Install();
    CNetworkMetrics metrics;
    metrics.SetTag("call-3");
    metrics.Update(1000, 1000000, 0, 0, 100, 0, 0.0F);
    metrics.GetStabilityRatio(1500, 100);
    // One update writes two of these lines: the deviation it saw and the step to ST_LOW_DEV.
    EXPECT_EQ(log.Containing("CNetworkStability::CalStability").size(), 2U);
    EXPECT_EQ(log.Containing("CNetworkStability::GetStabilityRatio").size(), 1U);
    for (const std::string& text : log.Texts()) {
        EXPECT_EQ(text.rfind("call-3 [trel] ", 0), 0U) << text;
    }
}

}  // namespace
}  // namespace DALKVURO::trel
