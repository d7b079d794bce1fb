// Network monitors: the sender's view of one path.
//
// For every feedback that the receiver sends back, the host hands the monitor one
// NetworkMonitorFeedback: what the receiver measured (receive rate, queuing delay,
// loss ratio) and what the sender knows itself (send rate, packet rate, round-trip
// time). The monitor decides a BANDWIDTH_STATE for the path and, inside the same
// call, reports it with a NetworkMonitorReport to every sink it lists, in
// ascending order of the sinks' addresses. The bandwidth evaluator attaches
// itself as a sink; a network warning or a metrics visualiser may be added too.
//
// Call order: CreateNetworkMonitor; optionally SetTag, SetThresholds, SetOption;
// AddSink for each listener; NotifyFeedback for every feedback, OnSendFail for
// every failed send (TCP); RemoveSink for each listener; DestroyNetworkMonitor.
//
// Threads: a monitor, the sinks it calls and everything they call form one unit
// that one thread at a time uses. Nothing here locks.
#ifndef VURO_TREL_NETWORK_MONITOR_HPP
#define VURO_TREL_NETWORK_MONITOR_HPP

#include <stdint.h>
#include <cstddef>
#include <string>

#include "vuro/export.h"
#include "vuro/trel/bandwidth_state.hpp"
#include "vuro/trel/types.hpp"

namespace DALKVURO {
namespace trel {

// One feedback as the host gives it: six 32-bit words.
struct NetworkMonitorFeedback {
    uint32_t receiveRate;  // bytes per second received at the far end; 0 drops the feedback
    uint32_t qdelay;       // queuing delay, 0.1 ms
    float lossRate;        // loss ratio, 0 to 1 (NaN reads as 0, other values are held to 0..1)
    uint32_t sendRate;     // the sender's send rate, bytes per second
    uint32_t pktRate;      // the sender's packet rate, packets per second
    uint32_t rtt;          // round-trip time, 0.1 ms
};

// What a monitor tells its sinks about one feedback: nine 32-bit words, laid out
// like the evaluator's CompositiveMetrics.
struct NetworkMonitorReport {
    uint32_t inputRate;      // 0 from a monitor
    uint32_t outputRate;     // 0 from a monitor
    uint32_t receiveRate;    // bytes per second, as given
    uint32_t qdelay;         // milliseconds (the feedback's 0.1 ms divided by 10, remainder dropped)
    uint32_t rtt;            // milliseconds, likewise
    uint32_t sendRate;       // bytes per second, as given
    float lossRate;          // the loss ratio the monitor used
    uint32_t pktRate;        // as given
    float smoothedLossRate;  // the monitor's smoothed loss ratio after this feedback (0 for TCP)
};

static_assert(sizeof(NetworkMonitorFeedback) == 24, "NetworkMonitorFeedback is six 32-bit words");
static_assert(offsetof(NetworkMonitorFeedback, receiveRate) == 0, "word 0");
static_assert(offsetof(NetworkMonitorFeedback, qdelay) == 4, "word 1");
static_assert(offsetof(NetworkMonitorFeedback, lossRate) == 8, "word 2");
static_assert(offsetof(NetworkMonitorFeedback, sendRate) == 12, "word 3");
static_assert(offsetof(NetworkMonitorFeedback, pktRate) == 16, "word 4");
static_assert(offsetof(NetworkMonitorFeedback, rtt) == 20, "word 5");
static_assert(sizeof(NetworkMonitorReport) == 36, "NetworkMonitorReport is nine 32-bit words");
static_assert(offsetof(NetworkMonitorReport, inputRate) == 0, "word 0");
static_assert(offsetof(NetworkMonitorReport, outputRate) == 4, "word 1");
static_assert(offsetof(NetworkMonitorReport, receiveRate) == 8, "word 2");
static_assert(offsetof(NetworkMonitorReport, qdelay) == 12, "word 3");
static_assert(offsetof(NetworkMonitorReport, rtt) == 16, "word 4");
static_assert(offsetof(NetworkMonitorReport, sendRate) == 20, "word 5");
static_assert(offsetof(NetworkMonitorReport, lossRate) == 24, "word 6");
static_assert(offsetof(NetworkMonitorReport, pktRate) == 28, "word 7");
static_assert(offsetof(NetworkMonitorReport, smoothedLossRate) == 32, "word 8");

class INetworkMonitor;

// A listener of a monitor. The order of the operations is part of the interface.
class INetworkMonitorSink {
public:
    // Called for each feedback that the monitor processed, inside NotifyFeedback.
    // state is a set of BANDWIDTH_STATE flags; the report is valid only during the
    // call. A sink may add or remove sinks of the same monitor from here: each
    // sink listed when its turn comes is called at most once.
    virtual void OnNetworkMonitorReport(uint32_t nowTick, uint32_t state, const NetworkMonitorReport* report,
                                        INetworkMonitor* monitor) = 0;
    virtual ~INetworkMonitorSink() {}
};

// The order of the operations is part of the interface.
class INetworkMonitor {
public:
    // Processes one feedback: converts the delays to milliseconds, decides the
    // path's state and reports it to every sink before returning. A feedback with
    // receive rate 0 is dropped. The feedback is read during the call only.
    virtual void NotifyFeedback(uint32_t nowTick, const NetworkMonitorFeedback* feedback) = 0;

