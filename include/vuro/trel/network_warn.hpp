// The network warning: a coarse verdict on the path for the host's user
// interface, made from the evaluator's bandwidth decisions.
//
// When the bandwidth stays at or below a yellow threshold for longer than a hold
// time, the listeners hear WARN_BAD; when it then stays at or below a lower red
// threshold for longer than a second hold time, WARN_BREAK; and when it rises
// back above the yellow threshold while the yellow watch runs, WARN_NORMAL.
//
// The warning is a sink of both an evaluator (for the decisions) and its
// monitors (for the time: it reads no clock and takes each report's tick).
// Call order: CreateNetworkWarn; optionally SetTag and SetThresholds; AddListener
// for each listener; IBandwidthEvaluator::RegisterSink and
// INetworkMonitor::AddSink for the evaluator and each of its monitors; ...;
// unregister it from all of them, then DestroyNetworkWarn.
//
// Threads: the warning belongs to the unit of its evaluator and monitors, used
// by one thread at a time. Listeners are called on that thread, inside the
// evaluator's adjustment.
#ifndef VURO_TREL_NETWORK_WARN_HPP
#define VURO_TREL_NETWORK_WARN_HPP

#include <stdint.h>

#include "vuro/export.h"
#include "vuro/trel/bandwidth_evaluator.hpp"
#include "vuro/trel/network_monitor.hpp"

namespace DALKVURO {
namespace trel {

// What a listener hears.
enum NetworkWarning {
    WARN_NORMAL = 0,  // the bandwidth is back above the yellow threshold
    WARN_BAD = 1,     // it stayed at or below the yellow threshold longer than the yellow time
    WARN_BREAK = 2,   // it stayed at or below the red threshold longer than the red time
};

// Implemented by the host. The library calls only OnNetworkWarn.
class INetworkWarnSink {
public:
    // One of the NetworkWarning values, called inside the evaluator's adjustment.
    virtual void OnNetworkWarn(uint32_t warning) = 0;
    virtual ~INetworkWarnSink() {}
};

// The order of the operations is part of the interface: those of
// IBandwidthEvaluatorSink, then the three below; then, through the second base,
// those of INetworkMonitorSink (which only take the report's tick).
class INetworkWarn : public IBandwidthEvaluatorSink, public INetworkMonitorSink {
public:
    // Lists a listener (not owned); they are called in ascending order of their
    // addresses. False for null or a listener already listed.
    virtual bool AddListener(INetworkWarnSink* listener) = 0;
    // False for null or a listener not listed.
    virtual bool RemoveListener(INetworkWarnSink* listener) = 0;
    // Thresholds in bytes per second, times in ms; taken unchecked, and the
    // current state stays. A time of 0x80000000 or more compares as negative, so
    // such a watch completes at the next adjustment. Defaults: 31250 bytes/s
    // (250 kbit/s) for 6000 ms, and 15360 bytes/s (122.88 kbit/s) for 6000 ms.
    virtual void SetThresholds(uint32_t yellowThreshold, uint32_t yellowTime, uint32_t redThreshold,
                               uint32_t redTime) = 0;
};

// A new warning with the default thresholds and no listener. The host owns it.
VURO_API INetworkWarn* CreateNetworkWarn();
// Null does nothing. Does not unregister the warning from its evaluator and
// monitors, nor call its listeners: unregister it first.
VURO_API void DestroyNetworkWarn(INetworkWarn* warn);

}  // namespace trel
}  // namespace DALKVURO

#endif  // VURO_TREL_NETWORK_WARN_HPP
