// The statistics of one series of samples: count, mean, mean of squares, sample
// standard deviation and last value since the last clear, and quantile estimates
// over every sample since construction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trel/bandwidth/metrics/quantile_histogram.h"

namespace DALKVURO::trel {

class CRunningStats {
public:
    void Push(double x);

    // Forgets the moments and the last value; the quantile estimates stay.
    void Clear();

    // The sample standard deviation (divisor n - 1) since the last clear; a
    // single sample leaves the previous value in place.
    double StandardDeviation() const { return m_stdDev; }

    // The middle marker height as stored, without sorting: before the histogram
    // is full that is the middle sample by arrival, afterwards the median estimate.
    double Median() const;

    int32_t Count() const { return m_count; }
    double Mean() const { return m_mean; }
    double MeanOfSquares() const { return m_meanOfSquares; }
    double Last() const { return m_last; }
    bool HasValue() const { return m_bHasValue; }
    const std::vector<double>& Heights() const { return m_histogram.Heights(); }

    void SetTag(const std::string& tag);

private:
    int32_t m_count = 0;
    double m_mean = 0.0;
    double m_meanOfSquares = 0.0;
    double m_stdDev = 0.0;
    double m_last = 0.0;
    bool m_bHasValue = false;
    CQuantileHistogram m_histogram;
    std::string m_tag;
};

}  // namespace DALKVURO::trel
