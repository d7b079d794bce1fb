/*
 * Splits an evaluator's life into time spent converging and time spent stable, judged by the
 * standard deviation of the bandwidth. CalStability is called once per sample, after the sample
 * has been pushed, and moves through initial, low-deviation and stable states. Leaving the stable
 * state books both times and opens the next converge period. GetStabilityRatio adds the unfinished
 * stretch to these totals. Each completed or queried converge period can leave a record that
 * GetAggressiveSmoothness hands out.
 */
#include "trel/bandwidth/metrics/network_stability.h"

#include <cmath>

#include "trel/trel_log.h"

namespace DALKVURO::trel {

void CNetworkStability::LogTransition(const char* transition) const
{
    TREL_LOG(VERBOSE, "CNetworkStability::CalStability: " << transition << ", m_stableTime =  " << m_stableTime
                                                          << ", m_convergeTime = " << m_convergeTime);
}

// Leaves m_dwLowDevStartTick alone; the cleared m_bLowDevInPeriod marks that tick as belonging to
// an earlier period.
void CNetworkStability::StartConvergePeriod(uint32_t now, const CRunningStats& runningStats)
{
    m_dwConvergeStartTick = now;
    m_startMedian = runningStats.Median();
    m_startValue = runningStats.Last();
    m_bLowDevInPeriod = false;
}

void CNetworkStability::CalStability(uint32_t now, const CRunningStats& runningStats, uint32_t rtt)
{
    // The period starts with the first sample rather than at construction, so idle time before it
    // is not counted as converging. After a Reset the same path starts over and resets the trend
    // detector.
    if (!m_bStarted) {
        StartConvergePeriod(now, runningStats);
        m_trendDetector.Reset(runningStats.Last());
        m_bStarted = true;
    }
    m_trendDetector.AddSample(runningStats.Last());

    const double sd = runningStats.StandardDeviation();
    const auto threshold = static_cast<double>(m_fStdDevThreshold);
    TREL_LOG(VERBOSE, "CNetworkStability::CalStability: runningStats.StandardDeviation() = " << sd);

    switch (m_state) {
        case ST_INIT:
            // If the deviation is low on the very call that started the period, both start ticks
            // are equal and the converge time is 0.
            if (sd <= threshold) {
                m_state = ST_LOW_DEV;
                m_dwLowDevStartTick = now;
                m_bLowDevInPeriod = true;
                LogTransition("ST_INIT --> ST_LOW_DEV");
            }
            break;
        case ST_LOW_DEV:
            if (sd <= threshold) {
                // The unsigned difference stays right across a tick wrap. Entering low deviation
                // and becoming stable take separate calls, since each call makes one transition at
                // most.
                if (now - m_dwLowDevStartTick >= m_dwStableTimeMs) {
                    m_state = ST_STABLE;
                    LogTransition("ST_LOW_DEV --> ST_STABLE");
                }
            } else {
                // The converge period goes on from its old start.
                m_state = ST_INIT;
                // m_bLowDevInPeriod stays true, and the old low-deviation tick remains until the
                // next entry overwrites it.
                LogTransition("ST_LOW_DEV --> ST_INIT");
            }
            break;
        case ST_STABLE:
        default:
            if (sd > threshold) {
                m_state = ST_INIT;
                // Must run before StartConvergePeriod, which overwrites the start tick, median and
                // value used here. With a period from 1000, low deviation from 4000 and the exit
                // at 10000, 3000 ms go to converging and 6000 ms to stable time, a ratio of 0.67.
                m_convergeTime += RecordStableConvergePeriod(runningStats, rtt);
                // The stable time counts from the entry into low deviation.
                m_stableTime += now - m_dwLowDevStartTick;
                StartConvergePeriod(now, runningStats);
                LogTransition("ST_STABLE --> ST_INIT");
            }
            break;
    }
}

uint32_t CNetworkStability::RecordStableConvergePeriod(const CRunningStats& runningStats, uint32_t rtt)
{
    if (m_dwLowDevStartTick == m_dwConvergeStartTick) {
        return 0;
    }
    const uint32_t timeCost = m_dwLowDevStartTick - m_dwConvergeStartTick;
    // The log line compares medians, while the stored record compares the last values.
    PrintConvergeTrend(runningStats.Median(), m_startMedian, timeCost);
    AddConvergeTrend(runningStats.Last(), rtt);
    return timeCost;
}

// Adds the open stretch to local copies, so repeated calls do not count time twice, though each
// one may append another record.
float CNetworkStability::GetStabilityRatio(uint32_t now, const CRunningStats& runningStats, uint32_t rtt)
{
    uint32_t stable = m_stableTime;
    uint32_t converge = m_convergeTime;
    if (m_state == ST_STABLE) {
        converge += RecordStableConvergePeriod(runningStats, rtt);
        stable += now - m_dwLowDevStartTick;
    } else if (m_dwConvergeStartTick != now) {
        const uint32_t sinceStart = now - m_dwConvergeStartTick;
        // Until the stable state is reached, all the time since the start counts as converging,
        // including a current low-deviation stretch.
        converge += sinceStart;
        PrintConvergeTrend(runningStats.Median(), m_startMedian, sinceStart);
        if (m_bStarted && !m_bLowDevInPeriod) {
            // The low-deviation tick is left from an earlier period (or was never
            // set): the period so far has cost the time since its start.
            AppendConvergeTrend(runningStats.Last(), rtt, sinceStart);
        } else {
            // With low deviation seen in this period, the record's cost ends at the latest entry
            // into it, not at the present tick.
            AddConvergeTrend(runningStats.Last(), rtt);
        }
    }
    TREL_LOG(VERBOSE, "CNetworkStability::GetStabilityRatio: stableTime = "
                          << stable << ", m_stableTime = " << m_stableTime << ", convergeTime = " << converge
                          << ", m_convergeTime = " << m_convergeTime);
    const uint32_t total = stable + converge;
    // No time booked or open gives a ratio of 0 instead of a division by zero.
    if (total == 0) {
        return 0.0F;
    }
    return static_cast<float>(stable) / static_cast<float>(total);
}

void CNetworkStability::GetAggressiveSmoothness(std::vector<ConvergeTrend>& out) const
{
    TREL_LOG(INFO, "CNetworkStability::GetAggressiveSmoothness: m_aggressiveSmoothness.size() = "
                       << static_cast<uint64_t>(m_aggressiveSmoothness.size()));
    // Appends to what the caller passes in and keeps the records here, so a second call delivers
    // them again.
    out.insert(out.end(), m_aggressiveSmoothness.begin(), m_aggressiveSmoothness.end());
}

void CNetworkStability::Reset()
{
    m_state = ST_INIT;
    m_bStarted = false;
    m_bLowDevInPeriod = false;
    m_stableTime = 0;
    m_convergeTime = 0;
    m_dwLowDevStartTick = 0;
    m_dwConvergeStartTick = 0;
    m_startMedian = 0.0;
    m_startValue = 0.0;
}

void CNetworkStability::AddConvergeTrend(double current, uint32_t rtt)
{
    // Equal ticks mean a time cost of 0, by which AppendConvergeTrend would divide.
    if (m_dwLowDevStartTick == m_dwConvergeStartTick) {
        return;
    }
    AppendConvergeTrend(current, rtt, m_dwLowDevStartTick - m_dwConvergeStartTick);
}

// The gap is the bandwidth change per round trip over the converge time.
void CNetworkStability::AppendConvergeTrend(double current, uint32_t rtt, uint32_t timeCost)
{
    ConvergeTrend record{};
    record.m_trend = m_trendDetector.getTrend();
    record.m_timeCost = timeCost;
    record.m_startValue = m_startValue;
    record.m_currentValue = current;
    // The caller guarantees a non-zero time cost. An rtt of 50 ms and a change of 200000 bits per
    // second over 2000 ms give 50 * 200000 / 2000 = 5000.
    record.m_gap = static_cast<double>(rtt) * std::fabs(current - m_startValue) / static_cast<double>(timeCost);
    m_aggressiveSmoothness.push_back(record);
}

// The gap logged here is the plain distance between the medians, not the per-round-trip figure
// kept in the records.
void CNetworkStability::PrintConvergeTrend(double current, double start, uint32_t timeCost) const
{
    if (current > start) {
        TREL_LOG(INFO, "CNetworkMetrics::PrintConvergeTrend, upgrading, time_cost = "
                           << timeCost << ", startMedian = " << start << ", currentMedian = " << current
                           << ", gap = " << current - start);
    } else if (start > current) {
        TREL_LOG(INFO, "CNetworkMetrics::PrintConvergeTrend, downgrading, time_cost = "
                           << timeCost << ", startMedian = " << start << ", currentMedian = " << current
                           << ", gap = " << start - current);
    } else {
        TREL_LOG(INFO, "CNetworkMetrics::PrintConvergeTrend, No trend, time_cost = "
                           << timeCost << ", startMedian = " << start << ", currentMedian = " << current
                           << ", gap = " << start - current);
    }
}

void CNetworkStability::SetTag(const std::string& tag)
{
    m_tag = tag;
    m_trendDetector.SetTag(tag);
}

}  // namespace DALKVURO::trel
