// The statistics an evaluator keeps of its adjustments, for the host and for the
// report it writes when it is destroyed. Nothing in the bandwidth decisions
// reads them.
//
// After each adjustment the evaluator pushes the bandwidth, receive and send
// rates (bits per second), the largest loss ratio, round-trip time and queuing
// delay (ms). The bandwidth goes into two series: one over the whole life, and
// one whose moments the evaluator clears every few seconds, so that the
// stability judges the deviation of a recent window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "trel/bandwidth/metrics/network_stability.h"
#include "trel/bandwidth/metrics/running_stats.h"
#include "vuro/trel/bandwidth_evaluator.hpp"

namespace DALKVURO::trel {

class CNetworkMetrics {
public:
    // As a float 2^53; kept for option 7 only.
    static constexpr uint32_t DEFAULT_METRICS_WORD = 0x5A000000U;

    // Rates in bits per second, rtt and qdelay in ms.
    void Update(uint32_t now, uint32_t bandwidth, uint32_t recvRate, uint32_t sendRate, uint32_t rtt, uint32_t qdelay,
                float lossRatio);

    // Zeroes every series' moments and restarts the stability; the quantile
    // estimates, the converge records and the thresholds stay.
    void Reset();

    // The evaluator's periodic clear of the bandwidth window the stability reads.
    void ClearStabilityWindow() { m_stabilityStats.Clear(); }

    void GetBandwidthMetrics(SeriesMetrics& out) const { Fill(m_bandwidthStats, out); }
    void GetRecvRateMetrics(SeriesMetrics& out) const { Fill(m_recvRateStats, out); }
    void GetSendRateMetrics(SeriesMetrics& out) const { Fill(m_sendRateStats, out); }
    void GetLossRatioMetrics(SeriesMetrics& out) const { Fill(m_lossRatioStats, out); }
    void GetRttMetrics(SeriesMetrics& out) const { Fill(m_rttStats, out); }
    void GetQdelayMetrics(SeriesMetrics& out) const { Fill(m_qdelayStats, out); }

    // The stability ratio over the whole-life bandwidth series, with the side
    // effects of CNetworkStability::GetStabilityRatio.
    float GetStabilityRatio(uint32_t now, uint32_t rtt)
    {
        return m_stability.GetStabilityRatio(now, m_bandwidthStats, rtt);
    }

    // Fills the six series, the stability ratio (as above) and, when a capacity in
    // bytes per second is given, the bandwidth usage: the median bandwidth over
    // the capacity in bits per second. Without a capacity the usage is left as is.
    void GetNetworkMetrics(uint32_t now, uint32_t rtt, uint64_t capacity, NetworkMetricsReport& out);

    void GetAggressiveSmoothness(std::vector<ConvergeTrend>& out) const { m_stability.GetAggressiveSmoothness(out); }

    void SetMetricsWord(uint32_t word) { m_metricsWord = word; }
    void SetStableTimeMs(uint32_t ms) { m_stability.SetStableTimeMs(ms); }
    void SetStdDevThreshold(float bitsPerSecond) { m_stability.SetStdDevThreshold(bitsPerSecond); }
    void SetTag(const std::string& tag);

    const CRunningStats& BandwidthStats() const { return m_bandwidthStats; }
    const CRunningStats& StabilityStats() const { return m_stabilityStats; }
    const CNetworkStability& Stability() const { return m_stability; }
    uint32_t LastUpdateTick() const { return m_dwLastUpdateTick; }
    uint32_t MetricsWord() const { return m_metricsWord; }

private:
    static constexpr std::size_t SERIES_COUNT = 7;

    static void Fill(const CRunningStats& stats, SeriesMetrics& out);
    std::array<CRunningStats*, SERIES_COUNT> AllSeries();

    uint32_t m_dwLastUpdateTick = 0;
    uint32_t m_metricsWord = DEFAULT_METRICS_WORD;
    std::string m_tag;
    CRunningStats m_bandwidthStats;
    CRunningStats m_stabilityStats;
    CRunningStats m_recvRateStats;
    CRunningStats m_sendRateStats;
    CRunningStats m_lossRatioStats;
    CRunningStats m_rttStats;
    CRunningStats m_qdelayStats;
    CNetworkStability m_stability;
};

}  // namespace DALKVURO::trel
