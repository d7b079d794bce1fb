// One adjustment cycle: store the report, and once the set is complete merge,
// decide, move the bandwidth and tell the sinks.
#include <algorithm>

#include "trel/bandwidth/bandwidth_evaluator.h"
#include "trel/bandwidth/decision_priority.h"
#include "trel/bandwidth_state.h"
#include "trel/bit_rate.h"
#include "trel/trel_log.h"

namespace DALKVURO::trel {

namespace {

// The balance test cancels a decrease when the loss, weighted by the monitors'
// packet rates, stays below this and the busiest monitor does not suffer it.
constexpr float BALANCED_LOSS_LIMIT = 0.1F;
// The comparison is strict, so a monitor at exactly this smoothed loss ratio does not count as
// suffering.
constexpr float SUFFERING_LOSS = 0.1F;
// With a single current monitor the weighted loss is just its own and it is also the busiest, so
// there is nothing to balance.
constexpr uint32_t BALANCE_MIN_MONITORS = 2;

// The statistics' stability series covers this window of adjustments.
constexpr uint32_t STABILITY_WINDOW_MS = 3000;
// Decisions that are not worth a level-2 line just for differing from the last one.
constexpr bool IsQuietDecision(uint32_t state)
{
    // The whole word is compared, not single bits: of the combinations, probing with reach-max is
    // the one listed here.
    return state == BANDWIDTH_HOLD || state == BANDWIDTH_REACH_MAX || state == BANDWIDTH_PROBING ||
           state == (BANDWIDTH_PROBING | BANDWIDTH_REACH_MAX);
}

}  // namespace

// Stores the report and returns unless an adjustment is due. When one is, the merged decision
// passes through Move, which may rewrite it and change m_bandwidth, then through the probe
// trigger, and ends in Adjustment. The order matters because each step reads what the one before
// it left in the decision.
void CBandwidthEvaluator::OnNetworkMonitorReport(uint32_t nowTick, uint32_t state, const NetworkMonitorReport* report,
                                                 INetworkMonitor* monitor)
{
    if (report == nullptr) {
        return;
    }
    if (!m_adjustTimer.IsSet()) {
        // The interval of the first adjustment counts from the first report.
        m_adjustTimer.Set(nowTick);
    }
    // A report from an unregistered monitor is dropped inside, but the time check below still runs
    // and can start an adjustment from the stored entries.
    UpdateReport(nowTick, state, report, monitor);
    if (!IsTimeToAdjust(nowTick)) {
        return;
    }
    // Restarted by a complete set as well as by a timeout, so the interval runs from the last
    // adjustment.
    m_adjustTimer.Set(nowTick);

    // Must start zeroed, because the merge adds to the rates and takes maxima against the values
    // already here.
    CompositiveMetrics metrics{};
    uint32_t decision = BANDWIDTH_HOLD;
    GetCompositiveMetrics(nowTick, &metrics, &decision);
    TREL_LOG(DEBUG,
             "CBandwidthEvaluator::FinalizeCompositiveState compositiveStat = " << BandwidthStateToString(decision));
    Move(nowTick, &decision, metrics);

    // This comes after Move, so a hold turned into rising delay here moves no bandwidth in this
    // cycle but does reach the congestion check below. In the other branch LOSS_TRIGGER is dropped
    // only now, so that Move still receives it.
    if (!m_isUdp && metrics.lossRate > 0.0F && decision == BANDWIDTH_HOLD) {
        // On TCP any loss is taken as rising delay.
        decision = BANDWIDTH_RTT_INC;
    } else {
        decision &= ~static_cast<uint32_t>(LOSS_TRIGGER);
    }
    if ((decision & BANDWIDTH_DOWN) != 0) {
        m_probeTrigger.OnDecrease();
    }
    // Congestion wins over an increase: a decision that carries both kinds of bits does not adjust
    // the pacing.
    if ((decision & CONGESTION_SIGNALS) != 0) {
        m_probeTrigger.OnCongestion(nowTick);
    } else if ((decision & BANDWIDTH_UP) != 0) {
        // m_bandwidth is the value after Move, not the one the reports were measured under.
        m_probeTrigger.AdjustPacingWhenUp(nowTick, decision, !m_lossDetector.IsLossyLink(), m_bandwidth);
    }
    // Asked after the trigger's calls above, so the bit shows its state at the end of the cycle.
    if (m_probeTrigger.IsProbing()) {
        decision |= BANDWIDTH_PROBING;
    }
    m_currentState = decision;
    Adjustment(nowTick, decision, m_bandwidth, &metrics);
}

// Any decrease bit takes the first branch, whatever else is set. An increase must be the exact
// value, so an increase joined with another bit leaves the bandwidth alone and falls through to
// the detector.
void CBandwidthEvaluator::Move(uint32_t nowTick, uint32_t* state, const CompositiveMetrics& metrics)
{
    if ((*state & BANDWIDTH_DECREASE) != 0) {
        if (m_isUdp) {
            AdjustBandwidthDownForUDP(nowTick, state, metrics.receiveRate, metrics.smoothedLossRate);
        } else {
            AdjustBandwidthDownForTCP(state, metrics.receiveRate);
        }
        return;
    }
    if (*state == BANDWIDTH_UP) {
        AdjustBandwidthUp(nowTick, state, metrics.receiveRate, metrics.lossRate, metrics.smoothedLossRate);
        return;
    }
    // A hold or a warning: a lossy-link period may still end here.
    if (m_isUdp) {
        // Passing false for the decrease selects the detector's early check, after a quarter of
        // the period, and cannot start a new period.
        m_lossDetector.Update(nowTick, metrics.smoothedLossRate, false, false);
        // A finished result has to be consumed before the next Update, which in that state logs a
        // warning and changes nothing.
        if (m_lossDetector.State() == DETECTION_STATE::FINISHED) {
            HandleLossyDetectionResult(state);
        }
    }
    // The state is read again here because the handling above gets the pointer and may have
    // rewritten it.
    if (*state == BANDWIDTH_RTT_INC) {
        // Rising delay shows the loss is congestion after all.
        m_lossDetector.ClearLossyLink();
    }
}

// Expects a non-null report, which the caller has checked. An unregistered monitor has no entry to
// record into, so its report is ignored.
void CBandwidthEvaluator::UpdateReport(uint32_t nowTick, uint32_t state, const NetworkMonitorReport* report,
                                       INetworkMonitor* monitor)
{
    if (m_monitors.Find(monitor) == nullptr) {
        return;
    }
    TREL_LOG(VERBOSE, "CBandwidthEvaluator::UpdateReport, monitor=" << static_cast<const void*>(monitor)
                                                                    << " state=" << BandwidthStateToString(state));
    m_monitors.Record(nowTick, state, *report, monitor);
}

// A full set of fresh reports triggers at once; otherwise the interval does, so that one silent
// monitor cannot hold up the others.
bool CBandwidthEvaluator::IsTimeToAdjust(uint32_t nowTick)
{
    if (m_monitors.AllFresh()) {
        return true;
    }
    return m_adjustTimer.HasElapsed(nowTick, m_isUdp ? m_udpAdjustInterval : m_tcpAdjustInterval);
}

// Rates add up over the monitors, while loss and delays take the worst one. Receive rates of 30000
// and 20000 with losses of 0.02 and 0.05 merge into 50000 and 0.05. The balance test, the
// finalizing and the probe filter then work on the combined state in that order.
void CBandwidthEvaluator::GetCompositiveMetrics(uint32_t nowTick, CompositiveMetrics* out, uint32_t* state)
{
    uint32_t totalPktRate = 0;
    uint32_t maxPktRate = 0;
    for (const MonitorEntry& entry : m_monitors) {
        // An outdated entry adds neither its rates nor its state bits, so an old decrease cannot
        // keep steering the decision.
        if (!MonitorEntries::IsCurrent(entry, nowTick)) {
            TREL_LOG(VERBOSE, "CBandwidthEvaluator::GetCompositiveMetrics, skip outdated monitor = "
                                  << static_cast<const void*>(entry.monitor));
            continue;
        }
        if (m_isUdp) {
            maxPktRate = std::max(maxPktRate, entry.pktRate);
            totalPktRate += entry.pktRate;
            TREL_LOG(VERBOSE, "CBandwidthEvaluator::OnNetworkAdjustment pktrate = "
                                  << entry.pktRate << ", totalPktrate = " << totalPktRate);
        }
        *state |= entry.state;
        out->receiveRate += entry.receiveRate;
        out->sendRate += entry.sendRate;
        out->lossRate = std::max(out->lossRate, entry.lossRate);
        out->smoothedLossRate = std::max(out->smoothedLossRate, entry.smoothedLossRate);
        out->qdelay = std::max(out->qdelay, entry.qdelay);
        out->rtt = std::max(out->rtt, entry.rtt);
    }
    TREL_LOG(DEBUG, "GetCompositiveMetrics, compositive state = " << BandwidthStateToString(*state));
    // Runs after the loop because the weights need the total over all current monitors. Success
    // removes the decrease bits and leaves the others.
    if (m_isUdp && (*state & BANDWIDTH_DECREASE) != 0 && OnNetworkAdjustment(nowTick, totalPktRate, maxPktRate)) {
        *state &= ~BANDWIDTH_DECREASE;
    }
    // Starts a new set: the next adjustment before the interval ends needs fresh reports again.
    m_monitors.ClearFresh();
    *state = FinalizeCompositiveState(*state);
    *state = m_probeTrigger.FilterDecision(nowTick, *state, out->lossRate);
}

// Returns true when the decrease should be cancelled. Take packet rates of 900 and 100 with
// smoothed losses of 0.01 and 0.3, the second asking for a decrease: the weighted loss is 0.9 *
// 0.01 + 0.1 * 0.3 = 0.039, below the limit, and the busiest monitor is not suffering, so the
// bandwidth stays.
bool CBandwidthEvaluator::OnNetworkAdjustment(uint32_t nowTick, uint32_t totalPktRate, uint32_t maxPktRate) const
{
    // Without packet rates there are no weights, so the decrease stands.
    if (maxPktRate == 0) {
        return false;
    }
    uint32_t current = 0;
    float weightedLossRate = 0.0F;
    bool someSufferLoss = false;
    bool maxTrafficSufferLoss = false;
    for (const MonitorEntry& entry : m_monitors) {
        if (!MonitorEntries::IsCurrent(entry, nowTick)) {
            continue;
        }
        ++current;
        if (totalPktRate == 0) {
            weightedLossRate = 0.0F;
        } else {
            weightedLossRate +=
                static_cast<float>(entry.pktRate) / static_cast<float>(totalPktRate) * entry.smoothedLossRate;
        }
        if ((entry.state & BANDWIDTH_DECREASE) != 0 && entry.smoothedLossRate > SUFFERING_LOSS) {
            someSufferLoss = true;
            // Monitors that tie for the highest rate all count as busiest; one of them suffering
            // is enough to keep the decrease.
            if (entry.pktRate == maxPktRate) {
                maxTrafficSufferLoss = true;
            }
        }
    }
    if (current >= BALANCE_MIN_MONITORS && someSufferLoss && weightedLossRate < BALANCED_LOSS_LIMIT &&
        !maxTrafficSufferLoss) {
        // The literal 0 is the flag's value here, since the condition requires it to be false.
        TREL_LOG(INFO, "CBandwidthEvaluator::OnNetworkAdjustment balance loss rate is not enough, skip all "
                           << ", weightedLossRate = " << weightedLossRate << ", maxTrafficSufferLoss = " << 0);
        return true;
    }
    return false;
}

void CBandwidthEvaluator::Adjustment(uint32_t nowTick, uint32_t state, uint32_t bandwidth, CompositiveMetrics* metrics)
{
    if (m_metricsEnabled) {
        RecordMetrics(nowTick, bandwidth, *metrics);
    }
    // Reach-max is masked on both sides, so that gaining or losing this bit alone does not count
    // as a change.
    const uint32_t withoutMax = state & ~static_cast<uint32_t>(BANDWIDTH_REACH_MAX);
    const uint32_t lastWithoutMax = m_lastLoggedState & ~static_cast<uint32_t>(BANDWIDTH_REACH_MAX);
    const bool loud = m_logTimer.HasElapsed(nowTick, m_logInterval) || (state & BANDWIDTH_DOWN) != 0 ||
                      (withoutMax != lastWithoutMax && !IsQuietDecision(state));
    const uint32_t level = loud ? VURO_LOG_LEVEL_INFO : VURO_LOG_LEVEL_VERBOSE;
    TREL_LOG_AT(level, "CBandwidthEvaluator::Adjustment, state = "
                           << BandwidthStateToString(state) << ", bandwidth = " << Bits(bandwidth)
                           << ", inputRate = " << Bits(m_inputRate) << ", outputRate = " << Bits(m_outputRate)
                           << ", receiveRate = " << Bits(metrics->receiveRate) << ", qdelay = " << metrics->qdelay
                           << ", rtt = " << metrics->rtt << ", lossRatio = " << metrics->lossRate);
    // Updated for loud lines alone, so a change is judged against the last decision logged at the
    // higher level, and each loud line restarts the log interval.
    if (loud) {
        m_lastLoggedState = state;
        m_logTimer.Set(nowTick);
    }
    // The merge leaves these two unset, so they must be filled in before the sinks get the struct.
    metrics->inputRate = m_inputRate;
    metrics->outputRate = m_outputRate;
    m_sinks.ForEach([&](IBandwidthEvaluatorSink* sink) { sink->OnAdjustment(state, bandwidth, metrics, this); });
}

void CBandwidthEvaluator::RecordMetrics(uint32_t nowTick, uint32_t bandwidth, const CompositiveMetrics& metrics)
{
    // Zero means that no window has been opened yet.
    if (m_stabilityWindowStart == 0) {
        m_stabilityWindowStart = nowTick;
    }
    m_networkMetrics.Update(nowTick, Bits(bandwidth), Bits(metrics.receiveRate), Bits(metrics.sendRate), metrics.rtt,
                            metrics.qdelay, metrics.lossRate);
    m_lastMetricsTick = nowTick;
    m_lastRtt = metrics.rtt;
    // The unsigned difference stays right when the tick wraps. The clear follows the update, so
    // the sample that closes a window still belongs to it: with a start at 1000, a sample at 4000
    // is counted and then the series is emptied.
    if (nowTick - m_stabilityWindowStart >= STABILITY_WINDOW_MS) {
        m_networkMetrics.ClearStabilityWindow();
        m_stabilityWindowStart = nowTick;
    }
}

}  // namespace DALKVURO::trel
