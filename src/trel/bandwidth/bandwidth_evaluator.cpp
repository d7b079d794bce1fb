/*
 * Takes the rate controller's settings, registrations and queries and hands them to the parts that
 * keep them. The constructor sets the bandwidth, SetConfig its bounds as well, and both configure
 * the congestion control from the current minimum. SetOption tunes the congestion control, the
 * loss detector and the statistics. Statistics are read with the stored tick and round-trip time,
 * and are logged at destruction when metrics were enabled.
 */
#include "trel/bandwidth/bandwidth_evaluator.h"

#include <cmath>

#include "frame/numeric.h"
#include "frame/option.h"
#include "trel/bandwidth/metrics/network_metrics_report.h"
#include "trel/trel_log.h"

namespace DALKVURO::trel {

namespace {

// Hosts pass these numbers, so the values are fixed. SetOption relies on 1 to 5 being the factors
// and on OPTION_COUNT staying last.
enum EvaluatorOption : uint32_t {
    OPTION_RATIO_DIVISOR = 0,
    OPTION_LEVEL_WEIGHT = 1,
    OPTION_MIN_RATIO = 2,
    OPTION_MAX_RATIO = 3,
    OPTION_ESTIMATE_FACTOR = 4,
    OPTION_LOWER_BOUND_FACTOR = 5,
    OPTION_MAX_SNAPSHOTS = 6,
    OPTION_METRICS_WORD = 7,
    OPTION_STABLE_TIME = 8,
    OPTION_STABLE_DEVIATION = 9,
    OPTION_COUNT,
};

// Options 1 to 5 are factors strictly between 0 and 1; NaN is not.
bool IsOpenUnitFactor(float value)
{
    // NaN fails both comparisons. Leaving out 0 and 1 also keeps the logarithm that SetOption
    // divides by finite and nonzero.
    return value > 0.0F && value < 1.0F;
}

}  // namespace

// An initial bandwidth of 0 selects DEFAULT_BANDWIDTH. m_probeTrigger is built from m_bandwidth,
// so m_bandwidth has to stay declared before it in the class.
CBandwidthEvaluator::CBandwidthEvaluator(bool isUdp, uint32_t initialBandwidth)
    : m_isUdp(isUdp),
      m_bandwidth(initialBandwidth == 0 ? DEFAULT_BANDWIDTH : initialBandwidth),
      m_probeTrigger(m_bandwidth)
{
    ResetCongestionControl();
    // The first adjustment line is then logged at level 2.
    m_logTimer.Reset();
}

CBandwidthEvaluator::~CBandwidthEvaluator()
{
    if (m_metricsEnabled) {
        OutputNetworkMetrics();
    }
}

void CBandwidthEvaluator::ResetCongestionControl()
{
    m_congestionControl.Configure(m_isUdp, m_minBandwidth);
}

bool CBandwidthEvaluator::RegisterSink(IBandwidthEvaluatorSink* sink)
{
    return m_sinks.Add(sink);
}

bool CBandwidthEvaluator::UnregisterSink(IBandwidthEvaluatorSink* sink)
{
    return sink != nullptr && m_sinks.Remove(sink);
}

bool CBandwidthEvaluator::Register(INetworkMonitor* monitor)
{
    if (!m_monitors.Add(monitor)) {
        TREL_LOG(WARNING, "CBandwidthEvaluator::Register the monitor [" << static_cast<const void*>(monitor)
                                                                        << "] already be registered in the list");
        return false;
    }
    return true;
}

bool CBandwidthEvaluator::Unregister(INetworkMonitor* monitor)
{
    return m_monitors.Remove(monitor);
}

bool CBandwidthEvaluator::GetReport(const INetworkMonitor* monitor, MonitorEntry* out) const
{
    const MonitorEntry* entry = m_monitors.Find(monitor);
    if (entry == nullptr || out == nullptr) {
        return false;
    }
    *out = *entry;
    return true;
}

bool CBandwidthEvaluator::AttachMonitor(INetworkMonitor* monitor)
{
    if (monitor == nullptr || !Register(monitor)) {
        return false;
    }
    // The monitor is listed first, so its entry exists before it gets this object as a sink.
    return monitor->AddSink(this);
}

bool CBandwidthEvaluator::DetachMonitor(INetworkMonitor* monitor)
{
    if (monitor == nullptr || !m_monitors.Remove(monitor)) {
        return false;
    }
    return monitor->RemoveSink(this);
}

void CBandwidthEvaluator::SetConfig(const uint32_t config[3])
{
    // The order is current, minimum, maximum, and a 0 keeps the old value: {0, 20000, 0} changes
    // only the minimum. A null array changes none of them but still resets the congestion control.
    if (config != nullptr) {
        // No bound is checked against another: a bandwidth outside them is kept as given.
        m_bandwidth = config[0] != 0 ? config[0] : m_bandwidth;
        m_minBandwidth = config[1] != 0 ? config[1] : m_minBandwidth;
        m_maxBandwidth = config[2] != 0 ? config[2] : m_maxBandwidth;
    }
    ResetCongestionControl();
}

void CBandwidthEvaluator::SetPacing(bool needPacing)
{
    if (m_probeTrigger.NeedPacing() != needPacing) {
        TREL_LOG(INFO, "CBandwidthEvaluator::SetPacing, bNeedPacing = " << (needPacing ? 1 : 0));
        m_probeTrigger.SetNeedPacing(needPacing);
    }
    // The maximum has the last word over the request just taken. With the default maximum, pacing
    // may stay on at 460800 but not at 460801.
    if (m_bandwidth > m_maxBandwidth && m_probeTrigger.NeedPacing()) {
        TREL_LOG(INFO, "CBandwidthEvaluator::SetPacing false, reach max bandwidth");
        m_probeTrigger.SetNeedPacing(false);
    }
}

void CBandwidthEvaluator::SetTag(const std::string& tag)
{
    m_tag = tag;
    m_lossDetector.SetTag(tag);
    m_congestionControl.SetTag(tag);
    m_probeTrigger.SetTag(tag);
    m_networkMetrics.SetTag(tag);
}

void CBandwidthEvaluator::GetNetworkMetrics(NetworkMetricsReport* out)
{
    if (out != nullptr) {
        m_networkMetrics.GetNetworkMetrics(m_lastMetricsTick, m_lastRtt, m_capacity, *out);
    }
}

void CBandwidthEvaluator::GetStabilityRatio(float* out)
{
    if (out != nullptr) {
        *out = m_networkMetrics.GetStabilityRatio(m_lastMetricsTick, m_lastRtt);
    }
}

void CBandwidthEvaluator::GetAggressiveSmoothness(std::vector<ConvergeTrend>* out)
{
    if (out != nullptr) {
        m_networkMetrics.GetAggressiveSmoothness(*out);
    }
}

void CBandwidthEvaluator::ResetMetrics()
{
    // m_metricsEnabled is left alone, so a report is still logged at destruction.
    m_networkMetrics.Reset();
    m_metricsReport = NetworkMetricsReport{};
}

void CBandwidthEvaluator::OutputNetworkMetrics()
{
    GetNetworkMetrics(&m_metricsReport);
    LogNetworkMetricsReport(m_tag, this, m_metricsReport, m_capacity);
}

int32_t CBandwidthEvaluator::SetOption(uint32_t id, const void* value, uint32_t size)
{
    if (id >= OPTION_COUNT) {
        return OPTION_BAD_ARGUMENT;
    }
    // The value's type depends on the id, so the same four bytes are read both ways and each case
    // takes the one it needs: 0.5F read as a word is 0x3F000000.
    float factor = 0.0F;
    uint32_t word = 0;
    if (!ReadOptionValue(value, size, factor) || !ReadOptionValue(value, size, word)) {
        return OPTION_BAD_ARGUMENT;
    }
    const bool isFactor = id >= OPTION_LEVEL_WEIGHT && id <= OPTION_LOWER_BOUND_FACTOR;
    if (isFactor && !IsOpenUnitFactor(factor)) {
        return OPTION_BAD_VALUE;
    }
    switch (static_cast<EvaluatorOption>(id)) {
        case OPTION_RATIO_DIVISOR:
            m_congestionControl.SetRatioDivisor(factor);
            break;
        case OPTION_LEVEL_WEIGHT:
            m_congestionControl.SetLevelWeight(factor);
            break;
        case OPTION_MIN_RATIO:
            m_congestionControl.SetRatioFloor(factor);
            break;
        case OPTION_MAX_RATIO:
            m_congestionControl.SetRatioCap(factor);
            break;
        case OPTION_ESTIMATE_FACTOR:
            m_estimateFactor = factor;
            break;
        case OPTION_LOWER_BOUND_FACTOR: {
            // The limit below comes from the bounds in force now, and SetConfig does not recompute
            // it, so the bounds should be set first.
            m_lowerBoundFactor = factor;
            // As many decreases by this factor as lead from the maximum down to the
            // minimum: more would only push the bandwidth below what the bounds allow.
            const double steps = std::log(static_cast<double>(m_minBandwidth) / static_cast<double>(m_maxBandwidth)) /
                                 static_cast<double>(std::log(factor));
            // With the default bounds and a factor of 0.5, ln(1/30) / ln(0.5) is about 4.9 and
            // truncates to 4. Four halvings take 460800 to 28800; a fifth would give 14400, under
            // the minimum of 15360.
            const auto limit = static_cast<uint32_t>(static_cast<uint64_t>(TruncateTo<int64_t>(steps)));
            // A factor below minimum / maximum, such as 0.01 with the default bounds, truncates to
            // 0 and leaves the detector's limit as it was.
            if (limit != 0) {
                m_lossDetector.SetMaxSnapshots(limit);
            }
            break;
        }
        case OPTION_MAX_SNAPSHOTS:
            m_lossDetector.SetMaxSnapshots(word);
            break;
        case OPTION_METRICS_WORD:
            m_networkMetrics.SetMetricsWord(word);
            break;
        case OPTION_STABLE_TIME:
            m_networkMetrics.SetStableTimeMs(word);
            break;
        case OPTION_STABLE_DEVIATION:
            m_networkMetrics.SetStdDevThreshold(factor);
            break;
        // Not reached, as the id check has already turned this value away.
        case OPTION_COUNT:
            break;
    }
    return OPTION_OK;
}

}  // namespace DALKVURO::trel
