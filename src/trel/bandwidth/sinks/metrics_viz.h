// Writes metric and event lines for plotting a call: the link's measurements
// from every monitor report, the group's bandwidth from every adjustment, and an
// event whenever the link's or the group's state changes.
#pragma once

#include <cstdint>
#include <string>

#include "vuro/trel/qos_viz.hpp"

namespace DALKVURO::trel {

// Follows one state: how long (in reports or adjustments) it has held, and what
// held before it.
struct StateTracker {
    // Counts s; true when s differs from the state held so far.
    bool Update(uint32_t s);

    uint32_t state = 0;
    uint32_t lastState = 0;
    uint32_t count = 0;
    uint32_t lastCount = 0;
};

class CMetricsViz : public IQoSViz {
public:
    void OnNetworkMonitorReport(uint32_t nowTick, uint32_t state, const NetworkMonitorReport* report,
                                INetworkMonitor* monitor) override;
    void OnAdjustment(uint32_t state, uint32_t bandwidth, const CompositiveMetrics* metrics,
                      IBandwidthEvaluator* evaluator) override;
    // The visualiser's lines carry no tag.
    void SetTag(const std::string& /*tag*/) override {}
    void EnableMetricsOutput(bool on) override { m_metricsOutput = on; }
    void EnableEventsOutput(bool on) override { m_eventsOutput = on; }

    const StateTracker& Link() const { return m_link; }
    const StateTracker& Group() const { return m_group; }

private:
    // One tracker for every monitor that reports here.
    StateTracker m_link;
    StateTracker m_group;
    bool m_metricsOutput = true;
    bool m_eventsOutput = true;
};

}  // namespace DALKVURO::trel
