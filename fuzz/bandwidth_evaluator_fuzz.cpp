// Drives the sender's chain with any sequence of feedback, options and
// configuration: up to three monitors of every kind on one evaluator, with a
// warning and a visualiser attached and every log line composed.
//
// Input: one byte picks the connection type, then commands, each an opcode byte
// and the bytes it reads (missing bytes read as 0).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/log.h"
#include "fuzz_input.h"
#include "vuro/trel/bandwidth_evaluator.hpp"
#include "vuro/trel/network_monitor.hpp"
#include "vuro/trel/network_warn.hpp"
#include "vuro/trel/qos_viz.hpp"

namespace {

using namespace DALKVURO::trel;

// Folds every argument into last, so the metrics pointer is really read on each report. It does so
// without a null check, so the evaluator has to pass metrics with every adjustment.
struct Sink : IBandwidthEvaluatorSink {
    void OnAdjustment(uint32_t state, uint32_t bandwidth, const CompositiveMetrics* metrics,
                      IBandwidthEvaluator*) override
    {
        last = state ^ bandwidth ^ metrics->receiveRate;
    }
    uint32_t last = 0;
};

// Has to match the number of initialisers of monitors below: a larger value would leave null
// entries, on which the set-up loop calls AddSink.
constexpr std::size_t MONITORS = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Every line is composed, so that its text is exercised too; none is kept.
    DALKVURO::SetHostIsLogging([](int32_t) { return true; });
    DALKVURO::SetHostTrace([](int32_t, const char*) {});

    vuro_fuzz::FuzzInput in(data, size);
    const auto type = (in.Byte() & 1) != 0 ? CONNECTION_TYPE_TCP : CONNECTION_TYPE_UDP;
    // The next four bytes, big-endian, are the second argument, so the first opcode is the sixth
    // byte of the input.
    IBandwidthEvaluator* evaluator = CreateBandwidthEvaluator(type, in.Word(), ADJUSTMENT_POLICY_DELAY_BASED);
    INetworkWarn* warn = CreateNetworkWarn();
    IQoSViz* viz = CreateQoSViz();
    Sink sink;
    evaluator->RegisterSink(&sink);
    evaluator->RegisterSink(warn);
    evaluator->RegisterSink(viz);
    INetworkMonitor* monitors[MONITORS] = {
        CreateNetworkMonitor(CONNECTION_TYPE_UDP, ADJUSTMENT_POLICY_DELAY_BASED),
        CreateNetworkMonitor(CONNECTION_TYPE_UDP, ADJUSTMENT_POLICY_LOSS_BASED),
        CreateNetworkMonitor(CONNECTION_TYPE_TCP, ADJUSTMENT_POLICY_DELAY_BASED),
    };
    bool attached[MONITORS] = {};
    // The warning and the visualiser listen to the evaluator and to all monitors alike, so the
    // teardown has to take them off both before it destroys them.
    for (INetworkMonitor* monitor : monitors) {
        monitor->AddSink(warn);
        monitor->AddSink(viz);
    }
    uint32_t now = 0;
    std::vector<ConvergeTrend> trends;

