// The sender's rate controller.
//
// A report from a monitor is stored; once the set of reports is complete (or the
// adjustment interval has passed) one cycle runs: merge the current reports,
// reduce them to one decision, let the probe trigger hold it, move the
// bandwidth, and tell the sinks. The parts keep their own state: the monitor
// entries, the congestion level, the lossy-link detector, the probe trigger and
// the statistics.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/tick_stamp.h"
#include "trel/bandwidth/congestion_control.h"
#include "trel/bandwidth/inherent_loss_detector.h"
#include "trel/bandwidth/metrics/network_metrics.h"
#include "trel/bandwidth/monitor_entries.h"
#include "trel/bandwidth/padding_probe_trigger.h"
#include "trel/sink_set.h"
#include "vuro/trel/bandwidth_evaluator.hpp"

namespace DALKVURO::trel {

class CBandwidthEvaluator : public IBandwidthEvaluator {
public:
    static constexpr uint32_t DEFAULT_BANDWIDTH = 184320;      // bytes per second
    static constexpr uint32_t DEFAULT_MIN_BANDWIDTH = 15360;   // bytes per second
    static constexpr uint32_t DEFAULT_MAX_BANDWIDTH = 460800;  // bytes per second
    static constexpr float DEFAULT_ESTIMATE_FACTOR = 0.95F;
    static constexpr uint32_t DEFAULT_LOG_INTERVAL_MS = 60000;
    static constexpr uint32_t DEFAULT_ADJUST_INTERVAL_MS = 600;

    CBandwidthEvaluator(bool isUdp, uint32_t initialBandwidth);
    ~CBandwidthEvaluator() override;
    CBandwidthEvaluator(const CBandwidthEvaluator&) = delete;
    CBandwidthEvaluator& operator=(const CBandwidthEvaluator&) = delete;

    void OnNetworkMonitorReport(uint32_t nowTick, uint32_t state, const NetworkMonitorReport* report,
                                INetworkMonitor* monitor) override;
    bool RegisterSink(IBandwidthEvaluatorSink* sink) override;
    bool UnregisterSink(IBandwidthEvaluatorSink* sink) override;
    bool AttachMonitor(INetworkMonitor* monitor) override;
    bool DetachMonitor(INetworkMonitor* monitor) override;
    void SetConfig(const uint32_t config[3]) override;
    void UpdateInputRate(uint32_t rate) override { m_inputRate = rate; }
    void UpdateOutputRate(uint32_t rate) override { m_outputRate = rate; }
    void SetPacing(bool needPacing) override;
    void Reserved() override {}
    void SetReserved(uint32_t value) override { (void)value; }
    void SetMaxUdpAdjustInterval(uint32_t ms) override { m_udpAdjustInterval = ms; }
    void SetTcpAdjustInterval(uint32_t ms) override { m_tcpAdjustInterval = ms; }
    void SetTag(const std::string& tag) override;
    void SetLogInterval(uint32_t ms) override { m_logInterval = ms; }
    void GetNetworkMetrics(NetworkMetricsReport* out) override;
    void SetCapacity(uint64_t capacity) override { m_capacity = capacity; }
    void GetStabilityRatio(float* out) override;
    void GetAggressiveSmoothness(std::vector<ConvergeTrend>* out) override;
    void EnableMetrics() override { m_metricsEnabled = true; }
    void ResetMetrics() override;
    int32_t SetOption(uint32_t id, const void* value, uint32_t size) override;

    // Whether the stored reports call for an adjustment now.
    virtual bool IsTimeToAdjust(uint32_t nowTick);

    // Lists a monitor without touching its sinks; false (and a warning) when listed already.
    bool Register(INetworkMonitor* monitor);
    // Forgets a monitor without touching its sinks; false when not listed.
    bool Unregister(INetworkMonitor* monitor);
    // Copies the monitor's entry; false when it has none.
    bool GetReport(const INetworkMonitor* monitor, MonitorEntry* out) const;

