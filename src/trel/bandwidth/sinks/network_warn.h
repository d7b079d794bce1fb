// Turns the evaluator's bandwidth into a five-state warning for the host's
// listeners. The states run a yellow watch (at or below the yellow threshold)
// and, once that has lasted, a red watch (at or below the red threshold); only
// the end of a watch, or the return from an unfinished yellow watch, is told.
#pragma once

#include <cstdint>
#include <string>

#include "trel/sink_set.h"
#include "vuro/trel/network_warn.hpp"

namespace DALKVURO::trel {

class CNetworkWarn : public INetworkWarn {
public:
    enum State : uint32_t {
        ST_INIT = 0,       // above the yellow threshold, nothing told
        ST_PRE_BAD = 1,    // the yellow watch runs
        ST_BAD = 2,        // WARN_BAD told
        ST_PRE_BREAK = 3,  // the red watch runs
        ST_BREAK = 4,      // WARN_BREAK told
    };

    static constexpr uint32_t DEFAULT_YELLOW_THRESHOLD = 31250;  // bytes per second, 250 kbit/s
    static constexpr uint32_t DEFAULT_YELLOW_TIME_MS = 6000;
    static constexpr uint32_t DEFAULT_RED_THRESHOLD = 15360;  // bytes per second, 122.88 kbit/s
    static constexpr uint32_t DEFAULT_RED_TIME_MS = 6000;

    void OnAdjustment(uint32_t state, uint32_t bandwidth, const CompositiveMetrics* metrics,
                      IBandwidthEvaluator* evaluator) override;
    void SetTag(const std::string& tag) override { m_tag = tag; }
    bool AddListener(INetworkWarnSink* listener) override { return m_listeners.Add(listener); }
    bool RemoveListener(INetworkWarnSink* listener) override;
    void SetThresholds(uint32_t yellowThreshold, uint32_t yellowTime, uint32_t redThreshold, uint32_t redTime) override;
    void OnNetworkMonitorReport(uint32_t nowTick, uint32_t state, const NetworkMonitorReport* report,
                                INetworkMonitor* monitor) override;

    State CurrentState() const { return m_state; }
    uint32_t WatchTickStart() const { return m_watchTickStart; }

private:
    // Milliseconds the current watch has run, signed: a latest report older than
    // the watch's start gives a negative time, which never completes it.
    int32_t Elapsed() const;
    void StartWatch(State next);
    void Tell(uint32_t warning);

    uint32_t m_yellow_threshold = DEFAULT_YELLOW_THRESHOLD;
    uint32_t m_yellowTimeMs = DEFAULT_YELLOW_TIME_MS;
    uint32_t m_red_threshold = DEFAULT_RED_THRESHOLD;
    uint32_t m_redTimeMs = DEFAULT_RED_TIME_MS;
    // The tick of the latest monitor report: the warning's only clock.
    uint32_t m_tickNow = 0;
    uint32_t m_watchTickStart = 0;
    // Until the first report there is no clock; a watch begun before it starts
    // at that report's tick.
    bool m_bHaveTick = false;
    State m_state = ST_INIT;
    AddressOrderedSinks<INetworkWarnSink> m_listeners;
    std::string m_tag;
};

}  // namespace DALKVURO::trel
