// The sender's chain through the public interface over a simulated bottleneck:
// monitors, evaluator and the host's callback in a loop with the path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/bottleneck_link.h"
#include "vuro/log.h"
#include "vuro/trel/bandwidth_evaluator.hpp"
#include "vuro/trel/network_monitor.hpp"
#include "vuro/trel/network_warn.hpp"
#include "vuro/trel/qos_viz.hpp"
#include "vuro/trel_bridge.h"

namespace {

using vuro_test::BottleneckLink;
using namespace DALKVURO::trel;

constexpr uint32_t FEEDBACK_INTERVAL_MS = 250;

struct Decision {
    uint32_t now;
    uint32_t state;
    uint32_t bandwidth;
    uint32_t qdelay;
};

// A host with one controller and a monitor per path; it sends at the target
// bandwidth, split evenly over the paths, and reports that as its input rate.
class BridgeHost {
public:
    BridgeHost(std::vector<BottleneckLink> links, uint32_t bandwidthBits, uint32_t minBits, uint32_t maxBits)
        : m_links(std::move(links))
    {
        m_controller = vuro_trel_bandwidth_controller_new(&BridgeHost::OnAdjustment, this);
        vuro_trel_bandwidth_controller_set_config(m_controller, bandwidthBits, minBits, maxBits);
        m_bandwidth = bandwidthBits / 8;
        vuro_trel_bandwidth_controller_update_input_rate(m_controller, bandwidthBits);
        for (std::size_t i = 0; i < m_links.size(); ++i) {
            m_monitors.push_back(vuro_trel_network_monitor_new(m_controller));
        }
    }
    ~BridgeHost()
    {
        for (VuroTrelNetworkMonitor* monitor : m_monitors) {
            vuro_trel_network_monitor_destroy(monitor);
        }
        vuro_trel_bandwidth_controller_destroy(m_controller);
    }

    void Run(uint32_t ms)
    {
        for (const uint32_t end = m_now + ms; m_now < end; m_now += FEEDBACK_INTERVAL_MS) {
            const uint32_t share = m_bandwidth / static_cast<uint32_t>(m_links.size());
            for (std::size_t i = 0; i < m_links.size(); ++i) {
                const NetworkMonitorFeedback feedback = m_links[i].Carry(share, FEEDBACK_INTERVAL_MS);
                m_callbacksInThisCall = 0;
                vuro_trel_network_monitor_notify_feedback(m_monitors[i], m_now, &feedback);
                EXPECT_LE(m_callbacksInThisCall, 1);
            }
            vuro_trel_bandwidth_controller_update_input_rate(m_controller, m_bandwidth * 8);
        }
    }

    BottleneckLink& Link(std::size_t i) { return m_links[i]; }
    uint32_t Bandwidth() const { return m_bandwidth; }
    const std::vector<Decision>& Decisions() const { return m_decisions; }
    uint32_t Peak() const
    {
        uint32_t peak = 0;
        for (const Decision& d : m_decisions) {
            peak = std::max(peak, d.bandwidth);
        }
        return peak;
    }
    bool Saw(uint32_t flag) const
    {
        return std::any_of(m_decisions.begin(), m_decisions.end(),
                           [flag](const Decision& d) { return (d.state & flag) != 0; });
    }
    VuroTrelBandwidthController* Controller() { return m_controller; }

private:
    static void OnAdjustment(uint32_t state, uint32_t bandwidth, const uint32_t metrics[8], void* userData)
    {
        auto* host = static_cast<BridgeHost*>(userData);
        host->m_bandwidth = bandwidth;
        host->m_decisions.push_back(Decision{host->m_now, state, bandwidth, metrics[3]});
        ++host->m_callbacksInThisCall;
    }

