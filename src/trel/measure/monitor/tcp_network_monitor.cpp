/*
 * Feeds both delay series through this object's own spike filters and merges send failures into
 * the delay verdict. The decrease bit is OR-ed in, so whatever else the delay check reported stays
 * set. The counter is cleared once used, so failures count towards one feedback only.
 */
#include "trel/measure/monitor/tcp_network_monitor.h"

#include "trel/bandwidth_state.h"
#include "trel/trel_log.h"

namespace DALKVURO::trel {

CTCPNetworkMonitor::CTCPNetworkMonitor()
{
    m_rttMonitor.SetFilter(&m_rttFilter);
    m_qdelayMonitor.SetFilter(&m_qdelayFilter);
}

void CTCPNetworkMonitor::ProcessFeedback(uint32_t nowTick, const ConvertedFeedback* feedback)
{
    uint32_t state = CheckDelayCongestion(nowTick, feedback->rtt, feedback->qdelay);
    if (m_sendfailcnt > 0) {
        state |= BANDWIDTH_DOWN;
        TREL_LOG(INFO, "CNetworkMonitor::ProcessFeedback: m_sendfailcnt = " << m_sendfailcnt << ", m_lastestStat = "
                                                                            << BandwidthStateToString(state));
        m_sendfailcnt = 0;
    }
    StoreState(state);
}

}  // namespace DALKVURO::trel
