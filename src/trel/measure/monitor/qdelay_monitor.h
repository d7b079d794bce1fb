// The queuing-delay envelope: a fixed band in milliseconds and the trend of the
// (optionally filtered) queuing-delay samples.
#pragma once

#include <cstdint>
#include <string>

#include "trel/measure/monitor/filter.h"
#include "trel/measure/monitor/ma_envelope.h"
#include "trel/measure/monitor/triple_ma_trend.h"

namespace DALKVURO::trel {

class CQDelayMonitor : public IMAEnvelope {
public:
    static constexpr int32_t DEFAULT_UPPER_BOUND_MS = 150;
    static constexpr int32_t DEFAULT_LOWER_BOUND_MS = 100;
    static constexpr int32_t DEFAULT_LONG_WINDOW = 14;
    static constexpr int32_t DEFAULT_SHORT_WINDOW = 7;

    CQDelayMonitor();
    CQDelayMonitor(const CQDelayMonitor&) = delete;  // the trend points back here
    CQDelayMonitor& operator=(const CQDelayMonitor&) = delete;

    // Filter (not owned) that every sample passes first; null for none.
    void SetFilter(IFilter* filter) { m_filter = filter; }
    void SetTag(const std::string& tag) { m_tag = tag; }

    // One queuing-delay sample in milliseconds.
    void Update(int32_t qdelayMs);

    int32_t LastQDelay() const { return m_lastQDelay; }
    ITrend& Trend() { return m_trend; }
    const ITrend& Trend() const { return m_trend; }

    void SetUpperBound(int32_t ms) { m_upperBound = ms; }
    void SetLowerBound(int32_t ms) { m_lowerBound = ms; }
    void SetLongWindow(int32_t size) { m_longWindowSize = size; }
    void SetShortWindow(int32_t size) { m_shortWindowSize = size; }

    int32_t GetUpperBound() const override { return m_upperBound; }
    int32_t GetLowerBound() const override { return m_lowerBound; }
    int32_t GetLongWindow() const override { return m_longWindowSize; }
    int32_t GetShortWindow() const override { return m_shortWindowSize; }

private:
    int32_t m_lastQDelay = 0;
    int32_t m_upperBound = DEFAULT_UPPER_BOUND_MS;
    int32_t m_lowerBound = DEFAULT_LOWER_BOUND_MS;
    int32_t m_longWindowSize = DEFAULT_LONG_WINDOW;
    int32_t m_shortWindowSize = DEFAULT_SHORT_WINDOW;
    CTripleMATrend m_trend;
    IFilter* m_filter = nullptr;
    std::string m_tag;
};

}  // namespace DALKVURO::trel
