// One feedback through the sender's bridge: the monitor's decision, the
// evaluator's adjustment and the host's callback, with logging declined. The
// monitor alone, without the evaluator, runs beside it for the ratio.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "allocation_count.h"
#include "frame/log.h"
#include "vuro/trel/network_monitor.hpp"
#include "vuro/trel_bridge.h"

namespace {

constexpr uint32_t FEEDBACK_INTERVAL_MS = 250;
// At 250 ms apart these cover 500 s of simulated time, and 2000 exceeds the 1155 feedbacks after
// which SteadyFeedback repeats, so its whole cycle has passed before timing starts.
constexpr int WARM_UP_FEEDBACKS = 2000;

// The periods 7, 5, 11 and 3 share no factor, so the combination repeats only after 1155
// feedbacks. For i = 11: receiveRate 154000, qdelay 210 (21 ms), lossRate 0.02 and rtt 420 (42
// ms).
NetworkMonitorFeedback SteadyFeedback(uint32_t i)
{
    NetworkMonitorFeedback feedback{};
    feedback.receiveRate = 150000 + (i % 7) * 1000;
    feedback.qdelay = 200 + (i % 5) * 10;  // 0.1 ms
    feedback.lossRate = (i % 11) == 0 ? 0.02F : 0.0F;
    feedback.sendRate = 152000;
    feedback.pktRate = 125;
    feedback.rtt = 400 + (i % 3) * 10;  // 0.1 ms
    return feedback;
}

// userData must point to a uint32_t that outlives the controller; each call overwrites the last
// figure.
void CountCallback(uint32_t, uint32_t bandwidth, const uint32_t*, void* userData)
{
    *static_cast<uint32_t*>(userData) = bandwidth;
}

// Called by both benchmarks, so neither depends on the other having run first under a filter.
void DeclineLogging()
{
    DALKVURO::SetHostIsLogging([](int32_t) { return false; });
    DALKVURO::SetHostTrace([](int32_t, const char*) {});
}

void BM_NotifyFeedbackWithAdjustment(benchmark::State& state)
{
    DeclineLogging();
    uint32_t bandwidth = 0;
    VuroTrelBandwidthController* controller = vuro_trel_bandwidth_controller_new(&CountCallback, &bandwidth);
    vuro_trel_bandwidth_controller_update_input_rate(controller, 4000000);
    VuroTrelNetworkMonitor* monitor = vuro_trel_network_monitor_new(controller);
    uint32_t now = 1000;
    uint32_t i = 0;
    // i and now outlive this loop, so the timed loop carries on the same sequence and clock
    // without a jump.
    for (; i < WARM_UP_FEEDBACKS; ++i, now += FEEDBACK_INTERVAL_MS) {
        const NetworkMonitorFeedback feedback = SteadyFeedback(i);
        vuro_trel_network_monitor_notify_feedback(monitor, now, &feedback);
    }
    // Read after construction and warm-up, which keeps their allocations out of the figure.
    const long allocationsBefore = vuro_bench::AllocationCount();
    for (auto _ : state) {
        // Building the feedback is timed here and in the monitor-only loop alike.
        const NetworkMonitorFeedback feedback = SteadyFeedback(i++);
        vuro_trel_network_monitor_notify_feedback(monitor, now, &feedback);
        now += FEEDBACK_INTERVAL_MS;
        benchmark::DoNotOptimize(bandwidth);
    }
    // kAvgIterations divides by the iteration count: 500 allocations in 1000 iterations show as
    // 0.5.
    state.counters["allocs_per_call"] = benchmark::Counter(
        static_cast<double>(vuro_bench::AllocationCount() - allocationsBefore), benchmark::Counter::kAvgIterations);
    // The monitor was created with the controller's pointer, so it goes first.
    vuro_trel_network_monitor_destroy(monitor);
    vuro_trel_bandwidth_controller_destroy(controller);
}
BENCHMARK(BM_NotifyFeedbackWithAdjustment);

// Uses the same feedbacks, start tick and warm-up as the bridge benchmark, so that the two times
// can be compared.
void BM_NotifyFeedbackMonitorOnly(benchmark::State& state)
{
    DeclineLogging();
    DALKVURO::trel::INetworkMonitor* monitor = DALKVURO::trel::CreateNetworkMonitor(
        DALKVURO::trel::CONNECTION_TYPE_UDP, DALKVURO::trel::ADJUSTMENT_POLICY_DELAY_BASED);
    uint32_t now = 1000;
    uint32_t i = 0;
    for (; i < WARM_UP_FEEDBACKS; ++i, now += FEEDBACK_INTERVAL_MS) {
        const NetworkMonitorFeedback feedback = SteadyFeedback(i);
        monitor->NotifyFeedback(now, &feedback);
    }
    const long allocationsBefore = vuro_bench::AllocationCount();
    for (auto _ : state) {
        const NetworkMonitorFeedback feedback = SteadyFeedback(i++);
        monitor->NotifyFeedback(now, &feedback);
        now += FEEDBACK_INTERVAL_MS;
    }
    state.counters["allocs_per_call"] = benchmark::Counter(
        static_cast<double>(vuro_bench::AllocationCount() - allocationsBefore), benchmark::Counter::kAvgIterations);
    DALKVURO::trel::DestroyNetworkMonitor(monitor);
}
BENCHMARK(BM_NotifyFeedbackMonitorOnly);

}  // namespace
