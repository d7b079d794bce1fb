// The operations that change the evaluator's bandwidth: a decrease for UDP, a
// decrease for TCP, and an increase. Products are taken in single precision and
// truncated (and held within range) when they become a bandwidth again.
#include <algorithm>
#include <cmath>

#include "frame/numeric.h"
#include "trel/bandwidth/bandwidth_evaluator.h"
#include "trel/bandwidth/decision_priority.h"
#include "trel/bit_rate.h"
#include "trel/trel_log.h"

namespace DALKVURO::trel {

namespace {

// TCP halves on heavy loss.
constexpr float TCP_BLOCK_FACTOR = 0.5F;
// How far above what arrives (or what the encoder gives) an increase may go:
// more room near the minimum, where a step is small in absolute terms.
constexpr float UP_ROOM_AT_MINIMUM = 0.35F;
constexpr float UP_ROOM_NEAR_MINIMUM = 0.2F;
constexpr float UP_ROOM = 0.05F;

uint32_t Scale(uint32_t bandwidth, float factor)
{
    return TruncateTo<uint32_t>(static_cast<float>(bandwidth) * factor);
}

}  // namespace

void CBandwidthEvaluator::AdjustBandwidthDownForUDP(uint32_t nowTick, uint32_t* state, uint32_t recvRate,
                                                    float smoothedLossRate)
{
    HandleInherentLossWhenBandwidthDown(nowTick, state, smoothedLossRate);
    if ((*state & BANDWIDTH_DECREASE) == 0) {
        return;
    }
    const uint32_t target = GetUDPEstiBW(recvRate);
    m_congestionControl.AdjustCongestLevel(m_bandwidth, target, recvRate, m_minBandwidth);
    TREL_LOG(VERBOSE, "CBandwidthEvaluator::AdjustBandwidthDownForUDP, m_bandwidth = "
                          << Bits(m_bandwidth) << ", targetBandwidth = " << Bits(target));
    m_bandwidth = target;
    m_lossDetector.UpdateDetectionWindow(*state, target);
}

void CBandwidthEvaluator::HandleInherentLossWhenBandwidthDown(uint32_t nowTick, uint32_t* state, float smoothedLossRate)
{
    const bool lossTriggered = (*state & LOSS_TRIGGER) != 0;
    m_lossDetector.Update(nowTick, smoothedLossRate, true, lossTriggered);
    switch (m_lossDetector.State()) {
        case DETECTION_STATE::IDLE:
            // A UDP decrease is always a plain one.
            *state = BANDWIDTH_DOWN;
            break;
        case DETECTION_STATE::DETECTING:
            if (m_lossDetector.CanTakeSnapshot()) {
                if (lossTriggered) {
                    m_lossDetector.TakeSnapshot(m_bandwidth, m_congestionControl.CongestLevel(), smoothedLossRate);
                }
                *state = BANDWIDTH_DOWN;
            } else {
                *state = BANDWIDTH_HOLD;
                TREL_LOG(DEBUG, "CBandwidthEvaluator::HandleInherentLossWhenBandwidthDown, only adjust "
                                    << m_lossDetector.MaxSnapshots() << " times to avoid too low bandwidth");
            }
            break;
        case DETECTION_STATE::FINISHED:
            HandleLossyDetectionResult(state);
            break;
        case DETECTION_STATE::LOSSY_LINK:
            *state = BANDWIDTH_HOLD;
            TREL_LOG(DEBUG, "CBandwidthEvaluator::HandleInherentLossWhenBandwidthDown, don't turn down for lossy link");
            break;
    }
}

void CBandwidthEvaluator::HandleLossyDetectionResult(uint32_t* state)
{
    if (m_lossDetector.FoundLossyLink()) {
        // Back to where the period's first decrease started. Without a snapshot
        // there is nothing to go back to, and the bandwidth and level stay.
        if (m_lossDetector.HasSnapshots()) {
            m_bandwidth = m_lossDetector.RestoreBandwidth();
            m_congestionControl.SetCongestLevel(m_lossDetector.RestoreCongLevel());
        }
        TREL_LOG(INFO,
                 "CBandwidthEvaluator::HandleLossyDetectionResult, lossy link, Adjust has no effect on the "
                 "loss rate, roll back BW to "
                     << Bits(m_bandwidth));
        *state = BANDWIDTH_ROLLBACK;
        m_lossDetector.UpdateDetectionWindow(*state, m_bandwidth);
    } else {
        TREL_LOG(INFO,
                 "CBandwidthEvaluator::HandleLossyDetectionResult, loss rate has been down after down grade bandwidth");
    }
    m_lossDetector.ConcludeDetection();
}

uint32_t CBandwidthEvaluator::GetUDPEstiBW(uint32_t recvRate) const
{
    const uint32_t recvRateBasedEsti = Scale(recvRate, m_estimateFactor);
    TREL_LOG(INFO, "CBandwidthEvaluator::GetUDPEstiBW, step1, recvRateBasedEsti = " << Bits(recvRateBasedEsti));
    const uint32_t upper = Scale(m_bandwidth, m_estimateFactor);
    const uint32_t lower = Scale(m_bandwidth, m_lowerBoundFactor);
    // A lower bound above the upper one wins.
    const uint32_t esti = std::max(std::min(recvRateBasedEsti, upper), lower);
    const uint32_t estiBW = std::max(m_minBandwidth, esti);
    TREL_LOG(INFO, "CBandwidthEvaluator::GetUDPEstiBW, step2, estiBW = "
                       << Bits(estiBW) << ", estiLastBW = " << Bits(esti) << ", lastBWEstiUpperBound = " << Bits(upper)
                       << ", lastBWEstiLowerBound = " << Bits(lower));
    return estiBW;
}

void CBandwidthEvaluator::AdjustBandwidthDownForTCP(const uint32_t* state, uint32_t recvRate)
{
    uint32_t target = 0;
    if ((*state & BANDWIDTH_BLOCK) != 0) {
        target = Scale(m_bandwidth, TCP_BLOCK_FACTOR);
    } else {
        const uint32_t t1 = TruncateTo<uint32_t>(m_estimateFactor * static_cast<float>(m_bandwidth));
        const uint32_t sum = recvRate + m_bandwidth;
        if (sum == 0) {
            target = t1;
        } else {
            // factor x bandwidth x sqrt((receive + bandwidth) / (2 x bandwidth)): less
            // when less arrives, more (up to about 1.41 times) when more arrives.
            const float x = (static_cast<float>(m_bandwidth) * 2.0F) / static_cast<float>(sum);
            const float f = 1.0F / std::sqrt(x);
            target = std::max(m_minBandwidth, Scale(t1, f));
        }
    }
    m_congestionControl.AdjustCongestLevel(m_bandwidth, target, recvRate, m_minBandwidth);
    TREL_LOG(DEBUG, "CBandwidthEvaluator::AdjustBandwidthDownForTCP, m_bandwidth = "
                        << Bits(m_bandwidth) << ", targetBandwidth = " << Bits(target));
    m_bandwidth = target;
}

void CBandwidthEvaluator::AdjustBandwidthUp(uint32_t nowTick, uint32_t* state, uint32_t recvRate, float lossRate,
                                            float smoothedLossRate)
{
    if (m_isUdp) {
        m_lossDetector.Update(nowTick, smoothedLossRate, false, false);
        switch (m_lossDetector.State()) {
            case DETECTION_STATE::FINISHED:
                HandleLossyDetectionResult(state);
                if ((*state & BANDWIDTH_UP) == 0) {
                    return;  // the rollback stands
                }
                break;
            case DETECTION_STATE::DETECTING:
            case DETECTION_STATE::LOSSY_LINK:
                *state = BANDWIDTH_HOLD;
                return;
            case DETECTION_STATE::IDLE:
                break;
        }
    }
    if (!m_probeTrigger.IsProbing() && m_bandwidth > m_inputRate) {
        // The encoder does not need more.
        *state |= BANDWIDTH_REACH_MAX;
        return;
    }
    uint32_t newBandwidth = 0;
    const float g = DoAdjustBandwidthUp(&newBandwidth, lossRate);
    if (!m_probeTrigger.IsTimeToAdjust(nowTick, m_isUdp, g, m_congestionControl.CongestLevel())) {
        *state = BANDWIDTH_HOLD;
    } else {
        const uint64_t nearMinimum = 2ULL * m_minBandwidth;
        const float room = m_bandwidth <= m_minBandwidth ? UP_ROOM_AT_MINIMUM
                           : m_bandwidth <= nearMinimum  ? UP_ROOM_NEAR_MINIMUM
                                                         : UP_ROOM;
        const uint32_t upLimitation = std::min(m_maxBandwidth, Scale(std::max(recvRate, m_inputRate), 1.0F + room));
        if (newBandwidth > upLimitation) {
            TREL_LOG(INFO, "CBandwidthEvaluator::AdjustBandwidthUp, BANDWIDTH_REACH_MAX, m_bandwidth = "
                               << Bits(m_bandwidth) << ", upLimitation = " << Bits(upLimitation));
            *state |= BANDWIDTH_REACH_MAX;
            newBandwidth = upLimitation;
        }
        // An increase never lowers the bandwidth, even when the limit lies below it.
        m_bandwidth = std::max(m_bandwidth, newBandwidth);
    }
    if (m_isUdp) {
        m_lossDetector.UpdateDetectionWindow(*state, m_bandwidth);
    }
}

float CBandwidthEvaluator::DoAdjustBandwidthUp(uint32_t* newBandwidth, float lossRate) const
{
    const float g = m_congestionControl.GetAdjustmentRatio(m_bandwidth, lossRate);
    *newBandwidth = Scale(m_bandwidth, 1.0F + g);
    TREL_LOG(VERBOSE, "CBandwidthEvaluator::DoAdjustBandwidthUp, UP from "
                          << Bits(m_bandwidth) << " to " << Bits(*newBandwidth) << ", increase step g = " << g);
    return g;
}

}  // namespace DALKVURO::trel
