/*
 * Feeds each adjustment's figures into seven running series and condenses them into a report on
 * request. Update also drives the stability judgement, which sees the short bandwidth window,
 * whereas the ratio in the report is asked for with the whole-life bandwidth series.
 */
#include "trel/bandwidth/metrics/network_metrics.h"

#include "trel/bandwidth/metrics/network_metrics_report.h"
#include "trel/bit_rate.h"

namespace DALKVURO::trel {

void CNetworkMetrics::Update(uint32_t now, uint32_t bandwidth, uint32_t recvRate, uint32_t sendRate, uint32_t rtt,
                             uint32_t qdelay, float lossRatio)
{
    m_bandwidthStats.Push(bandwidth);
    m_stabilityStats.Push(bandwidth);
    m_recvRateStats.Push(recvRate);
    m_sendRateStats.Push(sendRate);
    // The stability sees the window series with this adjustment already in it.
    m_stability.CalStability(now, m_stabilityStats, rtt);
    m_lossRatioStats.Push(static_cast<double>(lossRatio));
    m_rttStats.Push(rtt);
    m_qdelayStats.Push(qdelay);
    m_dwLastUpdateTick = now;
}

// Reset and SetTag reach the series through this list alone. A new series needs an entry here and
// a higher SERIES_COUNT; a missing entry would leave a null pointer that both loops dereference.
std::array<CRunningStats*, CNetworkMetrics::SERIES_COUNT> CNetworkMetrics::AllSeries()
{
    return {&m_bandwidthStats, &m_stabilityStats, &m_recvRateStats, &m_sendRateStats,
            &m_lossRatioStats, &m_rttStats,       &m_qdelayStats};
}

void CNetworkMetrics::Reset()
{
    for (CRunningStats* stats : AllSeries()) {
        stats->Clear();
    }
    m_stability.Reset();
}

void CNetworkMetrics::GetNetworkMetrics(uint32_t now, uint32_t rtt, uint64_t capacity, NetworkMetricsReport& out)
{
    GetBandwidthMetrics(out.bandwidthMetrics);
    GetRecvRateMetrics(out.recvRateMetrics);
    GetSendRateMetrics(out.sendRateMetrics);
    GetLossRatioMetrics(out.lossRatioMetrics);
    GetRttMetrics(out.rttMetrics);
    GetQdelayMetrics(out.qdelayMetrics);
    // Not a plain read: the call can append a converge record, so asking twice can leave two.
    out.stabilityRatio = GetStabilityRatio(now, rtt);
    // The series is in bits per second, so the capacity is converted first. A capacity of 1000000
    // bytes per second with a median of 6000000 bits per second gives a usage of 0.75.
    if (capacity != 0) {
        const uint64_t capacityBitsPerSecond = capacity * BITS_PER_BYTE;
        out.bandwidthUsage =
            static_cast<float>(MedianOf(out.bandwidthMetrics.histogram)) / static_cast<float>(capacityBitsPerSecond);
    }
}

void CNetworkMetrics::SetTag(const std::string& tag)
{
    m_tag = tag;
    for (CRunningStats* stats : AllSeries()) {
        stats->SetTag(tag);
    }
    m_stability.SetTag(tag);
}

void CNetworkMetrics::Fill(const CRunningStats& stats, SeriesMetrics& out)
{
    out.histogram = stats.Heights();
    out.mean = stats.Count() > 0 ? stats.Mean() : 0.0;
    out.stdDev = stats.StandardDeviation();
    // A zero mean yields 0 instead of a division by zero. A deviation of 50 around a mean of 200
    // gives 0.25.
    out.cov = stats.Mean() != 0.0 ? stats.StandardDeviation() / stats.Mean() : 0.0;
}

}  // namespace DALKVURO::trel
