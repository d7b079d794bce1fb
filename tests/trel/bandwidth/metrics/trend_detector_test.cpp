/*
 * Checks when CTrendDetector calls a series rising, and that it logs a complaint when it has just
 * one sample. Reset gives the starting value, AddSample extends the series and getTrend judges it.
 */
#include "trel/bandwidth/metrics/trend_detector.h"

#include <gtest/gtest.h>

#include <vector>

#include "trel/bandwidth/metrics/captured_log.h"

namespace DALKVURO::trel {
namespace {

struct TrendCase {
    // Handed to Reset and counted as the point the first sample moves from: in the third row the
    // step from 0 to 3 is part of the 6.8 moved.
    double first;
    std::vector<double> samples;
    uint32_t trend;
};

TEST(TrendDetector, RisesWhenMostMovementIsNetGainAndMostStepsRise)
{
    const TrendCase cases[] = {
        {1, {1, 2, 3, 4}, CTrendDetector::TREND_RISING},
        {4, {4, 3, 2, 1}, CTrendDetector::TREND_NOT_RISING},
        // Net gain 3.2 of 6.8 moved (0.47) is enough when every step rose.
        {0, {3, 4, 5, 3.2}, CTrendDetector::TREND_RISING},
        // Net gain 0.5 of 2.5 moved is too little.
        {0, {1, 0, 1, 0.5}, CTrendDetector::TREND_NOT_RISING},
        // No sample at all: the share is 0 / 0 and nothing holds.
        {7, {}, CTrendDetector::TREND_NOT_RISING},
        {7, {7}, CTrendDetector::TREND_TOO_FEW_SAMPLES},
    };
    for (const TrendCase& c : cases) {
        CTrendDetector detector;
        detector.Reset(c.first);
        for (double x : c.samples) {
            detector.AddSample(x);
        }
        EXPECT_EQ(detector.getTrend(), c.trend) << "samples " << c.samples.size();
    }
}

TEST(TrendDetector, SaysWhenOneSampleIsTooFew)
{
    auto& log = testing::CapturedLog::Install();
    CTrendDetector detector;
    detector.SetTag("call-7");
    detector.Reset(5);
    // No sample is a different case from one sample: it answers not rising and logs nothing.
    EXPECT_EQ(detector.getTrend(), CTrendDetector::TREND_NOT_RISING);
    EXPECT_TRUE(log.lines.empty());

    detector.AddSample(5);
    EXPECT_EQ(detector.getTrend(), CTrendDetector::TREND_TOO_FEW_SAMPLES);
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_EQ(log.lines[0].first, 2);
    // Searching backwards from position 0 can match only there, so this is a prefix test; the
    // address after this= changes from run to run.
    EXPECT_EQ(log.lines[0].second.rfind("call-7 [trel] CTrendDetector::getTrend: no enough samples to get the trend, "
                                        "m_sampleCount = 1 this=",
                                        0),
              0U);
}

}  // namespace
}  // namespace DALKVURO::trel
