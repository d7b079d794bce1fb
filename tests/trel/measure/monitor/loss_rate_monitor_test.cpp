#include "trel/measure/monitor/loss_rate_monitor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/log.h"

namespace DALKVURO::trel {
namespace {

// Runs the monitor from a given score by first feeding what reaches it.
CLossRateMonitor FromScore(int32_t score)
{
    CLossRateMonitor monitor;
    for (int32_t i = 0; i < score; ++i) {
        monitor.Update(0.0F);
    }
    for (int32_t i = 0; i > score; --i) {
        monitor.Update(0.2F);
    }
    return monitor;
}

TEST(LossRateMonitor, ScoresRunsOfCleanAndLossyFeedbacks)
{
    const struct {
        int32_t startScore;
        std::vector<float> samples;
        int32_t score;
    } rows[] = {
        {0, {0.3F}, -1},
        {0, {0.1F}, 1},  // the threshold itself is clean
        {0, std::vector<float>(12, 0.2F), -12},
        {0, std::vector<float>(6, 0.2F), -6},
        {0, std::vector<float>(5, 0.0F), 5},
        {3, {0.2F}, 0},  // a first lossy sample after a clean run only clears it
        {3, {0.2F, 0.2F}, -1},
        {-7, {0.04F}, 0},   // below half the threshold: the lossy run ends
        {-7, {0.06F}, -6},  // at or above it: the run shrinks by one
        {-7, {0.05F}, -6},
    };
    for (const auto& row : rows) {
        CLossRateMonitor monitor = FromScore(row.startScore);
        ASSERT_EQ(monitor.Score(), row.startScore);
        for (const float sample : row.samples) {
            monitor.Update(sample);
        }
        EXPECT_EQ(monitor.Score(), row.score) << "from " << row.startScore << ", " << row.samples.size() << " samples";
    }
}

TEST(LossRateMonitor, SmoothsFromTheFirstSample)
{
    CLossRateMonitor monitor;
    monitor.Update(0.3F);
    EXPECT_FLOAT_EQ(monitor.FilteredLossRate(), 0.3F);
    EXPECT_FLOAT_EQ(monitor.LatestLossRate(), 0.3F);

    CLossRateMonitor other;
    other.Update(0.0F);
    other.Update(1.0F);
    EXPECT_FLOAT_EQ(other.FilteredLossRate(), 0.2F);
}

TEST(LossRateMonitor, RunsDeclareCongestionReliefAndARisingLoss)
{
    CLossRateMonitor monitor;
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(monitor.IsLossRising());
        monitor.Update(0.2F);
    }
    monitor.Update(0.2F);  // -6: half the congest count
    EXPECT_TRUE(monitor.IsLossRising());
    EXPECT_FALSE(monitor.IsLossyRun());
    for (int i = 0; i < 6; ++i) {
        monitor.Update(0.2F);
    }
    EXPECT_TRUE(monitor.IsLossyRun());

    CLossRateMonitor clean = FromScore(4);
    EXPECT_FALSE(clean.IsCleanRun());
    clean.Update(0.1F);
    EXPECT_TRUE(clean.IsCleanRun());  // five in a row, the latest at the threshold
    clean.SetLossRateThreshold(0.05F);
    EXPECT_FALSE(clean.IsCleanRun());  // the latest ratio is above the new threshold
}

std::vector<std::string> g_lines;

TEST(LossRateMonitor, LogsTheSampleAgainstTheThresholdAndThePreviousRatio)
{
    g_lines.clear();
    SetHostIsLogging([](int32_t) { return true; });
    SetHostTrace([](int32_t level, const char* text) {
        EXPECT_EQ(level, 0);
        g_lines.emplace_back(text);
    });
    CLossRateMonitor monitor;
    monitor.SetTag("path7");
    monitor.Update(0.25F);
    monitor.Update(0.1F);
    ASSERT_EQ(g_lines.size(), 4U);
    EXPECT_EQ(g_lines[0].rfind("path7 [trel] CLossRateMonitor::Update, larger than threshold, lossRate = 0.25, "
                               "m_lossRateThreshold = 0.1 this=0x",
                               0),
              0U)
        << g_lines[0];
    EXPECT_NE(g_lines[1].find("CLossRateMonitor::Update, m_latestLossRate=0, lossRate=0.25, m_score=-1 this="),
              std::string::npos)
        << g_lines[1];
    EXPECT_NE(g_lines[2].find("CLossRateMonitor::Update, less than threshold, lossRate = 0.1, "), std::string::npos);
    EXPECT_NE(g_lines[3].find("m_latestLossRate=0.25, lossRate=0.1, m_score=0 this="), std::string::npos);
}

}  // namespace
}  // namespace DALKVURO::trel
