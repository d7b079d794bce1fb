/*
 * Fills a metrics report by hand, logs it and compares the captured lines word for word, so number
 * formats, line order and levels are all fixed here. The length of the bandwidth histogram decides
 * whether anything is written at all. The usage line also needs the median of that histogram and a
 * capacity, which is passed separately. MedianOf is tested on its own at the end.
 */
#include "trel/bandwidth/metrics/network_metrics_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trel/bandwidth/metrics/captured_log.h"

namespace DALKVURO::trel {
namespace {

std::vector<double> Ramp(double from, double step)
{
    std::vector<double> points;
    // 21 points make a full histogram. The log prints every second one, indexes 0, 2 and so on up
    // to 20, which gives 11 values.
    for (int i = 0; i < 21; ++i) {
        // Multiplying by the index avoids the rounding error that repeated adding would build up,
        // which matters when the printed text must match exactly.
        points.push_back(from + step * i);
    }
    return points;
}

NetworkMetricsReport FullReport()
{
    // Value-initialised because bandwidthUsage is not set below, and the expected usage line
    // prints it as 0.
    NetworkMetricsReport report{};
    // The fractions show that these values are cut and not rounded: 1234567.89 prints as 1234567,
    // and the receive rate's -7.9 as -7.
    report.bandwidthMetrics = {Ramp(1000000.7, 100000), 1234567.89, 45678.9, 0.037};
    report.recvRateMetrics = {Ramp(0, 1), 5e9, -7.9, 1.5};
    report.sendRateMetrics = {Ramp(10, 10), 99.99, 0, 0};
    report.lossRatioMetrics = {Ramp(0, 0.005), 0.0123456789, 0.25, 2};
    report.rttMetrics = {Ramp(100, 1), 110.5, 3.7, 0.125};
    report.qdelayMetrics = {Ramp(5, 0.5), 9.75, 1.2, 0.5};
    report.stabilityRatio = 0.75F;
    return report;
}

// A made-up address that is good only for printing. Code that dereferenced it would crash.
const void* const EVALUATOR = reinterpret_cast<const void*>(0x1000);

// The printed median is the point at index 10, 1000000.7 + 10 * 100000 = 2000000.7, which six
// significant digits turn into 2e+06.
TEST(NetworkMetricsReport, WritesEveryLineOnceTheBandwidthHistogramIsFull)
{
    auto& log = testing::CapturedLog::Install();
    LogNetworkMetricsReport("ev", EVALUATOR, FullReport(), 0);
    const std::vector<std::string> texts = log.Texts();
    // Six series, the usage and the stability ratio. The assert also keeps the loop below from
    // reading past the end.
    ASSERT_EQ(texts.size(), 8U);
    const std::string frame = "ev [trel] CBandwidthEvaluator::OutputNetworkMetrics, network metrics: ";
    const std::string self = " this=" + testing::CapturedLog::AddressText(EVALUATOR);
    const std::vector<std::string> expected = {
        frame +
            "[bandwidth] - mean = 1234567, std dev = 45678, histogram = [1000000, 1200000, 1400000, 1600000, "
            "1800000, 2000000, 2200000, 2400000, 2600000, 2800000, 3000000], cov = 0.037" +
            self,
        // A mean beyond the signed 32-bit range prints as its lowest value.
        frame +
            "[receive rate] - mean = -2147483648, std dev = -7, histogram = [0, 2, 4, 6, 8, 10, 12, 14, 16, 18, "
            "20], cov = 1.5" +
            self,
        frame +
            "[send rate] - mean = 99, std dev = 0, histogram = [10, 30, 50, 70, 90, 110, 130, 150, 170, 190, "
            "210], cov = 0" +
            self,
        frame +
            "[loss ratio] - mean = 0.0123457, std dev = 0.25, histogram = [0, 0.01, 0.02, 0.03, 0.04, 0.05, "
            "0.06, 0.07, 0.08, 0.09, 0.1], cov = 2" +
            self,
        // The queuing delay comes before the round trip.
        frame + "[qdelay] - mean = 9.75, std dev = 1, histogram = [5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15], cov = 0.5" +
            self,
        frame +
            "[rtt] - mean = 110.5, std dev = 3, histogram = [100, 102, 104, 106, 108, 110, 112, 114, 116, 118, "
            "120], cov = 0.125" +
            self,
        frame + "[bandwidth usage] - bandwidth usage = 0, median = 2e+06, capacity = 0" + self,
        frame + "[stability ratio] - stability ratio = 0.75" + self,
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(texts[i], expected[i]);
        EXPECT_EQ(log.lines[i].first, 2);
    }
}

TEST(NetworkMetricsReport, WritesNothingBeforeTheHistogramIsFull)
{
    auto& log = testing::CapturedLog::Install();
    NetworkMetricsReport report = FullReport();
    // Leaves 20 bandwidth points while the other five histograms stay full, so the bandwidth alone
    // holds back the output.
    report.bandwidthMetrics.histogram.pop_back();
    LogNetworkMetricsReport("ev", EVALUATOR, report, 0);
    EXPECT_TRUE(log.lines.empty());
}

TEST(NetworkMetricsReport, PrintsTheCapacityInBitsPerSecond)
{
    auto& log = testing::CapturedLog::Install();
    NetworkMetricsReport report = FullReport();
    report.bandwidthUsage = 0.5F;
    // 600000000000 * 8 = 4800000000000 does not fit in 32 bits, so the product must be formed and
    // printed in 64.
    LogNetworkMetricsReport("ev", EVALUATOR, report, 600000000000ULL);
    ASSERT_EQ(log.Containing("[bandwidth usage]").size(), 1U);
    EXPECT_NE(log.Containing("[bandwidth usage]")[0].find("bandwidth usage = 0.5, median = 2e+06, capacity = "
                                                          "4800000000000 this="),
              std::string::npos);
}

TEST(MedianOf, TakesTheMiddleOfThePointsAsStored)
{
    EXPECT_EQ(MedianOf({}), 0.0);
    // The points are not sorted first: the middle one as stored is 1, where a sorted median would
    // be 2.
    EXPECT_EQ(MedianOf({3, 1, 2}), 1.0);
    // An even count averages the two middle points as stored, (1 + 2) / 2 = 1.5; sorted, it would
    // be 2.5.
    EXPECT_EQ(MedianOf({4, 1, 2, 3}), 1.5);
}

}  // namespace
}  // namespace DALKVURO::trel
