/*
 * Lets a delay-based decrease win over everything the loss monitor says. Without one, a clean loss
 * run passes the delay state on, and a lossy run decides from the current loss rate. Both monitors
 * are fed before the decision, so their histories have no gaps whichever one decides.
 */
#include "trel/measure/monitor/udp_network_monitor.h"

#include "trel/bandwidth_state.h"
#include "trel/measure/monitor/loss_congestion.h"
#include "trel/trel_log.h"

namespace DALKVURO::trel {

void CUDPNetworkMonitor::ProcessFeedback(uint32_t nowTick, const ConvertedFeedback* feedback)
{
    m_lossRateMonitor.Update(feedback->lossRate);
    const uint32_t delayState = CheckDelayCongestion(nowTick, feedback->rtt, feedback->qdelay);

    // Stays in force when the loss run is neither clean nor lossy, even if the delay state asks
    // for an increase.
    uint32_t state = BANDWIDTH_HOLD;
    if ((delayState & BANDWIDTH_DOWN) != 0) {
        state = delayState;
    } else if (m_lossRateMonitor.IsCleanRun()) {
        TREL_LOG(DEBUG, "CUDPNetworkMonitor::ProcessFeedback, loss alleviated, use delay-based result: "
                            << BandwidthStateToString(delayState));
        state = delayState;
    } else if (m_lossRateMonitor.IsLossyRun()) {
        TREL_LOG(INFO,
                 "CUDPNetworkMonitor::ProcessFeedback, no delay-based congestion signal,loss-based "
                 "CongestionHappen, lossrate = "
                     << feedback->lossRate << ", lossrateThreshold = " << m_lossRateMonitor.LossRateThreshold());
        state = LossCongestionState(feedback->lossRate);
    }
    StoreState(state);
}

}  // namespace DALKVURO::trel
