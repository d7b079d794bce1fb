// Integer sample filters that an envelope may put in front of its trend.
#pragma once

#include <cstdint>

namespace DALKVURO::trel {

class IFilter {
public:
    // Feeds one sample and answers the new filtered value.
    virtual int32_t Filter(int32_t sample) = 0;
    virtual ~IFilter() = default;
};

// Plain exponential average: each sample moves the value by alpha of the step.
// The first sample passes through unchanged and starts the average; the filter
// is never reset.
class CEMAFilter : public IFilter {
public:
    explicit CEMAFilter(float alpha) : m_alpha(alpha) {}

    int32_t Filter(int32_t sample) override;

protected:
    // alpha * toward + (1 - alpha) * from, in single precision, truncated toward zero.
    int32_t Blend(int32_t toward, int32_t from) const;

    float m_alpha;
    int32_t m_value = 0;
    bool m_initialised = false;
};

// An average that follows a rise by alpha of the step and a fall by 1 - alpha:
// with a small alpha, short delay spikes hardly show while drops show at once.
class CSpikeEMAFilter : public CEMAFilter {
public:
    using CEMAFilter::CEMAFilter;

    int32_t Filter(int32_t sample) override;
};

}  // namespace DALKVURO::trel
