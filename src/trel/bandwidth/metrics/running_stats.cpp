#include "trel/bandwidth/metrics/running_stats.h"

#include <cmath>

namespace DALKVURO::trel {

void CRunningStats::Push(double x)
{
    m_last = x;
    m_bHasValue = true;
    m_histogram.AddSample(x);
    // The count wraps rather than overflows; it would take decades of adjustments.
    const auto n = static_cast<int32_t>(static_cast<uint32_t>(m_count) + 1U);
    m_count = n;
    const auto dn = static_cast<double>(n);
    m_mean = m_mean + (x - m_mean) / dn;
    m_meanOfSquares = m_meanOfSquares + (x * x - m_meanOfSquares) / dn;
    if (n > 1) {
        const double v = (m_meanOfSquares - m_mean * m_mean) * dn;
        m_stdDev = v > 0.0 ? std::sqrt(v / (dn - 1.0)) : 0.0;
    }
}

void CRunningStats::Clear()
{
    m_count = 0;
    m_mean = 0.0;
    m_meanOfSquares = 0.0;
    m_stdDev = 0.0;
    m_last = 0.0;
    m_bHasValue = false;
}

double CRunningStats::Median() const
{
    const std::vector<double>& h = m_histogram.Heights();
    const std::size_t n = h.size();
    if (n == 0) {
        return 0.0;
    }
    if (n % 2 == 1) {
        return h[n / 2];
    }
    return (h[n / 2 - 1] + h[n / 2]) * 0.5;
}

void CRunningStats::SetTag(const std::string& tag)
{
    m_tag = tag;
    m_histogram.SetTag(tag);
}

}  // namespace DALKVURO::trel
