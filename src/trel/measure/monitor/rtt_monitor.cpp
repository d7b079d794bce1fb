/*
 * Turns round-trip samples into a minimum, a smoothed value and a trend. Each sample is filtered,
 * then enters the bucketed minimum, and only then the smoothed value, which is clamped to that
 * minimum. The band is derived from the minimum on each call, so it moves as soon as the minimum
 * does.
 */
#include "trel/measure/monitor/rtt_monitor.h"

#include <algorithm>

#include "frame/numeric.h"
#include "trel/measure/monitor/delay_math.h"
#include "trel/measure/monitor/trend_weights.h"

namespace DALKVURO::trel {

CRTTMonitor::CRTTMonitor() : m_trend(this, TREND_ALPHA_FAST, TREND_ALPHA_SLOW, TREND_ALPHA_MID) {}

int32_t CRTTMonitor::GetUpperBound() const
{
    // A minimum of 200 ms gives 400; at 100 ms the doubled 200 loses to the default floor of 300.
    return std::max(WrappingDouble(m_minRtt), m_upperBoundFloor);
}

int32_t CRTTMonitor::GetLowerBound() const
{
    return std::max(WrappingAdd(m_minRtt, LOWER_BOUND_ABOVE_MIN_MS), LOWER_BOUND_FLOOR_MS);
}

void CRTTMonitor::Update(uint32_t nowTick, int32_t rttMs)
{
    if (m_filter != nullptr) {
        rttMs = m_filter->Filter(rttMs);
    }
    m_lastRtt = rttMs;

    if (m_bucketCount == 0 || m_bucketTick.HasElapsedSeconds(nowTick, BUCKET_SECONDS)) {
        OpenBucket(nowTick, rttMs);
    } else {
        int32_t& newest = m_bucketMinima[m_bucketCount - 1];
        newest = std::min(newest, rttMs);
        // A sample can only lower the newest bucket, so comparing it with the running minimum is
        // enough and the older buckets need no scan.
        m_minRtt = std::min(m_minRtt, rttMs);
    }

    // The smoothed value starts at 0 and never falls below the minimum, so the
    // first sample sets it; later ones move it by 2 % of the difference.
    const int32_t smoothed = TruncateTo<int32_t>(SMOOTH_ALPHA * static_cast<float>(rttMs) +
                                                 (1.0F - SMOOTH_ALPHA) * static_cast<float>(m_smoothedRtt));
    m_smoothedRtt = std::max(m_minRtt, smoothed);

    m_trend.AddSample(rttMs);
}

void CRTTMonitor::OpenBucket(uint32_t nowTick, int32_t rttMs)
{
    if (m_bucketCount == MAX_BUCKETS) {
        // Shifting down drops the oldest minimum and keeps the newest at m_bucketCount - 1, where
        // Update looks for it.
        std::copy(m_bucketMinima.begin() + 1, m_bucketMinima.end(), m_bucketMinima.begin());
        --m_bucketCount;
    }
    m_bucketMinima[m_bucketCount++] = rttMs;
    m_minRtt = *std::min_element(m_bucketMinima.begin(), m_bucketMinima.begin() + m_bucketCount);
    m_bucketTick.Set(nowTick);
}

}  // namespace DALKVURO::trel
