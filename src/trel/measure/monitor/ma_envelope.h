// The bounds of a delay series, in milliseconds, as its trend and the congestion
// decision read them. Implemented by the queuing-delay and round-trip envelopes.
#pragma once

#include <cstdint>

namespace DALKVURO::trel {

class IMAEnvelope {
public:
    virtual ~IMAEnvelope() = default;
    virtual int32_t GetUpperBound() const = 0;
    // Samples at or above it are high: a rise counts only when it ends there.
    virtual int32_t GetLowerBound() const = 0;
    virtual int32_t GetLongWindow() const = 0;
    virtual int32_t GetShortWindow() const = 0;
};

}  // namespace DALKVURO::trel
