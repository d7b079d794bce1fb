// Delays inside the monitors are signed 32-bit milliseconds, and doubling or
// raising one wraps in 32 bits rather than overflowing.
#pragma once

#include <cstdint>

namespace DALKVURO::trel {

constexpr int32_t WrappingAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t WrappingDouble(int32_t a)
{
    return WrappingAdd(a, a);
}

}  // namespace DALKVURO::trel
