// The sender's bridge handles: a controller that owns an evaluator and reports
// its decisions to the host, and monitor handles attached to it.
#pragma once

#include <cstdint>
#include <string>

#include "frame/log.h"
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

// The common steps of the two set_options functions once their object is known:
// translate the option, set it, and log a refusal under the function's name.
// 1 when the option was set, 0 otherwise.
template <typename Option, typename Target>
int SetBridgeOption(const char* function, Target* target, const Option& option, const void* value, uint32_t size)
{
    uint32_t id = 0;
    if (!VuroToTrel(option, &id)) {
        return 0;
    }
    const int32_t code = target->SetOption(id, value, size);
    if (code != 0) {
        VURO_LOG(ERROR, "[" << function << "] - SetOption return:" << code);
        return 0;
    }
    return 1;
}

}  // namespace DALKVURO::trel
