// The delay-based UDP monitor: congestion when both delay series rise over the
// long window; otherwise loss decides. Relief from the delay series is passed on
// only during a clean loss run, and a full lossy run without a delay signal is
// loss congestion.
#pragma once

#include "trel/measure/monitor/network_monitor.h"

namespace DALKVURO::trel {

class CUDPNetworkMonitor : public CNetworkMonitor {
public:
    void OnSendFail() override {}
    void ProcessFeedback(uint32_t nowTick, const ConvertedFeedback* feedback) override;
};

}  // namespace DALKVURO::trel
