// Cost of reporting one received packet through the bridge, with the host
// declining every log line, for one source and for the bridge's eight.
//   allocs_per_packet  allocations made per reported packet (expected 0)
// A feedback falls due every 250 ms of ticks and is filled inside the call, so
// its cost is spread over the packets as in a real receiver.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "allocation_count.h"
#include "vuro/log.h"
#include "vuro/trel_bridge.h"

namespace {

struct Arrival {
    uint32_t now;
    uint32_t source;
    uint16_t seq;
    uint32_t tx;
    uint32_t rx;
};

constexpr uint32_t LENGTH = 1200;
constexpr size_t SCHEDULE = 1 << 16;

// One packet per millisecond in turn from each source, with a wandering queue
// and one packet in fifty lost.
std::vector<Arrival> Schedule(uint32_t sources)
{
    std::vector<Arrival> arrivals;
    std::vector<uint16_t> seq(sources, 0);
    for (uint32_t i = 0; arrivals.size() < SCHEDULE; ++i) {
        const uint32_t source = i % sources;
        const uint16_t number = seq[source]++;
        if (number % 50 == 7) {
            continue;
        }
        const uint32_t tx = i * 10;
        const uint32_t queue = (i * 37) % 400;
        arrivals.push_back({i, 0x1000 + source, number, tx, tx + 250 + queue});
    }
    return arrivals;
}

void BM_FeedbackGeneratorOnRtpReceived(benchmark::State& state)
{
    vuro_log_set_is_logging_func([](int32_t /*level*/) { return false; });
    const std::vector<Arrival> arrivals = Schedule(static_cast<uint32_t>(state.range(0)));
    VuroTrelFeedbackGenerator* handle = vuro_trel_feedback_generator_new();
    NetworkMetricFeedback out{0, 0, 0.0f};
    size_t next = 0;
    uint32_t lap = 0;  // ticks run on from one pass of the schedule to the next
    long feedbacks = 0;
    const long allocationsBefore = vuro_bench::AllocationCount();
    for (auto _ : state) {
        const Arrival& a = arrivals[next];
        const uint32_t now = a.now + lap;
        feedbacks += vuro_trel_feedback_generator_on_rtp_received(handle, now, a.source, a.seq, LENGTH, a.tx + lap * 10,
                                                                  a.rx + lap * 10, &out) == 1;
        if (++next == arrivals.size()) {
            next = 0;
            lap += arrivals.back().now + 1;
        }
    }
    const long allocations = vuro_bench::AllocationCount() - allocationsBefore;
    benchmark::DoNotOptimize(out);
    vuro_trel_feedback_generator_destroy(handle);
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_packet"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["feedbacks"] = static_cast<double>(feedbacks);
}
BENCHMARK(BM_FeedbackGeneratorOnRtpReceived)->ArgName("sources")->Arg(1)->Arg(8);

}  // namespace
