// The round-trip envelope: the path's minimum round-trip time over the last four
// to five minutes, a slowly smoothed round-trip time, a band that follows the
// minimum, and the trend of the (optionally filtered) samples.
//
// The minimum is kept per bucket of 60 seconds, at most five buckets: a low
// sample ages out when its bucket is dropped, and the minimum over the buckets
// is taken afresh only when a bucket opens.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "frame/tick_stamp.h"
#include "trel/measure/monitor/filter.h"
#include "trel/measure/monitor/ma_envelope.h"
#include "trel/measure/monitor/triple_ma_trend.h"

namespace DALKVURO::trel {

class CRTTMonitor : public IMAEnvelope {
public:
    static constexpr float SMOOTH_ALPHA = 0.02F;
    static constexpr int32_t DEFAULT_UPPER_BOUND_FLOOR_MS = 300;
    static constexpr int32_t LOWER_BOUND_FLOOR_MS = 10;
    static constexpr int32_t LOWER_BOUND_ABOVE_MIN_MS = 50;
    static constexpr int32_t DEFAULT_LONG_WINDOW = 14;
    static constexpr int32_t DEFAULT_SHORT_WINDOW = 7;
    static constexpr uint32_t BUCKET_SECONDS = 60;
    static constexpr std::size_t MAX_BUCKETS = 5;

    CRTTMonitor();
    CRTTMonitor(const CRTTMonitor&) = delete;  // the trend points back here
    CRTTMonitor& operator=(const CRTTMonitor&) = delete;

    // Filter (not owned) that every sample passes first; null for none.
    void SetFilter(IFilter* filter) { m_filter = filter; }

    // One round-trip sample in milliseconds at the host's tick.
    void Update(uint32_t nowTick, int32_t rttMs);

    int32_t MinRtt() const { return m_minRtt; }
    int32_t SmoothedRtt() const { return m_smoothedRtt; }
    int32_t LastRtt() const { return m_lastRtt; }
    ITrend& Trend() { return m_trend; }
    const ITrend& Trend() const { return m_trend; }

    // Replaces the measured minimum until the next bucket opens (smaller samples still lower it).
    void SetMinRtt(int32_t ms) { m_minRtt = ms; }
    void SetUpperBoundFloor(int32_t ms) { m_upperBoundFloor = ms; }
    void SetLongWindow(int32_t size) { m_longWindowSize = size; }
    void SetShortWindow(int32_t size) { m_shortWindowSize = size; }

    int32_t GetUpperBound() const override;
    int32_t GetLowerBound() const override;
    int32_t GetLongWindow() const override { return m_longWindowSize; }
    int32_t GetShortWindow() const override { return m_shortWindowSize; }

private:
    void OpenBucket(uint32_t nowTick, int32_t rttMs);

    int32_t m_minRtt = 0;
    int32_t m_lastRtt = 0;
    int32_t m_smoothedRtt = 0;
    int32_t m_upperBoundFloor = DEFAULT_UPPER_BOUND_FLOOR_MS;
    int32_t m_longWindowSize = DEFAULT_LONG_WINDOW;
    int32_t m_shortWindowSize = DEFAULT_SHORT_WINDOW;
    CTickStamp m_bucketTick;                            // when the newest bucket opened
    std::array<int32_t, MAX_BUCKETS> m_bucketMinima{};  // oldest first
    std::size_t m_bucketCount = 0;
    CTripleMATrend m_trend;
    IFilter* m_filter = nullptr;
};

}  // namespace DALKVURO::trel
