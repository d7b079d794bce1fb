// "Is a newer than b" for numbers that wrap: a is newer when the way forward
// from b to a is shorter than the way back.
#pragma once

#include <cstdint>

namespace DALKVURO {

constexpr bool IsNewer16(uint16_t a, uint16_t b)
{
    return a != b && static_cast<uint16_t>(a - b) < 0x8000U;
}

constexpr bool IsNewer32(uint32_t a, uint32_t b)
{
    return a != b && a - b < 0x80000000U;
}

// Signed distance from b forward to a, the shorter way round.
constexpr int32_t ForwardDistance16(uint16_t a, uint16_t b)
{
    const uint16_t d = static_cast<uint16_t>(a - b);
    return d < 0x8000U ? static_cast<int32_t>(d) : static_cast<int32_t>(d) - 0x10000;
}

constexpr int64_t ForwardDistance32(uint32_t a, uint32_t b)
{
    const uint32_t d = a - b;
    return d < 0x80000000U ? static_cast<int64_t>(d) : static_cast<int64_t>(d) - 0x100000000LL;
}

}  // namespace DALKVURO
