// The loss-based UDP monitor: loss runs alone decide; the delay series are not
// looked at and only travel in the report.
#pragma once

#include "trel/measure/monitor/network_monitor.h"

namespace DALKVURO::trel {

class CUDPNetworkMonitorLossBased : public CNetworkMonitor {
public:
    void OnSendFail() override {}
    void ProcessFeedback(uint32_t nowTick, const ConvertedFeedback* feedback) override;
};

}  // namespace DALKVURO::trel
