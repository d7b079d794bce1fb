#include "trel/bandwidth/padding_probe_trigger.h"

#include "trel/bandwidth/decision_priority.h"
#include "trel/trel_log.h"
#include "vuro/trel/bandwidth_state.hpp"

namespace DALKVURO::trel {

namespace {

constexpr uint32_t REACHED_MAX = BANDWIDTH_UP | BANDWIDTH_REACH_MAX;
constexpr uint32_t MODE_NONE = BANDWIDTH_HOLD;
constexpr uint32_t MODE_REACHED_MAX = BANDWIDTH_REACH_MAX;
constexpr uint32_t MODE_PUSHED_BACK = BANDWIDTH_DOWN;

// The bandwidth must have stood still this long before a probe starts.
constexpr uint32_t BANDWIDTH_STABLE_MS = 12000;
// The wait before the next probe doubles after every stop, and above this jumps to the longest.
constexpr uint32_t PROBE_INTERVAL_DOUBLING_LIMIT_MS = 80000;
constexpr uint32_t LONGEST_PROBE_INTERVAL_MS = 120000;

// Spacing of the increases while probing, for steps above the floor at a
// congestion level above the lowest.
constexpr uint32_t LOW_CONGEST_LEVEL = 30720;  // bytes per second
constexpr float UDP_STEP_FLOOR = 0.01F;
constexpr float TCP_STEP_FLOOR = 0.005F;
constexpr float UDP_LARGE_STEP = 0.15F;
constexpr uint32_t PROBE_STEP_SPACING_MS = 500;
constexpr uint32_t PROBE_LARGE_STEP_EXTRA_MS = 200;

// How many increase decisions after a decrease are held as probe cycles.
constexpr uint32_t HELD_INCREASES_AFTER_DECREASE = 32;
// For this many decisions after a probe met congestion, a decrease with little
// loss is put down to the probe.
constexpr uint32_t PROBE_GRACE_DECISIONS = 32;
constexpr double PROBE_CAUSED_LOSS_LIMIT = 0.1;

}  // namespace

CPaddingProbeTrigger::CPaddingProbeTrigger(uint32_t initialBandwidth)
    : m_dwLastBandwidth(initialBandwidth == 0 ? DEFAULT_INITIAL_BANDWIDTH : initialBandwidth)
{
}

void CPaddingProbeTrigger::AdjustPacingWhenUp(uint32_t now, uint32_t state, bool allowed, uint32_t bandwidth)
{
    if (state == REACHED_MAX && !m_needPacing && m_probing) {
        m_probing = false;
        m_probeMode = MODE_REACHED_MAX;
        m_dwProbeInterval = FIRST_PROBE_INTERVAL_MS;
        TREL_LOG(INFO,
                 "CPaddingProbeTrigger::AdjustPacingWhenUp,stop probing because of reach_max, next probing "
                 "interval = "
                     << m_dwProbeInterval);
    }
    if (m_needPacing && allowed && !m_probing && m_bwStableTimer.HasElapsed(now, BANDWIDTH_STABLE_MS)) {
        if (m_probeMode == MODE_REACHED_MAX) {
            // The encoder may need more than when the probe stopped at the maximum.
            m_probing = true;
            m_probeMode = MODE_NONE;
            TREL_LOG(INFO, "CPaddingProbeTrigger::AdjustPacingWhenUp,start probing because of new required bw");
        } else if (m_probeTimer.HasElapsed(now, m_dwProbeInterval) && !m_probeBeforeUp) {
            m_probing = true;
            TREL_LOG(INFO, "CPaddingProbeTrigger::AdjustPacingWhenUp,start probing after a timeout"
                               << ", probe interval = " << m_dwProbeInterval);
        }
    }
    if (bandwidth != m_dwLastBandwidth) {
        m_bwStableTimer.Set(now);
        m_dwLastBandwidth = bandwidth;
    }
}

bool CPaddingProbeTrigger::IsTimeToAdjust(uint32_t now, bool isUdp, float g, uint32_t congestLevel)
{
    if (!m_probing) {
        m_probeAdjustTimer.Set(now);
        return true;
    }
    uint32_t interval = 0;
    if (congestLevel > LOW_CONGEST_LEVEL && g > (isUdp ? UDP_STEP_FLOOR : TCP_STEP_FLOOR)) {
        interval = PROBE_STEP_SPACING_MS;
        if (isUdp && g >= UDP_LARGE_STEP) {
            interval += PROBE_LARGE_STEP_EXTRA_MS;
        }
    }
    if (interval != 0) {
        TREL_LOG(DEBUG, "CPaddingProbeTrigger::IsTimeToAdjust, probingAdjustInterval = " << interval);
    }
    if (!m_probeAdjustTimer.HasElapsed(now, interval)) {
        return false;
    }
    m_probeAdjustTimer.Set(now);
    return true;
}

void CPaddingProbeTrigger::ResetPacingParams(uint32_t now)
{
    if (!m_probing) {
        return;
    }
    m_probing = false;
    m_probeTimer.Set(now);
    m_dwProbeInterval *= 2U;
    if (m_dwProbeInterval > PROBE_INTERVAL_DOUBLING_LIMIT_MS) {
        m_dwProbeInterval = LONGEST_PROBE_INTERVAL_MS;
    }
    m_probeMode = MODE_PUSHED_BACK;
    TREL_LOG(INFO,
             "CPaddingProbeTrigger::ResetPacingParams,stop probing and next probing interval = " << m_dwProbeInterval);
}

uint32_t CPaddingProbeTrigger::FilterDecision(uint32_t now, uint32_t state, float lossRate)
{
    if (state == BANDWIDTH_UP && m_probeBeforeUp) {
        m_probeGraceCount = 0;
        if (m_probeUpCount < m_probeUpLimit) {
            // The increase is replaced by a cycle of padding probe.
            ++m_probeUpCount;
            m_probing = true;
            m_probeMode = MODE_NONE;
            return BANDWIDTH_HOLD;
        }
        m_probeUpCount = 0;
        ResetPacingParams(now);
        return state;
    }
    if ((state & CONGESTION_SIGNALS) != 0 && m_probing && m_probeGraceCount == 0) {
        m_probeGraceCount = 1;
        return HoldMildDecrease(now, state, lossRate);
    }
    if (m_probeGraceCount > 0) {
        ++m_probeGraceCount;
        if (m_probeGraceCount > PROBE_GRACE_DECISIONS) {
            m_probeGraceCount = 0;
            return state;
        }
        return HoldMildDecrease(now, state, lossRate);
    }
    return state;
}

uint32_t CPaddingProbeTrigger::HoldMildDecrease(uint32_t now, uint32_t state, float lossRate)
{
    if ((state & BANDWIDTH_DOWN) != 0 && static_cast<double>(lossRate) < PROBE_CAUSED_LOSS_LIMIT) {
        ResetPacingParams(now);
        m_probeUpCount = 0;
        return BANDWIDTH_HOLD;
    }
    return state;
}

void CPaddingProbeTrigger::OnCongestion(uint32_t now)
{
    ResetPacingParams(now);
    m_probeUpCount = 0;
}

void CPaddingProbeTrigger::OnDecrease()
{
    m_probeBeforeUp = true;
    m_probeUpLimit = HELD_INCREASES_AFTER_DECREASE;
}

}  // namespace DALKVURO::trel
