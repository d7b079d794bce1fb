// How quickly the evaluator's bandwidth settles.
//
// From its first update on, time is split into converge periods, from a start
// until the bandwidth's standard deviation has stayed at or below a threshold for
// a stable time, and stable periods, until the deviation rises above it again.
// A converge period ends when low deviation is entered (the wait for stability
// already counts as stable time). The stability ratio is the stable time over
// the sum of both, and every finished converge period leaves a ConvergeTrend
// record: how long it took and how hard the bandwidth moved meanwhile.
//
// Ticks are the host's ticks as given; differences are plain 32-bit unsigned
// subtractions. None of this feeds back into the bandwidth decisions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trel/bandwidth/metrics/running_stats.h"
#include "trel/bandwidth/metrics/trend_detector.h"
#include "vuro/trel/bandwidth_evaluator.hpp"

namespace DALKVURO::trel {

class CNetworkStability {
public:
    enum STABILITY_STATE : uint32_t { ST_INIT = 0, ST_LOW_DEV = 1, ST_STABLE = 2 };

    static constexpr uint32_t DEFAULT_STABLE_TIME_MS = 5000;
    static constexpr float DEFAULT_STD_DEV_THRESHOLD_BPS = 15360.0F;

    // One step with the series after its newest sample; rtt in ms weighs the
    // record that a stable period's end may add.
    void CalStability(uint32_t now, const CRunningStats& runningStats, uint32_t rtt);

    // Counts the unfinished period in as if it ended now. Each call that finds an
    // unfinished converge period appends a record for it, so repeated calls
    // append repeated records.
    float GetStabilityRatio(uint32_t now, const CRunningStats& runningStats, uint32_t rtt);

    // Appends the records, oldest first, to `out` without emptying it.
    void GetAggressiveSmoothness(std::vector<ConvergeTrend>& out) const;

    // Starts over at the next step; the records, thresholds and tag stay.
    void Reset();

    // Records the converge period that ended on entering low deviation, unless
    // low deviation was entered right at its start.
    void AddConvergeTrend(double current, uint32_t rtt);
    void PrintConvergeTrend(double current, double start, uint32_t timeCost) const;

    void SetStableTimeMs(uint32_t ms) { m_dwStableTimeMs = ms; }
    void SetStdDevThreshold(float bitsPerSecond) { m_fStdDevThreshold = bitsPerSecond; }
    void SetTag(const std::string& tag);

    STABILITY_STATE State() const { return m_state; }
    uint32_t StableTime() const { return m_stableTime; }
    uint32_t ConvergeTime() const { return m_convergeTime; }
    uint32_t ConvergeStartTick() const { return m_dwConvergeStartTick; }
    uint32_t LowDevStartTick() const { return m_dwLowDevStartTick; }
    const std::vector<ConvergeTrend>& Records() const { return m_aggressiveSmoothness; }

private:
    void StartConvergePeriod(uint32_t now, const CRunningStats& runningStats);
    // In a stable period: logs and records the converge period that led to it,
    // and answers its converge time (0 when it was stable from its start).
    uint32_t RecordStableConvergePeriod(const CRunningStats& runningStats, uint32_t rtt);
    void AppendConvergeTrend(double current, uint32_t rtt, uint32_t timeCost);
    void LogTransition(const char* transition) const;

    STABILITY_STATE m_state = ST_INIT;
    bool m_bStarted = false;
    // Whether the current converge period has entered low deviation; until it
    // has, the low-deviation tick belongs to an earlier period.
    bool m_bLowDevInPeriod = false;
    uint32_t m_stableTime = 0;
    uint32_t m_convergeTime = 0;
    uint32_t m_dwLowDevStartTick = 0;
    uint32_t m_dwConvergeStartTick = 0;
    double m_startMedian = 0.0;
    double m_startValue = 0.0;
    std::vector<ConvergeTrend> m_aggressiveSmoothness;
    uint32_t m_dwStableTimeMs = DEFAULT_STABLE_TIME_MS;
    float m_fStdDevThreshold = DEFAULT_STD_DEV_THRESHOLD_BPS;
    CTrendDetector m_trendDetector;
    std::string m_tag;
};

}  // namespace DALKVURO::trel
