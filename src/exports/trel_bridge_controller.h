// The sender's bridge handles: a controller that owns an evaluator and reports
// its decisions to the host, and monitor handles attached to it.
#pragma once

#include <cstdint>
#include <string>

#include "vuro/trel/bandwidth_evaluator.hpp"
#include "vuro/trel/network_monitor.hpp"
#include "vuro/trel_bridge.h"

struct _VuroTrelBandwidthController final : DALKVURO::trel::IBandwidthEvaluatorSink {
    // Hands the first eight words of the metrics to the host's callback.
    void OnAdjustment(uint32_t stateFlags, uint32_t bandwidth, const DALKVURO::trel::CompositiveMetrics* metrics,
                      DALKVURO::trel::IBandwidthEvaluator* evaluator) override;
    void SetTag(const std::string& tag) override { (void)tag; }

    DALKVURO::trel::IBandwidthEvaluator* m_bandwidthEvaluator = nullptr;  // owned
    vuro_trel_adjustment_func m_callback = nullptr;
    void* m_userData = nullptr;
};

struct VuroTrelNetworkMonitor {
    DALKVURO::trel::INetworkMonitor* m_networkMonitor = nullptr;   // owned
    VuroTrelBandwidthController* m_bandwidthController = nullptr;  // not owned
};

namespace DALKVURO::trel {

// The bridge's option numbers are the objects' option ids; false (logged) for a
// number outside the enumeration. Taken by reference: a host may pass any value,
// which must not be loaded as the enumeration.
bool VuroToTrel(const VURO_CC_OPTION& option, uint32_t* id);
bool VuroToTrel(const VURO_NETWORK_MONITOR_OPTION& option, uint32_t* id);

}  // namespace DALKVURO::trel
