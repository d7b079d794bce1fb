#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "vuro/log.h"
#include "vuro/trel_bridge.h"

extern "C" int vuro_c99_sender_bridge_round(void);

namespace {

std::vector<std::pair<int32_t, std::string>> g_lines;

void CaptureLog()
{
    g_lines.clear();
    vuro_log_set_is_logging_func([](int32_t level) { return level >= VURO_LOG_LEVEL_DEBUG; });
    vuro_log_set_trace_func([](int32_t level, const char* text) { g_lines.emplace_back(level, text); });
}

bool Logged(int32_t level, const std::string& text)
{
    for (const auto& line : g_lines) {
        if (line.first == level && line.second == text) {
            return true;
        }
    }
    return false;
}

struct Calls {
    std::vector<uint32_t> bandwidths;
    std::vector<std::vector<uint32_t>> metrics;
};

void Record(uint32_t, uint32_t bandwidth, const uint32_t metrics[8], void* userData)
{
    auto* calls = static_cast<Calls*>(userData);
    calls->bandwidths.push_back(bandwidth);
    calls->metrics.emplace_back(metrics, metrics + 8);
}

NetworkMonitorFeedback Feedback(uint32_t receiveRate)
{
    NetworkMonitorFeedback feedback{};
    feedback.receiveRate = receiveRate;
    feedback.qdelay = 123;
    feedback.lossRate = 0.25F;
    feedback.sendRate = receiveRate + 1;
    feedback.pktRate = 90;
    feedback.rtt = 999;
    return feedback;
}

TEST(ApiSenderBridge, BitsPerSecondBecomeBytesAndTheCallbackGetsBytes)
{
    CaptureLog();
    Calls calls;
    VuroTrelBandwidthController* controller = vuro_trel_bandwidth_controller_new(&Record, &calls);
    vuro_trel_bandwidth_controller_set_config(controller, 1000000, 100000, 2000000);
    vuro_trel_bandwidth_controller_update_input_rate(controller, 4000);
    VuroTrelNetworkMonitor* monitor = vuro_trel_network_monitor_new(controller);
    const NetworkMonitorFeedback feedback = Feedback(100000);
    vuro_trel_network_monitor_notify_feedback(monitor, 5000, &feedback);
    EXPECT_TRUE(Logged(VURO_LOG_LEVEL_DEBUG,
                       "[vuro_trel_rtcp_handler_notify_feedback] - now=5000, receiveRate=100000, "
                       "qdelay=123, sendRate=100001, pktRate=90, rtt=999"));
    ASSERT_EQ(calls.bandwidths.size(), 1U);
    EXPECT_EQ(calls.bandwidths[0], 125000U);
    float loss = 0.0F;
    std::memcpy(&loss, &calls.metrics[0][6], sizeof(loss));
    const std::vector<uint32_t> firstWords = {500, 0, 100000, 12, 99, 100001};
    EXPECT_EQ(std::vector<uint32_t>(calls.metrics[0].begin(), calls.metrics[0].begin() + 6), firstWords);
    EXPECT_FLOAT_EQ(loss, 0.25F);
    EXPECT_EQ(calls.metrics[0][7], 0U);

    vuro_trel_bandwidth_controller_set_config(controller, 7, 7, 7);  // all below 8: every value kept
    vuro_trel_network_monitor_notify_feedback(monitor, 5250, &feedback);
    EXPECT_EQ(calls.bandwidths.back(), 125000U);
    vuro_trel_network_monitor_destroy(monitor);
    vuro_trel_bandwidth_controller_destroy(controller);
}

TEST(ApiSenderBridge, RejectedOptionsAreLoggedAndAnsweredZero)
{
    CaptureLog();
    VuroTrelBandwidthController* controller = vuro_trel_bandwidth_controller_new(nullptr, nullptr);
    VuroTrelNetworkMonitor* monitor = vuro_trel_network_monitor_new(controller);
    const float half = 0.5F;
    const float tooLarge = 1.5F;
    const int32_t lowerBound = 150;
    const int32_t zero = 0;
    const auto badCc = static_cast<VURO_CC_OPTION>(10);

    EXPECT_EQ(vuro_trel_bandwidth_controller_set_options(controller, VURO_CC_OPTION_LEVEL_WEIGHT, &half, 4), 1);
    EXPECT_EQ(vuro_trel_bandwidth_controller_set_options(controller, badCc, &half, 4), 0);
    EXPECT_TRUE(Logged(VURO_LOG_LEVEL_ERROR, "[vuroToTrel], VURO_CC_OPTION invalid."));
    EXPECT_EQ(vuro_trel_bandwidth_controller_set_options(controller, VURO_CC_OPTION_LEVEL_WEIGHT, &tooLarge, 4), 0);
    EXPECT_TRUE(Logged(VURO_LOG_LEVEL_ERROR, "[vuro_trel_bandwidth_controller_set_options] - SetOption return:-2"));
    EXPECT_EQ(vuro_trel_bandwidth_controller_set_options(controller, VURO_CC_OPTION_LEVEL_WEIGHT, &half, 2), 0);
    EXPECT_TRUE(Logged(VURO_LOG_LEVEL_ERROR, "[vuro_trel_bandwidth_controller_set_options] - SetOption return:-1"));
    EXPECT_EQ(vuro_trel_bandwidth_controller_set_options(nullptr, VURO_CC_OPTION_LEVEL_WEIGHT, &half, 4), 0);
    const std::string nullController =
        "[vuro_trel_bandwidth_controller_set_options] - VuroTrelBandwidthController  "
        "or m_bandwidthEvaluator is NULL.";
    EXPECT_TRUE(Logged(VURO_LOG_LEVEL_ERROR, nullController));
    g_lines.clear();
    vuro_trel_bandwidth_controller_set_max_udp_adjust_interval(nullptr, 100);
    EXPECT_TRUE(Logged(VURO_LOG_LEVEL_ERROR, nullController));

    EXPECT_EQ(
        vuro_trel_network_monitor_set_options(monitor, VURO_NETWORK_MONITOR_OPTION_QDELAY_LOWER_BOUND, &lowerBound, 4),
        1);
    EXPECT_EQ(vuro_trel_network_monitor_set_options(monitor, VURO_NETWORK_MONITOR_OPTION_QDELAY_LOWER_BOUND, &zero, 4),
              0);
    EXPECT_TRUE(Logged(VURO_LOG_LEVEL_ERROR, "[vuro_trel_network_monitor_set_options] - SetOption return:-2"));
    // Past the options' range, as a host's number meets the library at run time: as a
    // constant the compiler would reject the conversion.
    int pastTheOptions = 8;
    EXPECT_EQ(vuro_trel_network_monitor_set_options(monitor, static_cast<VURO_NETWORK_MONITOR_OPTION>(pastTheOptions),
                                                    &lowerBound, 4),
              0);
    EXPECT_TRUE(Logged(VURO_LOG_LEVEL_ERROR, "[vuroToTrel], VURO_NETWORK_MONITOR_OPTION invalid."));
    EXPECT_EQ(vuro_trel_network_monitor_set_options(nullptr, VURO_NETWORK_MONITOR_OPTION_MIN_RTT, &lowerBound, 4), 0);
    EXPECT_TRUE(
        Logged(VURO_LOG_LEVEL_ERROR,
               "[vuro_trel_network_monitor_set_options] - VuroTrelNetworkMonitor or m_networkMonitor is NULL."));

    // Without a callback the decisions are made and not reported.
    const NetworkMonitorFeedback feedback = Feedback(100000);
    vuro_trel_network_monitor_notify_feedback(monitor, 1000, &feedback);
    vuro_trel_network_monitor_destroy(monitor);
    vuro_trel_bandwidth_controller_destroy(controller);
}

TEST(ApiSenderBridge, TwoMonitorsWaitForEachOther)
{
    Calls calls;
    VuroTrelBandwidthController* controller = vuro_trel_bandwidth_controller_new(&Record, &calls);
    VuroTrelNetworkMonitor* first = vuro_trel_network_monitor_new(controller);
    VuroTrelNetworkMonitor* second = vuro_trel_network_monitor_new(controller);
    const NetworkMonitorFeedback feedback = Feedback(100000);
    vuro_trel_network_monitor_notify_feedback(first, 1000, &feedback);
    EXPECT_TRUE(calls.bandwidths.empty());
    vuro_trel_network_monitor_notify_feedback(second, 1010, &feedback);
    ASSERT_EQ(calls.bandwidths.size(), 1U);
    EXPECT_EQ(calls.metrics[0][2], 200000U);                            // both receive rates
    vuro_trel_network_monitor_notify_feedback(first, 1610, &feedback);  // the interval passed
    EXPECT_EQ(calls.bandwidths.size(), 2U);
    vuro_trel_network_monitor_destroy(second);
    vuro_trel_network_monitor_destroy(first);
    vuro_trel_bandwidth_controller_destroy(controller);
}

// A monitor's old report leaves the merge 8 s after it came, but the evaluator still
// waits for that monitor, however long it is silent: it adjusts only every 600 ms.
TEST(ApiSenderBridge, ASilentMonitorStillHoldsTheAdjustmentsToTheInterval)
{
    Calls calls;
    VuroTrelBandwidthController* controller = vuro_trel_bandwidth_controller_new(&Record, &calls);
    VuroTrelNetworkMonitor* talking = vuro_trel_network_monitor_new(controller);
    VuroTrelNetworkMonitor* silent = vuro_trel_network_monitor_new(controller);
    NetworkMonitorFeedback feedback = Feedback(100000);
    feedback.lossRate = 0.0F;
    NetworkMonitorFeedback last = Feedback(30000);
    last.lossRate = 0.0F;
    vuro_trel_network_monitor_notify_feedback(talking, 1000, &feedback);
    vuro_trel_network_monitor_notify_feedback(silent, 1000, &last);
    ASSERT_EQ(calls.metrics.size(), 1U);

    std::vector<uint32_t> adjustedAt;
    for (uint32_t now = 1100; now <= 30000; now += 100) {
        const size_t before = calls.metrics.size();
        vuro_trel_network_monitor_notify_feedback(talking, now, &feedback);
        if (calls.metrics.size() != before) {
            adjustedAt.push_back(now);
            // The silent monitor's receive rate is summed in for 8 s, then left out.
            EXPECT_EQ(calls.metrics.back()[2], now < 9000 ? 130000U : 100000U) << now;
        }
    }
    std::vector<uint32_t> everyInterval;
    for (uint32_t now = 1600; now <= 30000; now += 600) {
        everyInterval.push_back(now);
    }
    EXPECT_EQ(adjustedAt, everyInterval);

    vuro_trel_network_monitor_destroy(silent);
    const size_t before = calls.metrics.size();
    vuro_trel_network_monitor_notify_feedback(talking, 30100, &feedback);
    EXPECT_EQ(calls.metrics.size(), before + 1);  // alone, every report adjusts
    vuro_trel_network_monitor_destroy(talking);
    vuro_trel_bandwidth_controller_destroy(controller);
}

TEST(ApiSenderBridge, UsableFromC)
{
    EXPECT_EQ(vuro_c99_sender_bridge_round(), 1);
}

}  // namespace
