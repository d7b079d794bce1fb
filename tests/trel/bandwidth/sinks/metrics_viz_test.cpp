/*
 * Sends link reports and bandwidth adjustments into CMetricsViz and compares the exact lines it
 * logs. A report writes metrics and an adjustment writes the evaluated bandwidth; both add an
 * event only when the state differs from the previous one. Links and groups have separate
 * trackers, each holding the last state and how often it was seen in a row, and both keep counting
 * while output is switched off.
 */
#include "trel/bandwidth/sinks/metrics_viz.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trel/bandwidth/metrics/captured_log.h"

namespace DALKVURO::trel {
namespace {

// Made-up addresses with no object behind them. They serve as identities whose text appears in the
// ids, so nothing may be called or read through them.
INetworkMonitor* const MONITOR_A = reinterpret_cast<INetworkMonitor*>(0xA000);
INetworkMonitor* const MONITOR_B = reinterpret_cast<INetworkMonitor*>(0xB000);
IBandwidthEvaluator* const EVALUATOR = reinterpret_cast<IBandwidthEvaluator*>(0xE000);

// Formats the address with the log's own helper, because the text of a pointer differs between
// platforms.
std::string Link(const void* monitor)
{
    return "qos.linkid_" + testing::CapturedLog::AddressText(monitor);
}

NetworkMonitorReport Measured()
{
    NetworkMonitorReport report{};
    report.rtt = 120;
    report.qdelay = 35;
    // 0.125 is a power of two and exact in a float, so it prints without rounding digits.
    report.lossRate = 0.125F;
    // Rates go in as bytes and come out as bits: 125000 * 8 is the 1000000 expected in the log,
    // and 100000 * 8 the 800000.
    report.sendRate = 125000;
    report.receiveRate = 100000;
    return report;
}

TEST(MetricsViz, AReportWritesTheLinksMetricsThenItsEvent)
{
    auto& log = testing::CapturedLog::Install();
    CMetricsViz viz;
    const NetworkMonitorReport report = Measured();
    viz.OnNetworkMonitorReport(0, BANDWIDTH_DOWN, &report, MONITOR_A);
    const std::string id = Link(MONITOR_A);
    const std::vector<std::string> expected = {
        "[METRICS] - " + id + ".network.rtt 120 -1",
        "[METRICS] - " + id + ".network.qdelay 35 -1",
        "[METRICS] - " + id + ".network.lossrate 0.125 -1",
        "[METRICS] - " + id + ".network.sendrate 1000000 -1",
        "[METRICS] - " + id + ".network.recvrate 800000 -1",
        "[EVENTS] - { \"what\":\"BANDWIDTH_DOWN\", \"tags\":\"" + id +
            ".link_state.BANDWIDTH_DOWN\", \"data\":\"last state = BANDWIDTH_HOLD, cnt = 0\" }",
    };
    // Comparing the whole list also fixes the order and rules out extra lines. The event says cnt
    // = 0 because the tracker starts in HOLD without having counted a report.
    EXPECT_EQ(log.Texts(), expected);
    for (const auto& line : log.lines) {
        EXPECT_EQ(line.first, 0);
    }
}

TEST(MetricsViz, AnEventTellsThePreviousStateAndHowManyReportsItLasted)
{
    auto& log = testing::CapturedLog::Install();
    CMetricsViz viz;
    viz.EnableMetricsOutput(false);
    const NetworkMonitorReport report = Measured();
    // HOLD equals the starting state, so these five reports raise the count to 5 without an event.
    for (int i = 0; i < 5; ++i) {
        viz.OnNetworkMonitorReport(0, BANDWIDTH_HOLD, &report, MONITOR_A);
    }
    EXPECT_TRUE(log.lines.empty());
    // The whole value is compared and named, including the trigger flag, with the names joined by
    // a bar.
    viz.OnNetworkMonitorReport(0, BANDWIDTH_DOWN | DELAY_TRIGGER, &report, MONITOR_A);
    const std::string id = Link(MONITOR_A);
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{"[EVENTS] - { \"what\":\"BANDWIDTH_DOWN|DELAY_TRIGGER\", \"tags\":\"" + id +
                                       ".link_state.BANDWIDTH_DOWN|DELAY_TRIGGER\", \"data\":\"last "
                                       "state = BANDWIDTH_HOLD, cnt = 5\" }"});
}

TEST(MetricsViz, MonitorsShareOneLinkState)
{
    auto& log = testing::CapturedLog::Install();
    CMetricsViz viz;
    viz.EnableMetricsOutput(false);
    const NetworkMonitorReport report = Measured();
    // Six reports give five events. Alternating monitors flip the shared state each time, so a
    // count never gets past 1; with one state per monitor, A would never raise an event.
    for (int i = 0; i < 3; ++i) {
        viz.OnNetworkMonitorReport(0, BANDWIDTH_HOLD, &report, MONITOR_A);
        viz.OnNetworkMonitorReport(0, BANDWIDTH_DOWN, &report, MONITOR_B);
    }
    // Every report but the very first (HOLD, as the tracker starts) changes the state.
    const std::vector<std::string> texts = log.Texts();
    ASSERT_EQ(texts.size(), 5U);
    EXPECT_NE(texts[0].find(Link(MONITOR_B) + ".link_state.BANDWIDTH_DOWN"), std::string::npos);
    EXPECT_NE(texts[1].find(Link(MONITOR_A) + ".link_state.BANDWIDTH_HOLD"), std::string::npos);
    EXPECT_NE(texts[4].find("last state = BANDWIDTH_HOLD, cnt = 1"), std::string::npos);
}

TEST(MetricsViz, StatesAreTrackedWhileEventsAreOff)
{
    auto& log = testing::CapturedLog::Install();
    CMetricsViz viz;
    viz.EnableMetricsOutput(false);
    viz.EnableEventsOutput(false);
    viz.OnAdjustment(BANDWIDTH_UP, 1000, nullptr, EVALUATOR);
    // The first call moves the group from HOLD to UP with count 1 and this one makes it 2, the cnt
    // that the first visible event reports.
    viz.OnAdjustment(BANDWIDTH_UP, 1000, nullptr, EVALUATOR);
    EXPECT_TRUE(log.lines.empty());
    viz.EnableEventsOutput(true);
    viz.OnAdjustment(0x200, 1000, nullptr, EVALUATOR);
    const std::string id = "qos.groupid_" + testing::CapturedLog::AddressText(EVALUATOR);
    // A flag without a name has no text.
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{"[EVENTS] - { \"what\":\"\", \"tags\":\"" + id +
                                       ".group_state.\", \"data\":\"last state = BANDWIDTH_UP, cnt = 2\" }"});
}

