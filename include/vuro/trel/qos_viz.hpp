// The metrics visualiser: machine-readable lines in the log from which a tool
// can plot the course of a call.
//
// For every monitor report it writes the round-trip time, queuing delay, loss
// ratio, send and receive rate of the link, and for every evaluator adjustment
// the target bandwidth ("[METRICS] - <id>.<key> <value> -1"). Whenever the state
// reported by the monitors or decided by the evaluator changes, it writes an
// event ("[EVENTS] - { ... }") with the previous state and how many reports or
// adjustments it lasted. All lines go to the log at level 0, without a tag or an
// object address; ids name the monitor or evaluator by its address. Rates are
// printed in bits per second, delays in ms.
//
// Call order: CreateQoSViz; IBandwidthEvaluator::RegisterSink and
// INetworkMonitor::AddSink for the evaluator and its monitors; ...; unregister it
// from all of them, then DestroyQoSViz. All monitors that report to one
// visualiser share its link state.
//
// Threads: the visualiser belongs to the unit of its evaluator and monitors,
// used by one thread at a time.
#ifndef VURO_TREL_QOS_VIZ_HPP
#define VURO_TREL_QOS_VIZ_HPP

#include "vuro/export.h"
#include "vuro/trel/bandwidth_evaluator.hpp"
#include "vuro/trel/network_monitor.hpp"

namespace DALKVURO {
namespace trel {

// The order of the operations is part of the interface: those of
// IBandwidthEvaluatorSink (SetTag does nothing here), then the two below; then,
// through the second base, those of INetworkMonitorSink.
class IQoSViz : public IBandwidthEvaluatorSink, public INetworkMonitorSink {
public:
    // The [METRICS] lines, on at creation.
    virtual void EnableMetricsOutput(bool on) = 0;
    // The [EVENTS] lines, on at creation. State changes are tracked while it is
    // off, so the first event after switching it on tells the right past.
    virtual void EnableEventsOutput(bool on) = 0;
};

// A new visualiser with both kinds of line on. The host owns it.
VURO_API IQoSViz* CreateQoSViz();
// Null does nothing. Does not unregister the visualiser: unregister it first.
VURO_API void DestroyQoSViz(IQoSViz* viz);

}  // namespace trel
}  // namespace DALKVURO

#endif  // VURO_TREL_QOS_VIZ_HPP
