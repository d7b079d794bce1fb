#include "trel/measure/monitor/network_monitor.h"

#include <bit>
#include <cmath>

#include "frame/option.h"
#include "trel/bandwidth_state.h"
#include "trel/measure/monitor/delay_math.h"
#include "trel/measure/monitor/trend.h"
#include "trel/trel_log.h"

namespace DALKVURO::trel {
namespace {

constexpr uint32_t TENTHS_PER_MS = 10;

// One NaN would stay in the smoothed loss ratio for good, and a ratio outside
// 0..1 means nothing to the loss runs: NaN counts as no loss, the rest is held
// to the range.
float SaneLossRate(float lossRate)
{
    if (std::isnan(lossRate)) {
        return 0.0F;
    }
    return std::fmin(std::fmax(lossRate, 0.0F), 1.0F);
}

enum OptionId : uint32_t {
    OPTION_LOSS_ALLEVIATE_COUNT = 0,
    OPTION_LOSS_CONGEST_COUNT = 1,
    OPTION_QDELAY_LOWER_BOUND = 2,
    OPTION_QDELAY_LONG_WINDOW = 3,
    OPTION_QDELAY_SHORT_WINDOW = 4,
    OPTION_MIN_RTT = 5,
    OPTION_RTT_LONG_WINDOW = 6,
    OPTION_RTT_SHORT_WINDOW = 7,
};

constexpr int32_t SMALLEST_OPTION_VALUE = 1;

}  // namespace

void CNetworkMonitor::NotifyFeedback(uint32_t nowTick, const NetworkMonitorFeedback* feedback)
{
    ConvertedFeedback converted{};
    converted.receiveRate = feedback->receiveRate;
    converted.qdelay = feedback->qdelay / TENTHS_PER_MS;
    converted.rtt = feedback->rtt / TENTHS_PER_MS;
    converted.sendRate = feedback->sendRate;
    converted.lossRate = SaneLossRate(feedback->lossRate);
    converted.pktRate = feedback->pktRate;
    HandleFeedback(nowTick, &converted);
}

void CNetworkMonitor::HandleFeedback(uint32_t nowTick, const ConvertedFeedback* feedback)
{
    TREL_LOG(VERBOSE, "CNetworkMonitor::HandleFeedback, receiveRate = "
                          << feedback->receiveRate << ", qdelay = " << feedback->qdelay
                          << ", lossRate = " << feedback->lossRate << ", sendRate = " << feedback->sendRate
                          << ", pktRate = " << feedback->pktRate << ", rtt = " << feedback->rtt);
    if (feedback->receiveRate == 0) {
        TREL_LOG(VERBOSE, "CNetworkMonitor::HandleFeedback, drop 0 receive rate feedback");
        return;
    }

    ProcessFeedback(nowTick, feedback);

    NetworkMonitorReport report = *feedback;
    report.smoothedLossRate = m_lossRateMonitor.FilteredLossRate();

    // The two rising flags only tell the sinks; the decided state stays as it is.
    // A decided state other than HOLD has emptied the trends and the loss run, so
    // they can appear only beside HOLD.
    uint32_t state = m_lastestStat;
    if (m_rttMonitor.Trend().GetTrend() == MATREND_SHORT_RISE &&
        m_qdelayMonitor.Trend().GetTrend() == MATREND_SHORT_RISE) {
        state |= BANDWIDTH_RTT_INC;
    }
    if (m_lossRateMonitor.IsLossRising()) {
        state |= BANDWIDTH_LOSS_RATE_INC;
    }
    NotifySinks(nowTick, state, report);
}

void CNetworkMonitor::NotifySinks(uint32_t nowTick, uint32_t state, const NetworkMonitorReport& report)
{
    m_sinks.ForEach([&](INetworkMonitorSink* sink) { sink->OnNetworkMonitorReport(nowTick, state, &report, this); });
}

uint32_t CNetworkMonitor::CheckDelayCongestion(uint32_t nowTick, uint32_t rttMs, uint32_t qdelayMs)
{
    m_rttMonitor.Update(nowTick, static_cast<int32_t>(rttMs));
    m_qdelayMonitor.Update(static_cast<int32_t>(qdelayMs));

    const int32_t r = m_rttMonitor.Trend().GetTrend();
    const int32_t q = m_qdelayMonitor.Trend().GetTrend();
    const bool rttCongestion = r == MATREND_LONG_RISE;
    const bool rttIncreasing = r == MATREND_SHORT_RISE;
    const bool qdelayCongestion = q == MATREND_LONG_RISE;
    const bool qdelayIncreasing = q == MATREND_SHORT_RISE;
    // Only both series rising over the long window declare congestion; one long
    // rise beside a short one is printed only.
    const bool onlyRttCongestion = rttCongestion && qdelayIncreasing;
    const bool onlyQdelayCongestion = qdelayCongestion && rttIncreasing;
    const bool bothCongestion = rttCongestion && qdelayCongestion;

    if (bothCongestion) {
        TREL_LOG(INFO, "CNetworkMonitor::CheckDelayCongestion, CongestionHappen, "
                           << BandwidthStateToString(BANDWIDTH_DOWN) << ", rtt = " << rttMs << ", qdelay = " << qdelayMs
                           << ", bOnlyRTTCongestion = " << onlyRttCongestion << ", bOnlyQdelayCongestion = "
                           << onlyQdelayCongestion << ", bBothCongestion = " << bothCongestion);
        return DELAY_TRIGGER | BANDWIDTH_DOWN;
    }

    // A rising round trip still allows relief while the smoothed round trip is
    // within twice the path's minimum.
    const bool qdelayQuiet =
        !qdelayIncreasing && !qdelayCongestion && m_qdelayMonitor.LastQDelay() < m_qdelayMonitor.GetLowerBound();
    const bool rttQuiet =
        (!rttIncreasing && !rttCongestion) || WrappingDouble(m_rttMonitor.MinRtt()) >= m_rttMonitor.SmoothedRtt();
    if (qdelayQuiet && rttQuiet) {
        TREL_LOG(DEBUG, "CNetworkMonitor::CheckDelayCongestion, CongestionAllivated, "
                            << BandwidthStateToString(BANDWIDTH_UP) << ", rtt = " << rttMs
                            << ", qdelay = " << qdelayMs);
        return BANDWIDTH_UP;
    }

    TREL_LOG(VERBOSE, "CNetworkMonitor::CheckDelayCongestion, NO Trend, "
                          << BandwidthStateToString(BANDWIDTH_HOLD) << ", rtt = " << rttMs << ", qdelay = " << qdelayMs
                          << ", rttCongestion = " << rttCongestion << ", rttIncreasing = " << rttIncreasing
                          << ", qdelayCongestion = " << qdelayCongestion
                          << ", qdelayIncreasing = " << qdelayIncreasing);
    return BANDWIDTH_HOLD;
}

void CNetworkMonitor::StoreState(uint32_t state)
{
    m_lastestStat = state;
    if (state != BANDWIDTH_HOLD) {
        m_qdelayMonitor.Trend().Reset();
        m_rttMonitor.Trend().Reset();
        m_lossRateMonitor.ClearScore();
    }
}

void CNetworkMonitor::SetThresholds(const uint32_t thresholds[3])
{
    m_rttMonitor.SetUpperBoundFloor(static_cast<int32_t>(thresholds[0]));
    m_qdelayMonitor.SetUpperBound(static_cast<int32_t>(thresholds[1]));
    m_lossRateMonitor.SetLossRateThreshold(std::bit_cast<float>(thresholds[2]));
}

bool CNetworkMonitor::AddSink(INetworkMonitorSink* sink)
{
    return m_sinks.Add(sink);
}

bool CNetworkMonitor::RemoveSink(INetworkMonitorSink* sink)
{
    return m_sinks.Remove(sink);
}

int32_t CNetworkMonitor::SetOption(uint32_t id, const void* value, uint32_t size)
{
    int32_t number = 0;
    if (id > LAST_OPTION_ID || !ReadOptionValue(value, size, number)) {
        return OPTION_BAD_ARGUMENT;
    }
    if (number < SMALLEST_OPTION_VALUE) {
        return OPTION_BAD_VALUE;
    }
    switch (static_cast<OptionId>(id)) {
        case OPTION_LOSS_ALLEVIATE_COUNT:
            m_lossRateMonitor.SetAlleviateCount(number);
            break;
        case OPTION_LOSS_CONGEST_COUNT:
            m_lossRateMonitor.SetCongestCount(number);
            break;
        case OPTION_QDELAY_LOWER_BOUND:
            m_qdelayMonitor.SetLowerBound(number);
            break;
        case OPTION_QDELAY_LONG_WINDOW:
            m_qdelayMonitor.SetLongWindow(number);
            break;
        case OPTION_QDELAY_SHORT_WINDOW:
            m_qdelayMonitor.SetShortWindow(number);
            break;
        case OPTION_MIN_RTT:
            m_rttMonitor.SetMinRtt(number);
            break;
        case OPTION_RTT_LONG_WINDOW:
            m_rttMonitor.SetLongWindow(number);
            break;
        case OPTION_RTT_SHORT_WINDOW:
            m_rttMonitor.SetShortWindow(number);
            break;
    }
    return OPTION_OK;
}

void CNetworkMonitor::SetTag(const std::string& tag)
{
    m_tag = tag;
    m_qdelayMonitor.SetTag(tag);
    m_lossRateMonitor.SetTag(tag);
}

}  // namespace DALKVURO::trel
