// The sender's rate controller: the bandwidth evaluator and its listeners.
//
// An evaluator listens to one or more network monitors (network_monitor.hpp).
// Each monitor reports for every feedback it processes; once every attached
// monitor has reported since the last adjustment, or the adjustment interval
// has passed, the evaluator merges the reports of the monitors that are
// current, lowers, holds or raises its target bandwidth, and calls every
// registered IBandwidthEvaluatorSink with the decision. All of it happens
// inside the host's INetworkMonitor::NotifyFeedback call.
//
// Order of calls:
//   1. CreateBandwidthEvaluator (UDP or TCP, initial bandwidth).
//   2. Optionally SetConfig, SetOption, SetTag, SetPacing, EnableMetrics.
//   3. RegisterSink for each listener, AttachMonitor for each monitor.
//   4. Feed the monitors; call UpdateInputRate whenever the encoder's rate changes.
//   5. DetachMonitor for each monitor, UnregisterSink for each listener,
//      then DestroyBandwidthEvaluator.
// The evaluator owns neither its monitors nor its sinks. An evaluator, its
// monitors and their sinks are one unit, used by one thread at a time.
//
// Units: bandwidths and rates in bytes per second, delays in milliseconds,
// loss ratios as floats from 0 to 1, ticks in host milliseconds. The statistics
// (NetworkMetricsReport, ConvergeTrend) hold bandwidths and rates in bits per
// second.
#ifndef VURO_TREL_BANDWIDTH_EVALUATOR_HPP
#define VURO_TREL_BANDWIDTH_EVALUATOR_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vuro/export.h"
#include "vuro/trel/network_monitor.hpp"
#include "vuro/trel/types.hpp"

