/*
 * Feeds CRunningStats and CQuantileHistogram known samples and compares the results with numbers
 * worked out beforehand. The moments of CRunningStats restart at Clear, while its heights, read
 * through Heights and Median, live on. The heights are the raw samples in arrival order until the
 * 21st arrives; from then on they are 21 sorted markers that further samples move. Shuffled
 * supplies each number once in a repeatable order, so the exact quantiles are known in advance.
 */
#include "trel/bandwidth/metrics/running_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace DALKVURO::trel {
namespace {

struct MomentsCase {
    std::vector<double> samples;
    int32_t count;
    double mean;
    double meanOfSquares;
    // The divisor is count - 1, not count: for 1000 and 3000 the squared deviations sum to 2000000
    // and are divided by 1. A single sample gives 0.
    double stdDev;
};

TEST(RunningStats, KeepsTheMomentsOfTheSamplesSinceTheLastClear)
{
    const MomentsCase cases[] = {
        {{7.5}, 1, 7.5, 56.25, 0.0},
        {{1000, 3000}, 2, 2000, 5000000, std::sqrt(2000000.0)},
        // The variance term is exactly 0 here, not a tiny positive rounding error.
        {{5, 5, 5}, 3, 5, 25, 0.0},
        {{2, 4, 4, 4, 5, 5, 7, 9}, 8, 5, 29, std::sqrt(32.0 / 7.0)},
    };
    for (const MomentsCase& c : cases) {
        CRunningStats stats;
        for (double x : c.samples) {
            stats.Push(x);
        }
        EXPECT_EQ(stats.Count(), c.count);
        EXPECT_DOUBLE_EQ(stats.Mean(), c.mean);
        EXPECT_DOUBLE_EQ(stats.MeanOfSquares(), c.meanOfSquares);
        // The result may round differently from the closed form, so an absolute 1e-9 is allowed,
        // which also works for an expected 0.
        EXPECT_NEAR(stats.StandardDeviation(), c.stdDev, 1e-9);
        EXPECT_EQ(stats.Last(), c.samples.back());
        EXPECT_TRUE(stats.HasValue());
    }
}

TEST(RunningStats, ClearForgetsTheMomentsButKeepsTheHistogram)
{
    CRunningStats stats;
    stats.Push(1000);
    stats.Push(3000);
    stats.Clear();
    EXPECT_EQ(stats.Count(), 0);
    // With no samples these must read exactly 0; a NaN from dividing by the count would fail here.
    EXPECT_EQ(stats.Mean(), 0.0);
    EXPECT_EQ(stats.StandardDeviation(), 0.0);
    EXPECT_EQ(stats.Last(), 0.0);
    EXPECT_FALSE(stats.HasValue());
    EXPECT_EQ(stats.Heights(), (std::vector<double>{1000, 3000}));

    // One sample after a clear leaves the deviation where the clear put it.
    stats.Push(50);
    EXPECT_EQ(stats.Count(), 1);
    EXPECT_EQ(stats.StandardDeviation(), 0.0);
    EXPECT_EQ(stats.Mean(), 50.0);
}

TEST(RunningStats, MedianReadsTheHeightsInArrivalOrderUntilTheHistogramIsFull)
{
    CRunningStats stats;
    EXPECT_EQ(stats.Median(), 0.0);
    for (int x = 20; x >= 1; --x) {
        stats.Push(x);
    }
    // Positions 9 and 10 of 20, 19, ..., 1 hold 11 and 10.
    EXPECT_EQ(stats.Median(), 10.5);
    // Sorted, the heights are 1 to 20 and then 100, so index 10 of 0..20 holds 11.
    stats.Push(100);
    // The 21st sample sorts the heights; the middle marker is then the median 11.
    EXPECT_TRUE(std::is_sorted(stats.Heights().begin(), stats.Heights().end()));
    EXPECT_EQ(stats.Median(), 11.0);
}

// A fixed pseudo-random order of the numbers 1..count.
std::vector<double> Shuffled(int count)
{
    std::vector<double> values;
    for (int i = 1; i <= count; ++i) {
        values.push_back(i);
    }
    uint32_t state = 12345;
    // Swaps each position from the back with one at or before it, so the values stay a
    // permutation; a count of 0 or 1 skips the loop.
    for (int i = count - 1; i > 0; --i) {
        state = state * 1664525U + 1013904223U;
        // The low bits of such a generator repeat after short periods, hence the shift by 8 before
        // the remainder.
        std::swap(values[static_cast<std::size_t>(i)], values[(state >> 8) % static_cast<uint32_t>(i + 1)]);
    }
    return values;
}

TEST(QuantileHistogram, EstimatesEveryFivePercentQuantileOfALongSeries)
{
    CQuantileHistogram histogram;
    const int count = 20000;
    for (double x : Shuffled(count)) {
        histogram.AddSample(x);
    }
    const std::vector<double>& h = histogram.Heights();
    ASSERT_EQ(h.size(), 21U);
    EXPECT_EQ(h.front(), 1.0);
    EXPECT_EQ(h.back(), count);
    for (std::size_t i = 1; i + 1 < h.size(); ++i) {
        const double exact = static_cast<double>(i) * 0.05 * count;
        // Marker i stands for the quantile i * 5 %: marker 10 should be near 10000 and may miss it
        // by 200.
        EXPECT_NEAR(h[i], exact, 0.01 * count) << "marker " << i;
    }
}

TEST(QuantileHistogram, MovesItsMarkersAlongTheParabolaOrTheLine)
{
    // The squares of 1..60 in the order i * 37 mod 61, worked through the marker
    // updates by hand (in double, as here).
    CQuantileHistogram histogram;
    // 61 is prime, so i * 37 mod 61 takes each value from 1 to 60 once, starting 37, 13, 50. The
    // first 21 squares fill the histogram and the other 39 move its markers.
    for (uint32_t i = 1; i <= 60; ++i) {
        const double v = (i * 37) % 61;
        histogram.AddSample(v * v);
    }
    const double expected[] = {1.0,
                               2.844444444444445,
                               35.34444444444444,
                               84.04305555555555,
                               169.0,
                               258.71250000000003,
                               337.56249999999994,
                               445.6953125,
                               591.0,
                               751.7941666666667,
                               955.9488124999999,
                               1127.5173958333335,
                               1369.0,
                               1521.0,
                               1778.5616666666667,
                               2114.8522916666666,
                               2396.6666666666665,
                               2603.6,
                               2860.4133333333334,
                               3262.8966666666665,
                               3600.0};
    ASSERT_EQ(histogram.Heights().size(), 21U);
    for (std::size_t i = 0; i < 21; ++i) {
        EXPECT_DOUBLE_EQ(histogram.Heights()[i], expected[i]) << "marker " << i;
    }
}

TEST(QuantileHistogram, ANewMinimumOrMaximumIsTakenExactly)
{
    CQuantileHistogram histogram;
    for (double x : Shuffled(21)) {
        histogram.AddSample(x);
    }
    EXPECT_EQ(histogram.Heights()[0], 1.0);
    // Lies below the smallest marker, so it must replace that marker outright; 400 does the same
    // at the other end.
    histogram.AddSample(-3.0);
    histogram.AddSample(400.0);
    EXPECT_EQ(histogram.Heights().front(), -3.0);
    EXPECT_EQ(histogram.Heights().back(), 400.0);
    EXPECT_TRUE(std::is_sorted(histogram.Heights().begin(), histogram.Heights().end()));
}

}  // namespace
}  // namespace DALKVURO::trel
