/*
 * Runs a state machine over the loss ratio and keeps the snapshots its verdict is measured
 * against. Update goes from idle through detecting to finished and waits there until the caller
 * has read the result and called ConcludeDetection, which picks the lossy-link or the idle state.
 * Snapshots arrive separately through TakeSnapshot; with none, HasEffect stays false and a period
 * can end only by running out. RestoreBandwidth and RestoreCongLevel read the same history, so
 * they must be called before ConcludeDetection empties it.
 */
#include "trel/bandwidth/inherent_loss_detector.h"

#include <algorithm>

#include "frame/numeric.h"
#include "trel/bit_rate.h"
#include "trel/trel_log.h"

namespace DALKVURO::trel {

namespace {

// The loss must fall below this share of its level at the decreases to count as an effect.
constexpr float EFFECT_LOSS_SHARE = 0.5F;
// A lossy link is left once the loss is at or below this.
constexpr float LOSSY_LINK_CLEAR_LOSS = 0.002F;
// Above this bandwidth (bytes per second) a period lasts the default; below it,
// longer in proportion, up to the longest.
constexpr uint32_t FULL_RATE_BANDWIDTH = 38400;
// The same figure as FULL_RATE_BANDWIDTH for the float division; the two must change together.
constexpr float FULL_RATE_BANDWIDTH_F = 38400.0F;
constexpr float FULL_RATE_DURATION_S = 60.0F;
// Reached at half the full-rate bandwidth: 38400 / 19200 * 60 = 120.
constexpr uint32_t LONGEST_DETECT_DURATION_S = 120;
// The early check of hold and increase decisions comes after this part of the period.
constexpr uint32_t EARLY_CHECK_DIVISOR = 4;
// FoundLossyLink tests the result for non-zero, so the fallen-loss value has to stay 0.
constexpr uint32_t RESULT_LOSS_FELL = 0;
constexpr uint32_t RESULT_LOSSY_LINK = 1;

}  // namespace

InherentLossDetector::InherentLossDetector()
{
    m_historyList.reserve(DEFAULT_MAX_SNAPSHOTS);
}

// At most one transition happens per call. The effect is tested before the expiry, so a loss that
// has halved by the end of the period counts as success and not as a lossy link.
void InherentLossDetector::Update(uint32_t now, float loss, bool fromDecrease, bool lossTriggered)
{
    switch (m_state) {
        case DETECTION_STATE::IDLE:
            if (fromDecrease && lossTriggered) {
                m_state = DETECTION_STATE::DETECTING;
                TREL_LOG(INFO, "InherentLossDetector::Update, detecting start, time duration: " << m_dwDetectDuration);
                m_detectTimer.Set(now);
            }
            break;
        case DETECTION_STATE::DETECTING:
            if (HasEffect(now, loss, fromDecrease)) {
                // Reading front() is valid because HasEffect is false for an empty history.
                TREL_LOG(INFO,
                         "InherentLossDetector::HasEffect, Confirm bw Adjust loss rate has been down after "
                         "downgrade bandwidth, current loss = "
                             << loss << ", adjust loss = " << m_historyList.front().m_fLoss);
                m_state = DETECTION_STATE::FINISHED;
                m_detectResult = RESULT_LOSS_FELL;
            } else if (m_detectTimer.HasElapsedSeconds(now, m_dwDetectDuration)) {
                TREL_LOG(INFO, "InherentLossDetector::Update, no effect on loss rate, lossy link, rollback");
                m_state = DETECTION_STATE::FINISHED;
                m_detectResult = RESULT_LOSSY_LINK;
            }
            break;
        case DETECTION_STATE::FINISHED:
            TREL_LOG(WARNING,
                     "InherentLossDetector::Update, Should NOT update in temp state, DETECTION_STATE::FINISHED");
            break;
        case DETECTION_STATE::LOSSY_LINK:
            if (loss <= LOSSY_LINK_CLEAR_LOSS) {
                TREL_LOG(INFO, "InherentLossDetector::Update, loss rate has been down very low, enable adjust switch");
                m_state = DETECTION_STATE::IDLE;
            }
            break;
    }
}

bool InherentLossDetector::HasEffect(uint32_t now, float loss, bool fullCheck) const
{
    if (m_historyList.empty()) {
        return false;
    }
    if (fullCheck) {
        return m_detectTimer.HasElapsedSeconds(now, m_dwDetectDuration) && IsLossHalvedFromPeak(loss);
    }
    // Integer division: a period of 60 s gives a check from 15 s on. With a loss of 0.2 in the
    // oldest snapshot, the current loss must be below 0.1.
    return m_detectTimer.HasElapsedSeconds(now, m_dwDetectDuration / EARLY_CHECK_DIVISOR) &&
           loss < EFFECT_LOSS_SHARE * m_historyList.front().m_fLoss;
}

float InherentLossDetector::LargestLoss() const
{
    // Starting from zero makes an empty history yield 0, and no loss ratio is below half of that.
    float largest = 0.0F;
    for (const BandwidthSnapshot& snapshot : m_historyList) {
        largest = std::max(largest, snapshot.m_fLoss);
    }
    return largest;
}

bool InherentLossDetector::IsLossHalvedFromPeak(float loss) const
{
    return loss < EFFECT_LOSS_SHARE * LargestLoss();
}

// Does not enforce the limit itself; a caller that wants it kept asks CanTakeSnapshot first.
void InherentLossDetector::TakeSnapshot(uint32_t bandwidth, uint32_t congestLevel, float loss)
{
    m_historyList.push_back(BandwidthSnapshot{bandwidth, congestLevel, loss});
    TREL_LOG(DEBUG, "InherentLossDetector::TakeSnapshot, add snapshot, m_dwBandwidth = "
                        << Bits(bandwidth) << ", conglevel = " << congestLevel << ", loss = " << loss);
}

uint32_t InherentLossDetector::RestoreBandwidth() const
{
    if (m_historyList.empty()) {
        TREL_LOG(WARNING, "InherentLossDetector::RestoreBandwidth, No history list");
        return 0;
    }
    return m_historyList.front().m_dwBandwidth;
}

uint32_t InherentLossDetector::RestoreCongLevel() const
{
    if (m_historyList.empty()) {
        TREL_LOG(WARNING, "InherentLossDetector::RestoreCongLevel, No history list");
        return 0;
    }
    return m_historyList.front().m_dwCongLevel;
}

// Also affects a period already running, because the duration is read at each check. A zero state
// or bandwidth leaves it as it was, which keeps the division below from a zero divisor.
void InherentLossDetector::UpdateDetectionWindow(uint32_t state, uint32_t bandwidth)
{
    if (state == 0 || bandwidth == 0) {
        return;
    }
    if (bandwidth > FULL_RATE_BANDWIDTH) {
        m_dwDetectDuration = DEFAULT_DETECT_DURATION_S;
        return;
    }
    // At 25600 bytes per second this gives 1.5 * 60 = 90 s; at 9600 it gives 240 s, which the cap
    // cuts to 120.
    const auto seconds =
        TruncateTo<uint32_t>(FULL_RATE_BANDWIDTH_F / static_cast<float>(bandwidth) * FULL_RATE_DURATION_S);
    m_dwDetectDuration = std::min(seconds, LONGEST_DETECT_DURATION_S);
}

void InherentLossDetector::ConcludeDetection()
{
    m_historyList.clear();
    // The state is tested too, because m_detectResult keeps its value from an earlier period.
    const bool lossy = m_state == DETECTION_STATE::FINISHED && m_detectResult == RESULT_LOSSY_LINK;
    m_state = lossy ? DETECTION_STATE::LOSSY_LINK : DETECTION_STATE::IDLE;
}

void InherentLossDetector::ClearLossyLink()
{
    // A running period or an unread result is left untouched.
    if (m_state == DETECTION_STATE::LOSSY_LINK) {
        m_state = DETECTION_STATE::IDLE;
    }
}

}  // namespace DALKVURO::trel
