/*
 * Puts each queuing-delay sample through the optional filter first, so the log, the stored last
 * value and the trend all see the same filtered number.
 */
#include "trel/measure/monitor/qdelay_monitor.h"

#include "trel/measure/monitor/trend_weights.h"
#include "trel/trel_log.h"

namespace DALKVURO::trel {

CQDelayMonitor::CQDelayMonitor() : m_trend(this, TREND_ALPHA_FAST, TREND_ALPHA_SLOW, TREND_ALPHA_MID) {}

void CQDelayMonitor::Update(int32_t qdelayMs)
{
    if (m_filter != nullptr) {
        qdelayMs = m_filter->Filter(qdelayMs);
    }
    TREL_LOG(VERBOSE, "CQDelayMonitor::Update, qdelay = " << qdelayMs);
    m_lastQDelay = qdelayMs;
    m_trend.AddSample(qdelayMs);
}

}  // namespace DALKVURO::trel
