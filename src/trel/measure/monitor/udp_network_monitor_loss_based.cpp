/*
 * Decides from the loss run alone: a clean run yields an increase, a lossy run a state computed
 * from the current loss rate, and anything else holds. The rate is fed in before the run is
 * tested, so the newest feedback can complete or break it.
 */
#include "trel/measure/monitor/udp_network_monitor_loss_based.h"

#include "trel/measure/monitor/loss_congestion.h"
#include "trel/trel_log.h"

namespace DALKVURO::trel {

void CUDPNetworkMonitorLossBased::ProcessFeedback(uint32_t /*nowTick*/, const ConvertedFeedback* feedback)
{
    m_lossRateMonitor.Update(feedback->lossRate);

    uint32_t state = BANDWIDTH_HOLD;
    if (m_lossRateMonitor.IsCleanRun()) {
        TREL_LOG(DEBUG, "CUDPNetworkMonitorLossBased::ProcessFeedback, CongestionAlleviated, lossrate = "
                            << feedback->lossRate);
        state = BANDWIDTH_UP;
    } else if (m_lossRateMonitor.IsLossyRun()) {
        TREL_LOG(INFO,
                 "CUDPNetworkMonitorLossBased::ProcessFeedback, CongestionHappen, lossrate = " << feedback->lossRate);
        state = LossCongestionState(feedback->lossRate);
    }
    StoreState(state);
}

}  // namespace DALKVURO::trel
