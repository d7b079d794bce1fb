// The TCP monitor: the delay series alone decide, both smoothed by spike filters
// first, and any send failure reported since the last processed feedback forces
// a decrease. Loss is not looked at: over TCP the transport repairs it.
#pragma once

#include <cstdint>

#include "trel/measure/monitor/filter.h"
#include "trel/measure/monitor/network_monitor.h"

namespace DALKVURO::trel {

class CTCPNetworkMonitor : public CNetworkMonitor {
public:
    static constexpr float DELAY_FILTER_ALPHA = 0.2F;

    CTCPNetworkMonitor();

    // Counted until the next processed feedback, which then decides a decrease.
    void OnSendFail() override { ++m_sendfailcnt; }
    void ProcessFeedback(uint32_t nowTick, const ConvertedFeedback* feedback) override;

    uint32_t SendFailCount() const { return m_sendfailcnt; }

private:
    uint32_t m_sendfailcnt = 0;
    CSpikeEMAFilter m_rttFilter{DELAY_FILTER_ALPHA};
    CSpikeEMAFilter m_qdelayFilter{DELAY_FILTER_ALPHA};
};

}  // namespace DALKVURO::trel
