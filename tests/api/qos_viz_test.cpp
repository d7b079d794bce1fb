#include "vuro/trel/qos_viz.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vuro/log.h"

namespace {

using namespace DALKVURO::trel;

std::vector<std::string> g_lines;

TEST(ApiQoSViz, WritesMetricLinesAtLevelZeroUntilSwitchedOff)
{
    g_lines.clear();
    vuro_log_set_is_logging_func([](int32_t level) { return level == VURO_LOG_LEVEL_VERBOSE; });
    vuro_log_set_trace_func([](int32_t, const char* text) { g_lines.emplace_back(text); });
    IQoSViz* viz = CreateQoSViz();
    ASSERT_NE(viz, nullptr);
    IBandwidthEvaluatorSink* decisions = viz;
    decisions->SetTag("ignored");
    decisions->OnAdjustment(0, 125000, nullptr, nullptr);
    ASSERT_EQ(g_lines.size(), 1U);
    EXPECT_NE(g_lines[0].find(".internal.evalbw 1000000 -1"), std::string::npos);
    EXPECT_EQ(g_lines[0].find("ignored"), std::string::npos);

    viz->EnableMetricsOutput(false);
    viz->EnableEventsOutput(false);
    NetworkMonitorReport report{};
    INetworkMonitorSink* links = viz;
    links->OnNetworkMonitorReport(0, BANDWIDTH_DOWN, &report, nullptr);
    decisions->OnAdjustment(BANDWIDTH_DOWN, 125000, nullptr, nullptr);
    EXPECT_EQ(g_lines.size(), 1U);
    DestroyQoSViz(viz);
    DestroyQoSViz(nullptr);
}

}  // namespace
