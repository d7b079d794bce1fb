// A scripted monitor and a recording sink around one evaluator, for tests that
// drive the cycle with chosen states and reports.
#pragma once

#include <cstdint>
#include <vector>

#include "trel/bandwidth/bandwidth_evaluator.h"
#include "trel/sink_set.h"

namespace DALKVURO::trel::fixture {

// Reports whatever the test says, to whichever sinks were added.
class ScriptedMonitor : public INetworkMonitor {
public:
    // The calls this monitor overrides with empty bodies or fixed results take no part in a test;
    // only the sink list and Report matter.
    void NotifyFeedback(uint32_t, const NetworkMonitorFeedback*) override {}
    void SetThresholds(const uint32_t*) override {}
    bool AddSink(INetworkMonitorSink* sink) override { return m_sinks.Add(sink); }
    bool RemoveSink(INetworkMonitorSink* sink) override { return m_sinks.Remove(sink); }
    void OnSendFail() override {}
    int32_t SetOption(uint32_t, const void*, uint32_t) override { return 0; }

    // Passes the address of the caller's report, so a sink must copy what it wants to keep before
    // returning.
    void Report(uint32_t now, uint32_t state, const NetworkMonitorReport& report)
    {
        m_sinks.ForEach([&](INetworkMonitorSink* sink) { sink->OnNetworkMonitorReport(now, state, &report, this); });
    }
    std::size_t SinkCount() const { return m_sinks.Size(); }

private:
    AddressOrderedSinks<INetworkMonitorSink> m_sinks;
};

struct Adjustment {
    uint32_t state;
    uint32_t bandwidth;
    CompositiveMetrics metrics;
};

class RecordingSink : public IBandwidthEvaluatorSink {
public:
    void OnAdjustment(uint32_t state, uint32_t bandwidth, const CompositiveMetrics* metrics,
                      IBandwidthEvaluator* evaluator) override
    {
        // Copies the metrics so that the record outlives the call. The pointer is dereferenced
        // unchecked and must not be null.
        adjustments.push_back(Adjustment{state, bandwidth, *metrics});
        lastEvaluator = evaluator;
        if (order != nullptr) {
            order->push_back(this);
        }
    }
    // Needs at least one recorded adjustment, since back() on an empty vector is undefined. The
    // next adjustment may invalidate the reference.
    const Adjustment& Last() const { return adjustments.back(); }

    std::vector<Adjustment> adjustments;
    IBandwidthEvaluator* lastEvaluator = nullptr;
    // Several sinks can share one vector here, which then holds the order in which they were
    // called. Null turns this off.
    std::vector<const RecordingSink*>* order = nullptr;
};

inline NetworkMonitorReport MakeReport(uint32_t receiveRate, float lossRate = 0.0F, float smoothedLossRate = 0.0F,
                                       uint32_t pktRate = 100)
{
    // Value-initialised, so a report field not set below is zero.
    NetworkMonitorReport report{};
    report.receiveRate = receiveRate;
    report.sendRate = receiveRate;
    report.qdelay = 10;
    report.rtt = 50;
    report.lossRate = lossRate;
    report.pktRate = pktRate;
    report.smoothedLossRate = smoothedLossRate;
    return report;
}

// One evaluator with one scripted monitor and one recording sink.
struct EvaluatorRig {
    explicit EvaluatorRig(bool isUdp = true, uint32_t initialBandwidth = 0) : evaluator(isUdp, initialBandwidth)
    {
        evaluator.AttachMonitor(&monitor);
        evaluator.RegisterSink(&sink);
    }
    // Members are destroyed in reverse order, the monitor before the evaluator, so the link is
    // undone here while both still exist.
    ~EvaluatorRig() { evaluator.DetachMonitor(&monitor); }

    // Sets the bandwidth, leaving the bounds.
    void SetBandwidth(uint32_t bandwidth)
    {
        const uint32_t config[3] = {bandwidth, 0, 0};
        evaluator.SetConfig(config);
    }
    // The result is dropped, so a refused value goes unnoticed here. A test of the result calls
    // the evaluator directly.
    void SetFloat(uint32_t id, float value) { evaluator.SetOption(id, &value, sizeof(value)); }
    void SetWord(uint32_t id, uint32_t value) { evaluator.SetOption(id, &value, sizeof(value)); }

    // If the report causes no new adjustment, this returns the previous one, so a caller that must
    // tell them apart should compare the number of adjustments.
    const Adjustment& Step(uint32_t now, uint32_t state, const NetworkMonitorReport& report)
    {
        monitor.Report(now, state, report);
        return sink.Last();
    }

    CBandwidthEvaluator evaluator;
    ScriptedMonitor monitor;
    RecordingSink sink;
};

}  // namespace DALKVURO::trel::fixture
