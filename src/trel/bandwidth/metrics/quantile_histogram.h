// Estimates of the 0 %, 5 %, ..., 100 % quantiles of every sample a series has
// seen, kept in constant memory by moving 21 markers (the P-square method of
// Jain and Chlamtac).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DALKVURO::trel {

class CQuantileHistogram {
public:
    static constexpr uint32_t MARKER_COUNT = 21;

    CQuantileHistogram();

    // Gives every marker its probability i / (N - 1) and its starting position i + 1.
    void InitMarkers();

    // The first N samples are kept as they come and sorted on the N-th; from then
    // on every sample moves the markers and allocates nothing.
    void AddSample(double x);

    // The marker heights: before the N-th sample the samples in arrival order,
    // afterwards the ascending quantile estimates, the first and last being the
    // exact minimum and maximum.
    const std::vector<double>& Heights() const { return m_heights; }

    void SetTag(const std::string& tag) { m_tag = tag; }

private:
    void MoveMarker(uint32_t i, double d);

    std::vector<double> m_heights;
    // The marker probabilities, which are also the steps of the desired positions.
    std::vector<double> m_increments;
    std::vector<double> m_desiredPositions;
    // One-based positions of the markers among the samples seen.
    std::vector<int32_t> m_positions;
    uint32_t m_dwMarkerCount = MARKER_COUNT;
    std::string m_tag;
};

}  // namespace DALKVURO::trel
