/*
 * Classifies a delay series by the order of its samples. Each sample enters a long and a short
 * window, and a push that leaves a window full recomputes its rising and falling flags. GetTrend
 * only combines these cached flags with the last sample's place against the envelope's current
 * bound, so a moved bound can change the answer without a new sample. The moving averages and the
 * median stay outside this path.
 */
#include "trel/measure/monitor/triple_ma_trend.h"

#include <algorithm>
#include <array>

namespace DALKVURO::trel {
namespace {

template <typename Window, typename Before>
bool EveryStep(const Window& window, Before before)
{
    // Without this test an empty window would skip the loop and count as rising and falling at
    // once.
    if (window.Size() == 0) {
        return false;
    }
    for (std::size_t i = 1; i < window.Size(); ++i) {
        if (!before(window[i - 1], window[i])) {
            return false;
        }
    }
    return true;
}

// The longest subsequence in arrival order whose neighbours all satisfy
// `before`, by the quadratic dynamic programme: the window holds ten samples.
template <typename Window, typename Before>
std::size_t LongestRun(const Window& window, Before before)
{
    // endingAt[i] is the length of the longest run that ends with sample i; only earlier samples
    // are consulted, so their entries are final. For 10, 30, 20, 40 with Rises the entries are 1,
    // 2, 2, 3 and the result is 3.
    std::array<std::size_t, Window::CAPACITY> endingAt{};
    std::size_t longest = 0;
    for (std::size_t i = 0; i < window.Size(); ++i) {
        endingAt[i] = 1;
        for (std::size_t j = 0; j < i; ++j) {
            if (before(window[j], window[i])) {
                endingAt[i] = std::max(endingAt[i], endingAt[j] + 1);
            }
        }
        longest = std::max(longest, endingAt[i]);
    }
    return longest;
}

// The comparison is strict: two equal samples neither rise nor fall, so one repeated value breaks
// the short window's trend.
bool Rises(int32_t earlier, int32_t later)
{
    return later > earlier;
}
bool Falls(int32_t earlier, int32_t later)
{
    return later < earlier;
}

}  // namespace

CTripleMATrend::CTripleMATrend(const IMAEnvelope* envelope, float alphaFast, float alphaSlow, float alphaMid)
    : m_envelope(envelope), m_alphaFast(alphaFast), m_alphaMid(alphaMid), m_alphaSlow(alphaSlow)
{
}

void CTripleMATrend::Reset()
{
    // The flags must go with the windows, because they are not recomputed until a window is full
    // again. The moving averages carry on across a reset.
    m_longWindow.Clear();
    m_longRising = false;
    m_longFalling = false;
    m_shortWindow.Clear();
    m_shortRising = false;
    m_shortFalling = false;
}

void CTripleMATrend::AddSample(int32_t sample)
{
    m_lastSample = sample;
    UpdateWindows(sample);
}

void CTripleMATrend::UpdateWindows(int32_t sample)
{
    m_longWindow.Push(sample);
    if (m_longWindow.Full()) {
        // One rising and one falling run share at most one sample, so two runs of 8 would need 15
        // samples; with 10 held, the two long flags are never both true.
        m_longRising = HasIncreasingSubsequence(m_longWindow, LONG_RUN_SAMPLES);
        m_longFalling = HasDecreasingSubsequence(m_longWindow, LONG_RUN_SAMPLES);
    }
    m_shortWindow.Push(sample);
    if (m_shortWindow.Full()) {
        m_shortRising = IsIncreasing(m_shortWindow);
        m_shortFalling = IsDecreasing(m_shortWindow);
    }
}

int32_t CTripleMATrend::GetTrend() const
{
    // The order of the tests breaks ties: a long rise wins over a short one, and
    // a rise that ends below the bound is no rise.
    const int32_t lowerBound = m_envelope->GetLowerBound();
    const bool lastIsHigh = m_lastSample >= lowerBound;
    if (m_longRising && lastIsHigh) {
        return MATREND_LONG_RISE;
    }
    if (m_shortRising && lastIsHigh) {
        return MATREND_SHORT_RISE;
    }
    if (m_longFalling && !lastIsHigh) {
        return MATREND_LONG_FALL;
    }
    // Unlike the long fall, a short fall counts wherever the last sample lies.
    if (m_shortFalling) {
        return MATREND_SHORT_FALL;
    }
    return MATREND_NONE;
}

void CTripleMATrend::UpdateAverages(int32_t sample)
{
    const auto x = static_cast<float>(sample);
    // The first sample seeds all three averages; blending it with the initial 0 would start them
    // far too low.
    if (!m_averagesReady) {
        m_averageFast = x;
        m_averageMid = x;
        m_averageSlow = x;
        m_averagesReady = true;
        return;
    }
    m_averageFast = m_alphaFast * x + (1.0F - m_alphaFast) * m_averageFast;
    m_averageMid = m_alphaMid * x + (1.0F - m_alphaMid) * m_averageMid;
    m_averageSlow = m_alphaSlow * x + (1.0F - m_alphaSlow) * m_averageSlow;
}

float CTripleMATrend::Median(float a, float b, float c)
{
    // Here b is below a, so a is the middle if c reaches it, otherwise the larger of b and c: 5,
    // 3, 4 gives 4.
    if (!(b >= a)) {
        return c >= a ? a : std::max(b, c);
    }
    return c >= b ? b : std::max(a, c);
}

bool CTripleMATrend::IsIncreasing(const ShortWindow& window)
{
    return EveryStep(window, Rises);
}

bool CTripleMATrend::IsDecreasing(const ShortWindow& window)
{
    return EveryStep(window, Falls);
}

bool CTripleMATrend::HasIncreasingSubsequence(const LongWindow& window, std::size_t length)
{
    return window.Size() >= length && LongestRun(window, Rises) >= length;
}

bool CTripleMATrend::HasDecreasingSubsequence(const LongWindow& window, std::size_t length)
{
    return window.Size() >= length && LongestRun(window, Falls) >= length;
}

}  // namespace DALKVURO::trel
