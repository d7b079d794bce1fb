/*
 * Drives a network warner through its two sink interfaces, clock reports and bandwidth decisions
 * by turns, and checks that its listener hears one bad and one normal warning, then that the
 * listener can be removed and both destroys return.
 */
#include "vuro/trel/network_warn.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace DALKVURO::trel;

struct Listener : INetworkWarnSink {
    void OnNetworkWarn(uint32_t warning) override { heard.push_back(warning); }
    std::vector<uint32_t> heard;
};

TEST(ApiNetworkWarn, AHostHearsThatTheNetworkWentBadAndCameBack)
{
    INetworkWarn* warn = CreateNetworkWarn();
    ASSERT_NE(warn, nullptr);
    Listener listener;
    EXPECT_TRUE(warn->AddListener(&listener));
    warn->SetThresholds(62500, 1000, 31250, 1000);

    // The monitors give the time, the evaluator the bandwidth.
    INetworkMonitorSink* clock = warn;
    IBandwidthEvaluatorSink* decisions = warn;
    const uint32_t bandwidths[] = {60000, 60000, 60000, 70000, 50000, 90000};
    uint32_t tick = 10000;
    for (uint32_t bandwidth : bandwidths) {
        // Each report comes before its bandwidth, so that bandwidth goes with the tick just given,
        // 600 ms after the last.
        clock->OnNetworkMonitorReport(tick, 0, nullptr, nullptr);
        decisions->OnAdjustment(0, bandwidth, nullptr, nullptr);
        tick += 600;
    }
    // Bad once 1200 ms passed at 60000; 70000 starts a new watch, 90000 ends it.
    EXPECT_EQ(listener.heard, (std::vector<uint32_t>{WARN_BAD, WARN_NORMAL}));
    EXPECT_TRUE(warn->RemoveListener(&listener));
    DestroyNetworkWarn(warn);
    DestroyNetworkWarn(nullptr);
}

}  // namespace