namespace DALKVURO {
namespace trel {

// What one adjustment was based on: the merged reports of the current monitors.
// Same layout as NetworkMonitorReport.
struct CompositiveMetrics {
    uint32_t inputRate;      // the encoder's input rate given to UpdateInputRate
    uint32_t outputRate;     // the rate given to UpdateOutputRate
    uint32_t receiveRate;    // sum over the current monitors (wraps modulo 2^32)
    uint32_t qdelay;         // largest queuing delay, ms
    uint32_t rtt;            // largest round-trip time, ms
    uint32_t sendRate;       // sum over the current monitors (wraps modulo 2^32)
    float lossRate;          // largest loss ratio
    uint32_t pktRate;        // always 0
    float smoothedLossRate;  // largest smoothed loss ratio
};
static_assert(sizeof(CompositiveMetrics) == 36, "CompositiveMetrics is nine 32-bit words");
static_assert(offsetof(CompositiveMetrics, receiveRate) == 8, "CompositiveMetrics layout");
static_assert(offsetof(CompositiveMetrics, lossRate) == 24, "CompositiveMetrics layout");
static_assert(offsetof(CompositiveMetrics, smoothedLossRate) == 32, "CompositiveMetrics layout");

// Statistics of one series of adjustments.
struct SeriesMetrics {
    std::vector<double> histogram;  // 21 quantile estimates (0 %, 5 %, ..., 100 %) once enough samples came
    double mean;
    double stdDev;
    double cov;  // stdDev / mean, 0 when the mean is 0
};

// What GetNetworkMetrics fills. The caller owns it.
struct NetworkMetricsReport {
    SeriesMetrics bandwidthMetrics;  // bits per second
    SeriesMetrics recvRateMetrics;   // bits per second
    SeriesMetrics sendRateMetrics;   // bits per second
    SeriesMetrics lossRatioMetrics;  // ratio
    SeriesMetrics rttMetrics;        // ms
    SeriesMetrics qdelayMetrics;     // ms
    float stabilityRatio;            // stable time / (stable + converge time)
    float bandwidthUsage;            // median bandwidth / capacity; written only when a capacity is set
};

// One finished (or, when read, unfinished) converge period of the bandwidth.
struct ConvergeTrend {
    uint32_t m_trend;       // 0 rising, 1 not rising, 3 too few samples
    uint32_t m_timeCost;    // ms the bandwidth took to settle
    double m_startValue;    // bandwidth at the period's start, bits per second
    double m_currentValue;  // bandwidth when the record was made, bits per second
    double m_gap;           // rtt x |current - start| / time cost
};
static_assert(sizeof(ConvergeTrend) == 32, "ConvergeTrend is two words and three doubles");
static_assert(offsetof(ConvergeTrend, m_startValue) == 8, "ConvergeTrend layout");
static_assert(offsetof(ConvergeTrend, m_gap) == 24, "ConvergeTrend layout");

class IBandwidthEvaluator;

// A listener of an evaluator's decisions. The order of the operations is fixed.
class IBandwidthEvaluatorSink {
public:
    // Called once per adjustment with the decided BANDWIDTH_STATE, the bandwidth
    // in bytes per second, the metrics it was based on and the evaluator. The
    // metrics record lives only during the call. A sink may not register or
    // unregister sinks, attach or detach monitors, or destroy the evaluator here.
    virtual void OnAdjustment(uint32_t state, uint32_t bandwidth, const CompositiveMetrics* metrics,
                              IBandwidthEvaluator* evaluator) = 0;
    virtual ~IBandwidthEvaluatorSink() {}
    // The evaluator never calls it; this version does nothing.
    virtual void SetTag(const std::string& tag) { (void)tag; }
};

// The evaluator as the host calls it. The order of the operations is fixed;
// the first two come from INetworkMonitorSink.
class IBandwidthEvaluator : public INetworkMonitorSink {
public:
    // False for null or a sink already registered.
    virtual bool RegisterSink(IBandwidthEvaluatorSink* sink) = 0;
    // False for null or a sink not registered.
    virtual bool UnregisterSink(IBandwidthEvaluatorSink* sink) = 0;
    // Lists the monitor and adds the evaluator to its sinks; false for null, a
    // monitor already attached (logged at level 3), or the monitor's refusal.
    virtual bool AttachMonitor(INetworkMonitor* monitor) = 0;
    // Forgets the monitor and removes the evaluator from its sinks; false for
    // null or a monitor not attached. Detach every monitor before destroying.
    virtual bool DetachMonitor(INetworkMonitor* monitor) = 0;
    // {bandwidth, minimum, maximum} in bytes per second; a 0 keeps that value.
    // Also resets the congestion level to the minimum and the increase ratio's
    // floor and cap to the defaults of the connection type.
    virtual void SetConfig(const uint32_t config[3]) = 0;
    // The encoder's input rate; without a probe the bandwidth rises only while
    // it is not above this rate.
    virtual void UpdateInputRate(uint32_t rate) = 0;
    virtual void UpdateOutputRate(uint32_t rate) = 0;
    // Whether the host can send padding probes; refused while the bandwidth is
    // above the maximum.
    virtual void SetPacing(bool needPacing) = 0;
    virtual void Reserved() = 0;
    virtual void SetReserved(uint32_t value) = 0;
    virtual void SetMaxUdpAdjustInterval(uint32_t ms) = 0;
    virtual void SetTcpAdjustInterval(uint32_t ms) = 0;
    // The text that starts every log line of the evaluator and its parts.
    virtual void SetTag(const std::string& tag) = 0;
    // How often an unchanged decision is logged at level 2 (ms).
    virtual void SetLogInterval(uint32_t ms) = 0;
    // Fills *out from the statistics (EnableMetrics). May append a ConvergeTrend.
    virtual void GetNetworkMetrics(NetworkMetricsReport* out) = 0;
    // The link capacity in bytes per second, for bandwidthUsage; 0 for none.
    virtual void SetCapacity(uint64_t capacity) = 0;
    virtual void GetStabilityRatio(float* out) = 0;
    // Appends the converge records to *out without emptying it first.
    virtual void GetAggressiveSmoothness(std::vector<ConvergeTrend>* out) = 0;
    // Starts collecting statistics; they are logged when the evaluator is destroyed.
    // An adjustment at tick 0: docs/host-guide.md#values-that-stand-for-none.
    virtual void EnableMetrics() = 0;
    virtual void ResetMetrics() = 0;
    // id 0..9 (the VURO_CC_OPTION values of trel_bridge.h), a 4-byte value.
    // 0 stored; -1 id above 9, null value or size other than 4; -2 value out of range.
    virtual int32_t SetOption(uint32_t id, const void* value, uint32_t size) = 0;
};

// A new evaluator for the connection type, starting at initialBandwidth bytes per
// second (0 for 184320). Null for a type other than UDP and TCP. The policy is ignored.
VURO_API IBandwidthEvaluator* CreateBandwidthEvaluator(ConnectionType type, unsigned int initialBandwidth,
                                                       AdjustmentPolicy policy);
// Null does nothing. Detach the evaluator's monitors first.
VURO_API void DestroyBandwidthEvaluator(IBandwidthEvaluator* evaluator);

}  // namespace trel
}  // namespace DALKVURO

#endif  // VURO_TREL_BANDWIDTH_EVALUATOR_HPP
