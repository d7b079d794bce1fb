/*
 * Keeps running averages of queuing delay, receive rate and packet length, and compares the delay
 * with a reference to tell whether feedback should go out early. Update folds in one packet, Check
 * then judges the state without changing it, and Reset after a feedback makes the current delay
 * the new reference while the averages live on.
 */
#include "trel/measure/receiver/early_feedback_checker.h"

#include <algorithm>

#include "frame/numeric.h"

namespace DALKVURO::trel {
namespace {

constexpr int32_t SMOOTHING_SHIFT = 4;  // weights of 15/16 and 1/16
constexpr uint32_t HEAVY_WEIGHT = 15;
constexpr int32_t MIN_THRESHOLD_MS = 5;
constexpr int32_t MAX_THRESHOLD_MS = 20;
constexpr int32_t DELAY_FLOOR_MS = 50;  // smaller smoothed delays never fire
constexpr int32_t MIN_SAMPLES = 2;
constexpr double MS_PER_SECOND = 1000.0;

// Signed arithmetic that wraps instead of overflowing.
int32_t Add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t Times15(int32_t a)
{
    return static_cast<int32_t>(HEAVY_WEIGHT * static_cast<uint32_t>(a));
}

// (15 * average + sample) / 16, rounding toward minus infinity.
int32_t Blend(int32_t average, int32_t sample)
{
    // Average 40 and sample 72 give (600 + 72) / 16 = 42. As the shift rounds down, a sample less
    // than 16 above the average leaves it unchanged.
    return Add(Times15(average), sample) >> SMOOTHING_SHIFT;
}

}  // namespace

void CEarlyFeedbackChecker::Update(int32_t delay, int32_t rate, int32_t length, int32_t nowTick)
{
    m_lastTick = nowTick;
    // A tick below the first one, compared as signed, restarts the span.
    if (m_firstTick == 0 || m_firstTick > nowTick) {
        m_firstTick = nowTick;
    }
    UpdateDelay(delay);
    if (rate > 0) {
        UpdateRate(rate);
    }
    if (length > 0) {
        UpdateLength(length);
        ++m_samples;
    }
}

void CEarlyFeedbackChecker::UpdateDelay(int32_t delay)
{
    if (m_smoothedDelay == 0) {
        m_smoothedDelay = delay;
        m_referenceDelay = delay;
    } else if (delay > m_smoothedDelay) {
        m_smoothedDelay = Blend(m_smoothedDelay, delay);  // slow rise
    } else {
        // The weights swap here: from 72, a delay of 40 gives (72 + 600) / 16 = 42 in one step.
        m_smoothedDelay = Add(m_smoothedDelay, Times15(delay)) >> SMOOTHING_SHIFT;  // fast fall
    }
}

void CEarlyFeedbackChecker::UpdateRate(int32_t rate)
{
    if (rate != 0) {
        m_avgRate = m_avgRate == 0 ? rate : Blend(m_avgRate, rate);
    }
}

void CEarlyFeedbackChecker::UpdateLength(int32_t length)
{
    if (length != 0) {
        m_avgLength = m_avgLength == 0 ? length : Blend(m_avgLength, length);
    }
}

int32_t CEarlyFeedbackChecker::GetThreshold() const
{
    if (m_avgLength == 0 || m_avgRate == 0) {
        return MAX_THRESHOLD_MS;
    }
    // The time one average packet takes at the average rate.
    const int32_t packetTimeMs = TruncateTo<int32_t>(m_avgLength * MS_PER_SECOND / m_avgRate);
    // 1200 bytes at 100000 bytes per second take 12 ms; 300 bytes take 3 ms and are held at 5.
    return std::clamp(packetTimeMs, MIN_THRESHOLD_MS, MAX_THRESHOLD_MS);
}

bool CEarlyFeedbackChecker::Check() const
{
    if (Sub(m_lastTick, m_firstTick) < m_minSpan || m_samples < MIN_SAMPLES) {
        return false;
    }
    // The floor first: it spares the threshold's division on almost every packet.
    if (m_smoothedDelay <= DELAY_FLOOR_MS) {
        return false;
    }
    // With reference 45 and threshold 12, a smoothed delay of 57 does not fire and 58 does.
    return m_smoothedDelay > Add(m_referenceDelay, GetThreshold());
}

void CEarlyFeedbackChecker::Reset()
{
    m_referenceDelay = m_smoothedDelay;
    m_samples = 0;
    // Lets the next Update open a new span at its own tick.
    m_firstTick = 0;
    m_lastTick = 0;
}

}  // namespace DALKVURO::trel
