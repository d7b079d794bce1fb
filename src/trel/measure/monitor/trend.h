// The classification of a delay series from its most recent samples.
#pragma once

#include <cstdint>

namespace DALKVURO::trel {

// What ITrend::GetTrend answers. The congestion decision reads LONG_RISE as
// congestion of the series and SHORT_RISE as a rising series.
enum MATrendValue : int32_t {
    MATREND_NONE = 0,        // no qualifying run
    MATREND_SHORT_RISE = 1,  // the short window rises and its last sample is high
    MATREND_SHORT_FALL = 2,  // the short window falls
    MATREND_LONG_RISE = 3,   // the long window rises and its last sample is high
    MATREND_LONG_FALL = 4,   // the long window falls and its last sample is low
};

class ITrend {
public:
    virtual ~ITrend() = default;
    // Forgets the windows, so that only samples from now on count.
    virtual void Reset() = 0;
    virtual void AddSample(int32_t sample) = 0;
    virtual int32_t GetTrend() const = 0;
};

// The family of trends built on moving windows of samples.
class MATrend : public ITrend {};

}  // namespace DALKVURO::trel
