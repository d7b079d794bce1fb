// One feedback through the sender's bridge: the monitor's decision, the
// evaluator's adjustment and the host's callback, with logging declined. The
// monitor alone, without the evaluator, runs beside it for the ratio.
//
// Allocations are counted by replacing the global operator new of this
// benchmark binary; the counter is read around the timed loop only.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "frame/log.h"
#include "vuro/trel/network_monitor.hpp"
#include "vuro/trel_bridge.h"

namespace {

std::atomic<uint64_t> g_allocations{0};

constexpr uint32_t FEEDBACK_INTERVAL_MS = 250;
constexpr int WARM_UP_FEEDBACKS = 2000;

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

void CountCallback(uint32_t, uint32_t bandwidth, const uint32_t*, void* userData)
{
    *static_cast<uint32_t*>(userData) = bandwidth;
}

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
    for (; i < WARM_UP_FEEDBACKS; ++i, now += FEEDBACK_INTERVAL_MS) {
        const NetworkMonitorFeedback feedback = SteadyFeedback(i);
        vuro_trel_network_monitor_notify_feedback(monitor, now, &feedback);
    }
    const uint64_t allocationsBefore = g_allocations.load();
    for (auto _ : state) {
        const NetworkMonitorFeedback feedback = SteadyFeedback(i++);
        vuro_trel_network_monitor_notify_feedback(monitor, now, &feedback);
        now += FEEDBACK_INTERVAL_MS;
        benchmark::DoNotOptimize(bandwidth);
    }
    state.counters["allocs_per_call"] = benchmark::Counter(
        static_cast<double>(g_allocations.load() - allocationsBefore), benchmark::Counter::kAvgIterations);
    vuro_trel_network_monitor_destroy(monitor);
    vuro_trel_bandwidth_controller_destroy(controller);
}
BENCHMARK(BM_NotifyFeedbackWithAdjustment);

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
    const uint64_t allocationsBefore = g_allocations.load();
    for (auto _ : state) {
        const NetworkMonitorFeedback feedback = SteadyFeedback(i++);
        monitor->NotifyFeedback(now, &feedback);
        now += FEEDBACK_INTERVAL_MS;
    }
    state.counters["allocs_per_call"] = benchmark::Counter(
        static_cast<double>(g_allocations.load() - allocationsBefore), benchmark::Counter::kAvgIterations);
    DALKVURO::trel::DestroyNetworkMonitor(monitor);
}
BENCHMARK(BM_NotifyFeedbackMonitorOnly);

}  // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
