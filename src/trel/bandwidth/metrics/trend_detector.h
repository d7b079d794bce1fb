// Whether a sequence of values rises, judged from how often it rose and how much
// of its total movement was net gain.
#pragma once

#include <cstdint>
#include <string>

namespace DALKVURO::trel {

class CTrendDetector {
public:
    static constexpr uint32_t TREND_RISING = 0;
    static constexpr uint32_t TREND_NOT_RISING = 1;
    static constexpr uint32_t TREND_TOO_FEW_SAMPLES = 3;

    // Starts a new sequence that begins at `firstValue`.
    void Reset(double firstValue);
    void AddSample(double value);

    // TREND_TOO_FEW_SAMPLES after exactly one sample, otherwise rising or not.
    uint32_t getTrend() const;

    void SetTag(const std::string& tag) { m_tag = tag; }

private:
    uint32_t m_sampleCount = 0;
    double m_firstValue = 0.0;
    double m_lastValue = 0.0;
    uint32_t m_riseCount = 0;
    double m_sumOfMoves = 0.0;
    std::string m_tag;
};

}  // namespace DALKVURO::trel
