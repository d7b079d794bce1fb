// What the three network monitors share: the intake of a feedback, the two delay
// envelopes with the congestion test on them, the loss-rate monitor, the sinks,
// the thresholds and options. Each class decides the state in ProcessFeedback.
#pragma once

#include <cstdint>
#include <string>

#include "trel/measure/monitor/loss_rate_monitor.h"
#include "trel/measure/monitor/qdelay_monitor.h"
#include "trel/measure/monitor/rtt_monitor.h"
#include "trel/sink_set.h"
#include "vuro/trel/network_monitor.hpp"

namespace DALKVURO::trel {

// A feedback in the monitor's units (delays in ms); word 8 is filled only when
// the feedback becomes a report.
using ConvertedFeedback = NetworkMonitorReport;

class CNetworkMonitor : public INetworkMonitor {
public:
    static constexpr uint32_t LAST_OPTION_ID = 7;

    CNetworkMonitor() = default;
    CNetworkMonitor(const CNetworkMonitor&) = delete;
    CNetworkMonitor& operator=(const CNetworkMonitor&) = delete;

    void NotifyFeedback(uint32_t nowTick, const NetworkMonitorFeedback* feedback) override;
    void SetThresholds(const uint32_t thresholds[3]) override;
    bool AddSink(INetworkMonitorSink* sink) override;
    bool RemoveSink(INetworkMonitorSink* sink) override;
    int32_t SetOption(uint32_t id, const void* value, uint32_t size) override;
    void SetTag(const std::string& tag) override;

    // Decides the state of one feedback whose receive rate is not 0 and ends
    // with StoreState.
    virtual void ProcessFeedback(uint32_t nowTick, const ConvertedFeedback* feedback) = 0;

    // One feedback in the monitor's units: decide, then tell every sink.
    void HandleFeedback(uint32_t nowTick, const ConvertedFeedback* feedback);

    // The state the last processed feedback decided.
    uint32_t LatestState() const { return m_lastestStat; }

    const CRTTMonitor& RttMonitor() const { return m_rttMonitor; }
    const CQDelayMonitor& QDelayMonitor() const { return m_qdelayMonitor; }
    const CLossRateMonitor& LossRateMonitor() const { return m_lossRateMonitor; }

protected:
    // Feeds both envelopes and answers DELAY_TRIGGER | BANDWIDTH_DOWN when both
    // series rise over the long window, BANDWIDTH_UP when the queue is short and
    // neither series rises in a way that counts, and BANDWIDTH_HOLD otherwise.
    uint32_t CheckDelayCongestion(uint32_t nowTick, uint32_t rttMs, uint32_t qdelayMs);

    // Keeps the decided state; after any state but HOLD, the trends and the loss
    // run start again from nothing.
    void StoreState(uint32_t state);

    void NotifySinks(uint32_t nowTick, uint32_t state, const NetworkMonitorReport& report);

    uint32_t m_lastestStat = BANDWIDTH_HOLD;
    AddressOrderedSinks<INetworkMonitorSink> m_sinks;
    CRTTMonitor m_rttMonitor;
    CQDelayMonitor m_qdelayMonitor;
    CLossRateMonitor m_lossRateMonitor;
    std::string m_tag;
};

}  // namespace DALKVURO::trel
