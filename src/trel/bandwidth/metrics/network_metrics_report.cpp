/*
 * Formats a filled metrics report as log lines and supplies the median used for the bandwidth
 * usage. LogNetworkMetricsReport passes each series to LogSeries with a format that says which
 * figures lose their fraction. The small wrappers Figure and Profile carry that choice into the
 * stream operators, so the stream's own settings are never changed.
 */
#include "trel/bandwidth/metrics/network_metrics_report.h"

#include <limits>
#include <ostream>

#include "frame/numeric.h"
#include "trel/bandwidth/metrics/quantile_histogram.h"
#include "trel/bit_rate.h"
#include "trel/trel_log.h"

namespace DALKVURO::trel {

namespace {

// The 0 %, 10 %, ..., 100 % estimates among the 5 % markers.
constexpr std::size_t PROFILE_STEP = 2;

// One figure of a line, printed either in the stream's default notation or as a
// whole number: truncated toward zero, and a value that no signed 32-bit number
// holds (or NaN) printed as the lowest one.
struct Figure {
    Figure(double v, bool i) : value(v), asInt(i) {}
    double value;
    bool asInt;
};

std::ostream& operator<<(std::ostream& os, Figure figure)
{
    if (!figure.asInt) {
        return os << figure.value;
    }
    // The limits are exclusive and lie one past the range, because truncation comes afterwards:
    // 2147483647.9 still becomes 2147483647, and -2147483648.9 becomes -2147483648. NaN fails both
    // comparisons. The test must come first, as C++ leaves the conversion of an out-of-range
    // double undefined.
    constexpr double ABOVE_INT32 = 2147483648.0;
    constexpr double BELOW_INT32 = -2147483649.0;
    const bool fits = figure.value > BELOW_INT32 && figure.value < ABOVE_INT32;
    return os << (fits ? TruncateTo<int32_t>(figure.value) : std::numeric_limits<int32_t>::min());
}

// The 0 %, 10 %, ..., 100 % estimates, separated by ", ".
struct Profile {
    Profile(const std::vector<double>& h, bool i) : histogram(h), asInt(i) {}
    // A reference, so a Profile must not outlive the histogram it prints; here it lives for one
    // log statement.
    const std::vector<double>& histogram;
    bool asInt;
};

std::ostream& operator<<(std::ostream& os, Profile profile)
{
    // Empty before the first figure, so the list has no leading comma, and an empty histogram
    // prints nothing.
    const char* separator = "";
    for (std::size_t i = 0; i < profile.histogram.size(); i += PROFILE_STEP) {
        os << separator << Figure(profile.histogram[i], profile.asInt);
        separator = ", ";
    }
    return os;
}

constexpr const char* PREFIX = "CBandwidthEvaluator::OutputNetworkMetrics, network metrics: ";

// Which figures of a series line print as whole numbers; the cov never does.
struct SeriesFormat {
    bool meanAsInt;
    bool restAsInt;
};
constexpr SeriesFormat RATE_FORMAT{true, true};
// A delay mean of 12.7 prints as 12.7, while a deviation of 12.7 prints as 12.
constexpr SeriesFormat DELAY_FORMAT{false, true};
// Ratios lie between 0 and 1, so whole numbers would lose nearly all of their content.
constexpr SeriesFormat RATIO_FORMAT{false, false};

void LogSeries(const std::string& tag, const void* evaluator, const char* name, const SeriesMetrics& series,
               SeriesFormat format)
{
    TREL_LOG_FOR(VURO_LOG_LEVEL_INFO, tag, evaluator,
                 PREFIX << "[" << name << "] - mean = " << Figure(series.mean, format.meanAsInt)
                        << ", std dev = " << Figure(series.stdDev, format.restAsInt) << ", histogram = ["
                        << Profile(series.histogram, format.restAsInt) << "], cov = " << series.cov);
}

}  // namespace

// Does not sort, so the result is a median only for points in order. For 21 points both indices
// are 10 and the point is averaged with itself; for 4 points they are 1 and 2.
double MedianOf(const std::vector<double>& points)
{
    const auto n = static_cast<uint32_t>(points.size());
    // Must precede the index arithmetic, where n - 1 would wrap for an unsigned zero.
    if (n == 0) {
        return 0.0;
    }
    return (points[(n - 1) / 2] + points[n / 2]) * 0.5;
}

void LogNetworkMetricsReport(const std::string& tag, const void* evaluator, const NetworkMetricsReport& report,
                             uint64_t capacity)
{
    // Testing one series stands for all six, since CNetworkMetrics::Update pushes a value to each
    // of them per adjustment.
    if (report.bandwidthMetrics.histogram.size() != CQuantileHistogram::MARKER_COUNT) {
        return;
    }
    LogSeries(tag, evaluator, "bandwidth", report.bandwidthMetrics, RATE_FORMAT);
    LogSeries(tag, evaluator, "receive rate", report.recvRateMetrics, RATE_FORMAT);
    LogSeries(tag, evaluator, "send rate", report.sendRateMetrics, RATE_FORMAT);
    LogSeries(tag, evaluator, "loss ratio", report.lossRatioMetrics, RATIO_FORMAT);
    LogSeries(tag, evaluator, "qdelay", report.qdelayMetrics, DELAY_FORMAT);
    LogSeries(tag, evaluator, "rtt", report.rttMetrics, DELAY_FORMAT);
    // Median and capacity are both printed in bits per second. With a capacity of 0 the usage is
    // whatever the caller's report held before.
    TREL_LOG_FOR(VURO_LOG_LEVEL_INFO, tag, evaluator,
                 PREFIX << "[bandwidth usage] - bandwidth usage = " << report.bandwidthUsage
                        << ", median = " << MedianOf(report.bandwidthMetrics.histogram)
                        << ", capacity = " << static_cast<uint64_t>(capacity * BITS_PER_BYTE));
    TREL_LOG_FOR(VURO_LOG_LEVEL_INFO, tag, evaluator,
                 PREFIX << "[stability ratio] - stability ratio = " << report.stabilityRatio);
}

}  // namespace DALKVURO::trel