    uint32_t Bandwidth() const { return m_bandwidth; }
    uint32_t CurrentState() const { return m_currentState; }
    const CongestionControl& Congestion() const { return m_congestionControl; }
    const InherentLossDetector& LossDetector() const { return m_lossDetector; }
    const CPaddingProbeTrigger& ProbeTrigger() const { return m_probeTrigger; }
    const CNetworkMetrics& NetworkMetrics() const { return m_networkMetrics; }

private:
    // The cycle and its merge (evaluator_cycle.cpp).
    void UpdateReport(uint32_t nowTick, uint32_t state, const NetworkMonitorReport* report, INetworkMonitor* monitor);
    void GetCompositiveMetrics(uint32_t nowTick, CompositiveMetrics* out, uint32_t* state);
    bool OnNetworkAdjustment(uint32_t nowTick, uint32_t totalPktRate, uint32_t maxPktRate) const;
    void Move(uint32_t nowTick, uint32_t* state, const CompositiveMetrics& metrics);
    void Adjustment(uint32_t nowTick, uint32_t state, uint32_t bandwidth, CompositiveMetrics* metrics);
    void RecordMetrics(uint32_t nowTick, uint32_t bandwidth, const CompositiveMetrics& metrics);

    // The bandwidth moves (bandwidth_moves.cpp).
    void AdjustBandwidthDownForUDP(uint32_t nowTick, uint32_t* state, uint32_t recvRate, float smoothedLossRate);
    void HandleInherentLossWhenBandwidthDown(uint32_t nowTick, uint32_t* state, float smoothedLossRate);
    void HandleLossyDetectionResult(uint32_t* state);
    uint32_t GetUDPEstiBW(uint32_t recvRate) const;
    void AdjustBandwidthDownForTCP(const uint32_t* state, uint32_t recvRate);
    void AdjustBandwidthUp(uint32_t nowTick, uint32_t* state, uint32_t recvRate, float lossRate,
                           float smoothedLossRate);
    float DoAdjustBandwidthUp(uint32_t* newBandwidth, float lossRate) const;

    void ResetCongestionControl();
    void OutputNetworkMetrics();

    InherentLossDetector m_lossDetector;
    CNetworkMetrics m_networkMetrics;
    NetworkMetricsReport m_metricsReport{};  // filled and logged at destruction
    MonitorEntries m_monitors;
    AddressOrderedSinks<IBandwidthEvaluatorSink> m_sinks;
    const bool m_isUdp;
    float m_estimateFactor = DEFAULT_ESTIMATE_FACTOR;
    float m_lowerBoundFactor = 0.0F;
    uint32_t m_currentState = 0;     // the last decision as sent
    uint32_t m_lastLoggedState = 0;  // the last decision logged at level 2
    uint32_t m_bandwidth;            // bytes per second
    uint32_t m_minBandwidth = DEFAULT_MIN_BANDWIDTH;
    uint32_t m_maxBandwidth = DEFAULT_MAX_BANDWIDTH;
    uint32_t m_outputRate = 0;
    uint32_t m_inputRate = 0;
    CongestionControl m_congestionControl;
    CTickStamp m_adjustTimer;
    CTickStamp m_logTimer;
    CPaddingProbeTrigger m_probeTrigger;
    std::string m_tag;
    uint32_t m_logInterval = DEFAULT_LOG_INTERVAL_MS;
    uint32_t m_udpAdjustInterval = DEFAULT_ADJUST_INTERVAL_MS;
    uint32_t m_tcpAdjustInterval = DEFAULT_ADJUST_INTERVAL_MS;
    uint32_t m_lastMetricsTick = 0;
    uint32_t m_stabilityWindowStart = 0;  // 0: not started
    uint32_t m_lastRtt = 0;               // ms
    uint64_t m_capacity = 0;              // bytes per second, 0 for none
    bool m_metricsEnabled = false;
};

}  // namespace DALKVURO::trel
