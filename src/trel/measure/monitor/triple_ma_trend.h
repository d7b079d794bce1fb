// The trend of a delay series: a long window of the last 10 samples and a short
// window of the last 5, each classified as rising or falling when it is full, and
// a rise counted only when the last sample is at or above the envelope's lower
// bound. The trend counts samples, not milliseconds.
#pragma once

#include <cstdint>

#include "trel/measure/monitor/ma_envelope.h"
#include "trel/measure/monitor/sample_window.h"
#include "trel/measure/monitor/trend.h"

namespace DALKVURO::trel {

class CTripleMATrend : public MATrend {
public:
    static constexpr std::size_t LONG_WINDOW_SAMPLES = 10;
    static constexpr std::size_t SHORT_WINDOW_SAMPLES = 5;
    // Samples of the long window that must rise (or fall) in order, not
    // necessarily next to each other, for the long window to rise (or fall).
    static constexpr std::size_t LONG_RUN_SAMPLES = 8;

    using LongWindow = SampleWindow<LONG_WINDOW_SAMPLES>;
    using ShortWindow = SampleWindow<SHORT_WINDOW_SAMPLES>;

    // The envelope (not owned) supplies the lower bound; the weights are those
    // of the fast, slow and middle moving averages.
    CTripleMATrend(const IMAEnvelope* envelope, float alphaFast, float alphaSlow, float alphaMid);

    void Reset() override;
    void AddSample(int32_t sample) override;
    // Asks the envelope for its lower bound on every call.
    int32_t GetTrend() const override;

    // The window step of AddSample on its own; the last sample is left as it was.
    void UpdateWindows(int32_t sample);

    // Advances the three moving averages; the trend's classification does not use them.
    void UpdateAverages(int32_t sample);
    float AverageFast() const { return m_averageFast; }
    float AverageMid() const { return m_averageMid; }
    float AverageSlow() const { return m_averageSlow; }

    static float Median(float a, float b, float c);

    // Every sample above (below) the one before it; true for one sample, false for none.
    static bool IsIncreasing(const ShortWindow& window);
    static bool IsDecreasing(const ShortWindow& window);
    // Some `length` samples of the window, in arrival order, strictly rise (fall).
    static bool HasIncreasingSubsequence(const LongWindow& window, std::size_t length);
    static bool HasDecreasingSubsequence(const LongWindow& window, std::size_t length);

private:
    const IMAEnvelope* m_envelope;
    float m_alphaFast;
    float m_alphaMid;
    float m_alphaSlow;
    bool m_averagesReady = false;
    float m_averageMid = 0.0F;
    float m_averageFast = 0.0F;
    float m_averageSlow = 0.0F;
    int32_t m_lastSample = 0;

    // The flags describe each window as it was when it was last full; they are
    // false while it has not filled since construction or the last Reset.
    LongWindow m_longWindow;
    bool m_longRising = false;
    bool m_longFalling = false;
    ShortWindow m_shortWindow;
    bool m_shortRising = false;
    bool m_shortFalling = false;
};

}  // namespace DALKVURO::trel