TEST(MetricsViz, AnAdjustmentWritesItsEventThenTheBandwidthInBitsPerSecond)
{
    auto& log = testing::CapturedLog::Install();
    CMetricsViz viz;
    // 0x20000000 * 8 is 2^32, the smallest product that no longer fits, so the metric shows 0.
    viz.OnAdjustment(BANDWIDTH_UP, 0x20000000, nullptr, EVALUATOR);
    const std::vector<std::string> texts = log.Texts();
    // Here the event comes first and the metric second, the reverse of a link report.
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_EQ(texts[0].rfind("[EVENTS] - { \"what\":\"BANDWIDTH_UP\"", 0), 0U);
    // The product is taken in 32 bits and wraps.
    EXPECT_EQ(texts[1],
              "[METRICS] - qos.groupid_" + testing::CapturedLog::AddressText(EVALUATOR) + ".internal.evalbw 0 -1");
}

TEST(MetricsViz, WithLevelZeroDeclinedOnlyTheCountersMove)
{
    auto& log = testing::CapturedLog::Install();
    // The log now refuses level 0, the level these metrics and events are written at.
    log.lowestLevel = 1;
    CMetricsViz viz;
    const NetworkMonitorReport report = Measured();
    viz.OnNetworkMonitorReport(0, BANDWIDTH_DOWN, &report, MONITOR_A);
    viz.OnNetworkMonitorReport(0, BANDWIDTH_DOWN, &report, MONITOR_A);
    viz.OnAdjustment(BANDWIDTH_DOWN, 1000, nullptr, EVALUATOR);
    EXPECT_TRUE(log.lines.empty());
    // The first DOWN replaces the initial HOLD and the second repeats it, hence 2. The adjustment
    // counts only in the group's tracker.
    EXPECT_EQ(viz.Link().state, static_cast<uint32_t>(BANDWIDTH_DOWN));
    EXPECT_EQ(viz.Link().count, 2U);
    EXPECT_EQ(viz.Group().count, 1U);
}

}  // namespace
}  // namespace DALKVURO::trel