    std::vector<BottleneckLink> m_links;
    VuroTrelBandwidthController* m_controller = nullptr;
    std::vector<VuroTrelNetworkMonitor*> m_monitors;
    uint32_t m_bandwidth = 0;  // bytes per second
    uint32_t m_now = 1000;
    int m_callbacksInThisCall = 0;
    std::vector<Decision> m_decisions;
};

TEST(SenderClosedLoop, ClimbsTowardTheCapacityAndFallsWhenTheQueueGrows)
{
    constexpr uint32_t capacity = 250000;  // 2 Mbit/s
    BridgeHost host({BottleneckLink(capacity, 40)}, 800000, 600000, 8000000);
    host.Run(60000);
    ASSERT_FALSE(host.Decisions().empty());
    EXPECT_GT(host.Peak(), capacity) << "the bandwidth climbs until it passes the bottleneck";

    // The first decrease comes with a grown queue and takes the bandwidth below the capacity.
    const auto& decisions = host.Decisions();
    const auto down = std::find_if(decisions.begin(), decisions.end(),
                                   [](const Decision& d) { return (d.state & BANDWIDTH_DOWN) != 0; });
    ASSERT_NE(down, decisions.end());
    EXPECT_GE(down->qdelay, 100U);
    EXPECT_LT(down->bandwidth, capacity);
    EXPECT_LT(host.Link(0).QueueDelayMs(), 100.0) << "the queue drained after the decrease";
    EXPECT_GT(host.Bandwidth(), capacity / 2);
}

TEST(SenderClosedLoop, ALossyLinkIsRolledBackAndHeld)
{
    constexpr uint32_t capacity = 1000000;  // 8 Mbit/s, far above the rate: the loss is the link's own
    BridgeHost host({BottleneckLink(capacity, 40, 0.15)}, 1600000, 600000, 8000000);
    host.Run(120000);
    ASSERT_TRUE(host.Saw(BANDWIDTH_DOWN));
    ASSERT_TRUE(host.Saw(BANDWIDTH_ROLLBACK));
    const auto& decisions = host.Decisions();
    const auto rollback = std::find_if(decisions.begin(), decisions.end(),
                                       [](const Decision& d) { return d.state == BANDWIDTH_ROLLBACK; });
    EXPECT_EQ(rollback->bandwidth, 200000U) << "back to the bandwidth before the first decrease";
    EXPECT_EQ(host.Bandwidth(), 200000U) << "and held there while the loss stays";
}

TEST(SenderClosedLoop, SeveralMonitorsAdjustOnceEveryOneHasReported)
{
    BridgeHost host({BottleneckLink(150000, 40), BottleneckLink(150000, 60)}, 800000, 600000, 8000000);
    host.Run(40000);
    ASSERT_FALSE(host.Decisions().empty());
    // One decision per round of feedback: each comes with the second path's report.
    EXPECT_EQ(host.Decisions().size(), 40000U / FEEDBACK_INTERVAL_MS);
    EXPECT_GT(host.Peak(), 200000U);
}

// The C++ interfaces directly: a TCP evaluator and monitor, with a warning and a
// visualiser attached to both.
struct Listener : INetworkWarnSink {
    void OnNetworkWarn(uint32_t warning) override { warnings.push_back(warning); }
    std::vector<uint32_t> warnings;
};

struct Recorder : IBandwidthEvaluatorSink {
    void OnAdjustment(uint32_t state, uint32_t bandwidth, const CompositiveMetrics* metrics,
                      IBandwidthEvaluator*) override
    {
        decisions.push_back(Decision{0, state, bandwidth, metrics->qdelay});
    }
    std::vector<Decision> decisions;
};

std::vector<std::string> g_lines;

TEST(SenderClosedLoop, TcpWithWarningAndVisualiser)
{
    g_lines.clear();
    vuro_log_set_is_logging_func([](int32_t level) { return level == VURO_LOG_LEVEL_VERBOSE; });
    vuro_log_set_trace_func([](int32_t, const char* text) { g_lines.emplace_back(text); });

    IBandwidthEvaluator* evaluator =
        CreateBandwidthEvaluator(CONNECTION_TYPE_TCP, 100000, ADJUSTMENT_POLICY_DELAY_BASED);
    INetworkMonitor* monitor = CreateNetworkMonitor(CONNECTION_TYPE_TCP, ADJUSTMENT_POLICY_DELAY_BASED);
    INetworkWarn* warn = CreateNetworkWarn();
    IQoSViz* viz = CreateQoSViz();
    Listener listener;
    Recorder recorder;
    warn->AddListener(&listener);
    constexpr uint32_t yellow = 60000;  // bytes per second
    warn->SetThresholds(yellow, 6000, 15360, 6000);
    ASSERT_TRUE(evaluator->AttachMonitor(monitor));
    for (IBandwidthEvaluatorSink* sink :
         {static_cast<IBandwidthEvaluatorSink*>(warn), static_cast<IBandwidthEvaluatorSink*>(viz),
          static_cast<IBandwidthEvaluatorSink*>(&recorder)}) {
        evaluator->RegisterSink(sink);
    }
    monitor->AddSink(warn);
    monitor->AddSink(viz);

    BottleneckLink link(200000, 40, 0.0, 30000);  // a deep buffer: the delay keeps rising
    uint32_t bandwidth = 100000;
    uint32_t now = 1000;
    const auto run = [&](uint32_t ms) {
        for (const uint32_t end = now + ms; now < end; now += FEEDBACK_INTERVAL_MS) {
            const NetworkMonitorFeedback feedback = link.Carry(bandwidth, FEEDBACK_INTERVAL_MS);
            monitor->NotifyFeedback(now, &feedback);
            if (!recorder.decisions.empty()) {
                bandwidth = recorder.decisions.back().bandwidth;
            }
            evaluator->UpdateInputRate(bandwidth);
        }
    };
    run(30000);
    uint32_t peak = 0;
    bool decreased = false;
    for (const Decision& d : recorder.decisions) {
        peak = std::max(peak, d.bandwidth);
        decreased = decreased || (d.state & BANDWIDTH_DOWN) != 0;
    }
    EXPECT_GT(peak, 200000U);
    EXPECT_TRUE(decreased);
    EXPECT_TRUE(listener.warnings.empty());

    // The path narrows: the bandwidth follows it down and the warning goes off.
    link.SetCapacity(20000);
    run(60000);
    EXPECT_LT(bandwidth, yellow);
    ASSERT_FALSE(listener.warnings.empty());
    EXPECT_EQ(listener.warnings.front(), static_cast<uint32_t>(WARN_BAD));
    const auto count = [](const char* part) {
        return std::count_if(g_lines.begin(), g_lines.end(),
                             [part](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    EXPECT_GT(count("[METRICS] - "), 0);
    EXPECT_GT(count("[EVENTS] - "), 0);

    monitor->RemoveSink(viz);
    monitor->RemoveSink(warn);
    evaluator->DetachMonitor(monitor);
    evaluator->UnregisterSink(viz);
    evaluator->UnregisterSink(warn);
    evaluator->UnregisterSink(&recorder);
    DestroyQoSViz(viz);
    DestroyNetworkWarn(warn);
    DestroyNetworkMonitor(monitor);
    DestroyBandwidthEvaluator(evaluator);
}

}  // namespace
