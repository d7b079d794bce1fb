// The summary of an evaluator's life that it writes to the log when it is
// destroyed: one line per series with mean, deviation, an 11-point quantile
// profile and coefficient of variation, then the bandwidth usage and the
// stability ratio.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vuro/trel/bandwidth_evaluator.hpp"

namespace DALKVURO::trel {

// The middle of the points as stored: the mean of the two middle points of an
// even count, the middle one of an odd count, 0 when there are none.
double MedianOf(const std::vector<double>& points);

// Writes the report's lines at level 2 in the evaluator's frame (its tag and
// address), each line asking for its level on its own. Nothing is written until
// the bandwidth histogram holds all its markers, that is before enough
// adjustments have been recorded. `capacity` is in bytes per second, 0 for none.
void LogNetworkMetricsReport(const std::string& tag, const void* evaluator, const NetworkMetricsReport& report,
                             uint64_t capacity);

}  // namespace DALKVURO::trel