    // Each pass takes at least the opcode byte, so the loop ends; a command cut off by the end of
    // the input still runs, with zeros for the rest.
    while (!in.Done()) {
        const uint8_t op = in.Byte();
        // The low four bits of the opcode pick the command and the high four the monitor: 0x43 is
        // command 3 on monitor 4 % 3 = 1, the loss-based one.
        INetworkMonitor* monitor = monitors[(op >> 4) % MONITORS];
        switch (op & 0x0F) {
            case 0:
            case 1:
            case 2: {  // a feedback, most often
                // Moves the clock by 0 to 2550, so several feedbacks may carry the same time.
                now += in.Byte() * 10U;
                NetworkMonitorFeedback feedback{};
                feedback.receiveRate = in.Word();
                feedback.qdelay = in.Word();
                // Any bit pattern may come here, so the loss rate can be negative, above 1,
                // infinite or NaN.
                feedback.lossRate = in.Float();
                feedback.sendRate = in.Word();
                feedback.pktRate = in.Word();
                feedback.rtt = in.Word();
                monitor->NotifyFeedback(now, &feedback);
                break;
            }
            case 3: {
                const std::size_t i = (op >> 4) % MONITORS;
                // The call stands left of the || or &&, so it is made whatever the flag says: a
                // monitor may be attached twice, or detached when it is not attached. A refused
                // call leaves the flag as it was.
                attached[i] = (in.Byte() & 1) != 0 ? evaluator->AttachMonitor(monitor) || attached[i]
                                                   : !evaluator->DetachMonitor(monitor) && attached[i];
                break;
            }
            case 4: {
                const uint32_t id = in.Byte() % 12U;
                const uint32_t value = in.Word();
                // Bit 4 of the opcode fixes the size at 4, that of value; without it the input
                // picks a size from 0 to 7. Ids run from 0 to 11.
                evaluator->SetOption(id, &value, (op & 0x10) != 0 ? 4 : in.Byte() % 8U);
                break;
            }
            case 5: {
                // A braced list is evaluated left to right, so the three words are taken in input
                // order, which function arguments would not ensure.
                const uint32_t config[3] = {in.Word(), in.Word(), in.Word()};
                evaluator->SetConfig(config);
                break;
            }
            case 6:
                evaluator->UpdateInputRate(in.Word());
                break;
            case 7:
                evaluator->UpdateOutputRate(in.Word());
                break;
            case 8:
                evaluator->SetPacing((in.Byte() & 1) != 0);
                break;
            case 9:
                evaluator->SetMaxUdpAdjustInterval(in.Word());
                evaluator->SetTcpAdjustInterval(in.Word());
                evaluator->SetLogInterval(in.Word());
                break;
            case 10:
                // Command 11 may run before this one, so reports are asked for with metrics
                // enabled and without.
                evaluator->EnableMetrics();
                evaluator->SetCapacity(in.Word());
                break;
            case 11: {
                NetworkMetricsReport report{};
                float ratio = 0.0F;
                evaluator->GetNetworkMetrics(&report);
                evaluator->GetStabilityRatio(&ratio);
                evaluator->GetAggressiveSmoothness(&trends);
                // The same vector goes into every call and may arrive filled; emptying it past 64
                // entries bounds what a long input can gather.
                if (trends.size() > 64) {
                    trends.clear();
                }
                break;
            }
            case 12:
                evaluator->ResetMetrics();
                break;
            case 13: {
                const int32_t value = static_cast<int32_t>(in.Word());
                monitor->SetOption(in.Byte() % 9U, &value, 4);
                break;
            }
            case 14:
                monitor->OnSendFail();
                break;
            // Reached by low bits 15 only. The sum is modulo 2^32, so a large word is a step back:
            // 100 plus 0xFFFFFFFF gives 99.
            default:
                now += in.Word();  // time may jump, and wrap
                break;
        }
    }

    // Every monitor is detached, attached or not, and loses its sinks before it is destroyed, so
    // the evaluator is not left holding a dead monitor.
    for (std::size_t i = 0; i < MONITORS; ++i) {
        evaluator->DetachMonitor(monitors[i]);
        monitors[i]->RemoveSink(warn);
        monitors[i]->RemoveSink(viz);
        DestroyNetworkMonitor(monitors[i]);
    }
    // The sinks leave the evaluator before they are destroyed; sink itself lives on this stack
    // frame and ends with the return.
    evaluator->UnregisterSink(viz);
    evaluator->UnregisterSink(warn);
    evaluator->UnregisterSink(&sink);
    DestroyQoSViz(viz);
    DestroyNetworkWarn(warn);
    DestroyBandwidthEvaluator(evaluator);
    return 0;
}
