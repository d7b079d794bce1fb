#include "trel/bandwidth/metrics/trend_detector.h"

#include <cmath>

#include "trel/trel_log.h"

namespace DALKVURO::trel {

namespace {

// A sequence rises when most of its movement was net gain and it rose at more
// than about half of its steps, or when it rose at two steps in three and a bit
// under half its movement was net gain. The thresholds are single-precision
// values compared in double.
constexpr double STRONG_NET_GAIN = static_cast<double>(0.55F);
constexpr double STRONG_RISE_SHARE = static_cast<double>(0.54F);
constexpr double WEAK_NET_GAIN = static_cast<double>(0.45F);
constexpr double WEAK_RISE_SHARE = static_cast<double>(0.66F);

}  // namespace

void CTrendDetector::Reset(double firstValue)
{
    m_sampleCount = 0;
    m_firstValue = firstValue;
    m_lastValue = firstValue;
    m_riseCount = 0;
    m_sumOfMoves = 0.0;
}

void CTrendDetector::AddSample(double value)
{
    ++m_sampleCount;
    if (value > m_lastValue) {
        ++m_riseCount;
    }
    m_sumOfMoves += std::fabs(value - m_lastValue);
    m_lastValue = value;
}

uint32_t CTrendDetector::getTrend() const
{
    if (m_sampleCount == 1) {
        TREL_LOG(INFO,
                 "CTrendDetector::getTrend: no enough samples to get the trend, m_sampleCount = " << m_sampleCount);
        return TREND_TOO_FEW_SAMPLES;
    }
    // With no sample the divisor wraps to 2^32 - 1 and the net gain is 0 / 0,
    // which fails every comparison: not rising.
    const double riseShare = static_cast<double>(m_riseCount) / static_cast<double>(m_sampleCount - 1U);
    const double netGain = (m_lastValue - m_firstValue) / m_sumOfMoves;
    const bool rising = (netGain > STRONG_NET_GAIN && riseShare > STRONG_RISE_SHARE) ||
                        (netGain > WEAK_NET_GAIN && riseShare > WEAK_RISE_SHARE);
    return rising ? TREND_RISING : TREND_NOT_RISING;
}

}  // namespace DALKVURO::trel