    // thresholds[0]: the floor of the round-trip upper bound (ms); thresholds[1]:
    // the queuing-delay upper bound (ms); thresholds[2]: the bits of a float, the
    // loss ratio above which a feedback counts as lossy (0.1). Taken unchecked.
    virtual void SetThresholds(const uint32_t thresholds[3]) = 0;

    // Lists a sink (not owned). False for null or a sink already listed.
    virtual bool AddSink(INetworkMonitorSink* sink) = 0;

    // Unlists a sink. False for null or a sink not listed.
    virtual bool RemoveSink(INetworkMonitorSink* sink) = 0;

    // Tells a TCP monitor that a send failed: its next processed feedback decides
    // a decrease. The UDP monitors ignore it.
    virtual void OnSendFail() = 0;

    // Sets one option from a 4-byte signed value of at least 1. The ids:
    //   0 clean feedbacks in a row that end loss congestion (5)
    //   1 lossy feedbacks in a row that declare loss congestion (12)
    //   2 queuing delay in ms below which the queue counts as short (100)
    //   3, 4 the queuing-delay window sizes (14, 7), kept only
    //   5 minimum round-trip time in ms, replacing the measured one until the
    //     monitor starts its next minute of measurement
    //   6, 7 the round-trip window sizes (14, 7), kept only
    // Returns 0; -1 for an id above 7, a null value or a size other than 4; -2
    // for a value below 1. A refused option changes nothing.
    virtual int32_t SetOption(uint32_t id, const void* value, uint32_t size) = 0;

    // The text that starts every log line of the monitor and its parts.
    virtual void SetTag(const std::string& tag) { (void)tag; }

    // Does not tell the sinks: unlist them first if they outlive the monitor.
    virtual ~INetworkMonitor() {}
};

// A new monitor for the path: TCP builds the TCP monitor whatever the policy; UDP
// builds the loss-based monitor for ADJUSTMENT_POLICY_LOSS_BASED and the
// delay-based one for any other policy. Null for any other connection type. The
// host owns the monitor and gives it back to DestroyNetworkMonitor.
VURO_API INetworkMonitor* CreateNetworkMonitor(ConnectionType type, AdjustmentPolicy policy);

// Destroys a monitor made by CreateNetworkMonitor; null does nothing.
VURO_API void DestroyNetworkMonitor(INetworkMonitor* monitor);

}  // namespace trel
}  // namespace DALKVURO

#endif  // VURO_TREL_NETWORK_MONITOR_HPP
