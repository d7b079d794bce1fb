#include "trel/bandwidth/metrics/quantile_histogram.h"

#include <algorithm>

namespace DALKVURO::trel {

CQuantileHistogram::CQuantileHistogram()
{
    InitMarkers();
}

void CQuantileHistogram::InitMarkers()
{
    const uint32_t n = m_dwMarkerCount;
    if (n < 2) {
        return;
    }
    m_heights.clear();
    m_heights.reserve(n);
    m_increments.assign(n, 0.0);
    for (uint32_t i = 1; i + 1 < n; ++i) {
        m_increments[i] = static_cast<double>(i) / static_cast<double>(n - 1);
    }
    m_increments[n - 1] = 1.0;
    m_desiredPositions.resize(n);
    m_positions.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        m_desiredPositions[i] = static_cast<double>(n - 1) * m_increments[i] + 1.0;
        m_positions[i] = static_cast<int32_t>(i + 1);
    }
}

void CQuantileHistogram::AddSample(double x)
{
    if (m_increments.empty()) {
        return;
    }
    const uint32_t n = m_dwMarkerCount;
    if (m_heights.size() < n) {
        m_heights.push_back(x);
        if (m_heights.size() == n) {
            std::sort(m_heights.begin(), m_heights.end());
        }
        return;
    }

    std::vector<double>& h = m_heights;
    uint32_t k = 1;
    if (x < h[0]) {
        h[0] = x;
    } else if (x >= h[n - 1]) {
        h[n - 1] = x;
        k = n - 1;
    } else {
        while (k < n - 1 && !(h[k] > x)) {
            ++k;
        }
    }
    for (uint32_t i = k; i < n; ++i) {
        ++m_positions[i];
    }
    for (uint32_t i = 0; i < n; ++i) {
        m_desiredPositions[i] += m_increments[i];
    }

    for (uint32_t i = 1; i + 1 < n; ++i) {
        const double d = m_desiredPositions[i] - static_cast<double>(m_positions[i]);
        const int32_t gapAbove = m_positions[i + 1] - m_positions[i];
        const int32_t gapBelow = m_positions[i - 1] - m_positions[i];
        if ((d >= 1.0 && gapAbove > 1) || (d <= -1.0 && gapBelow < -1)) {
            MoveMarker(i, d);
        }
    }
}

// One step of marker i towards its desired position, along the parabola through
// it and its neighbours, or along the straight line to the neighbour when the
// parabola would overtake one of them.
void CQuantileHistogram::MoveMarker(uint32_t i, double d)
{
    std::vector<double>& h = m_heights;
    const std::vector<int32_t>& pos = m_positions;
    const int32_t s = d >= 0.0 ? 1 : -1;
    const double sd = static_cast<double>(s);
    const double below = static_cast<double>(pos[i] - pos[i - 1]);
    const double above = static_cast<double>(pos[i + 1] - pos[i]);
    const double span = static_cast<double>(pos[i + 1] - pos[i - 1]);

    const double q =
        h[i] + sd / span * ((below + sd) * (h[i + 1] - h[i]) / above + (above - sd) * (h[i] - h[i - 1]) / below);
    if (h[i - 1] < q && q < h[i + 1]) {
        h[i] = q;
    } else {
        const uint32_t j = s > 0 ? i + 1 : i - 1;
        h[i] = h[i] + sd * (h[j] - h[i]) / static_cast<double>(pos[j] - pos[i]);
    }
    m_positions[i] += s;
}

}  // namespace DALKVURO::trel
