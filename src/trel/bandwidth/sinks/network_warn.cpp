#include "trel/bandwidth/sinks/network_warn.h"

#include <limits>

#include "trel/trel_log.h"

namespace DALKVURO::trel {

namespace {

const char* StateName(uint32_t state)
{
    switch (state) {
        case CNetworkWarn::ST_INIT:
            return "ST_INIT";
        case CNetworkWarn::ST_PRE_BAD:
            return "ST_PRE_BAD";
        case CNetworkWarn::ST_BAD:
            return "ST_BAD";
        case CNetworkWarn::ST_PRE_BREAK:
            return "ST_PRE_BREAK";
        case CNetworkWarn::ST_BREAK:
            return "ST_BREAK";
        default:
            return "";
    }
}

}  // namespace

void CNetworkWarn::OnNetworkMonitorReport(uint32_t nowTick, uint32_t /*state*/, const NetworkMonitorReport* /*report*/,
                                          INetworkMonitor* /*monitor*/)
{
    m_tickNow = nowTick;
    if (!m_bHaveTick) {
        m_bHaveTick = true;
        if (m_state != ST_INIT) {
            m_watchTickStart = nowTick;
        }
    }
}

bool CNetworkWarn::RemoveListener(INetworkWarnSink* listener)
{
    return listener != nullptr && m_listeners.Remove(listener);
}

void CNetworkWarn::SetThresholds(uint32_t yellowThreshold, uint32_t yellowTime, uint32_t redThreshold, uint32_t redTime)
{
    m_yellow_threshold = yellowThreshold;
    m_yellowTimeMs = yellowTime;
    m_red_threshold = redThreshold;
    m_redTimeMs = redTime;
}

int32_t CNetworkWarn::Elapsed() const
{
    const auto elapsed = static_cast<int32_t>(m_tickNow - m_watchTickStart);
    return elapsed == std::numeric_limits<int32_t>::min() ? 0 : elapsed;
}

void CNetworkWarn::StartWatch(State next)
{
    m_watchTickStart = m_tickNow;
    m_state = next;
}

void CNetworkWarn::OnAdjustment(uint32_t state, uint32_t bandwidth, const CompositiveMetrics* /*metrics*/,
                                IBandwidthEvaluator* /*evaluator*/)
{
    const int32_t elapsed = Elapsed();
    TREL_LOG(VERBOSE, "CNetworkWarn::OnAdjustment, m_tickNow = "
                          << m_tickNow << ", m_watchTickStart = " << m_watchTickStart << ", diff = " << elapsed
                          << ", m_state = " << StateName(m_state) << ", nBandwidth = " << bandwidth
                          << ", m_yellow_threshold = " << m_yellow_threshold
                          << ", m_red_threshold = " << m_red_threshold);

    const bool up = (state & BANDWIDTH_UP) != 0;
    const State before = m_state;
    switch (m_state) {
        case ST_INIT:
            if (bandwidth <= m_yellow_threshold) {
                StartWatch(ST_PRE_BAD);
            }
            break;
        case ST_PRE_BAD:
            if (bandwidth > m_yellow_threshold) {
                m_state = ST_INIT;
            } else if (elapsed > static_cast<int32_t>(m_yellowTimeMs)) {
                m_state = ST_BAD;
            }
            break;
        case ST_BAD:
            if (bandwidth <= m_red_threshold) {
                StartWatch(ST_PRE_BREAK);
            } else if (bandwidth > m_yellow_threshold) {
                StartWatch(ST_PRE_BAD);
            }
            break;
        case ST_PRE_BREAK:
            if (bandwidth > m_red_threshold || up) {
                m_state = ST_BAD;
            } else if (elapsed > static_cast<int32_t>(m_redTimeMs)) {
                m_state = ST_BREAK;
            }
            break;
        case ST_BREAK:
            if (bandwidth > m_red_threshold || up) {
                StartWatch(ST_PRE_BREAK);
            }
            break;
    }
    if (m_state == before) {
        return;
    }
    TREL_LOG(INFO, "CNetworkWarn::OnAdjustment, " << StateName(before) << " -> " << StateName(m_state));

    // Leaving ST_BAD or ST_BREAK is told only once the yellow watch is over.
    if (before == ST_PRE_BAD && m_state == ST_BAD) {
        Tell(WARN_BAD);
    } else if (before == ST_PRE_BAD && m_state == ST_INIT) {
        Tell(WARN_NORMAL);
    } else if (before == ST_PRE_BREAK && m_state == ST_BREAK) {
        Tell(WARN_BREAK);
    }
}

void CNetworkWarn::Tell(uint32_t warning)
{
    m_listeners.ForEach([warning](INetworkWarnSink* listener) { listener->OnNetworkWarn(warning); });
}

}  // namespace DALKVURO::trel
