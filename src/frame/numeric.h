// Turning floating-point values into integers without undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace DALKVURO {

// Truncates toward zero and saturates at the integer type's limits; NaN gives 0.
// Every float-to-integer conversion of the library goes through here.
template <typename Int, typename Float>
constexpr Int TruncateTo(Float value)
{
    static_assert(std::is_integral_v<Int> && std::is_floating_point_v<Float>);
    if (std::isnan(value)) {
        return 0;
    }
    // Both limits are powers of two (or one less), so comparing against them in
    // long double is exact for every integer type up to 64 bits.
    constexpr auto lowest = static_cast<long double>(std::numeric_limits<Int>::lowest());
    constexpr auto highestPlusOne = static_cast<long double>(std::numeric_limits<Int>::max()) + 1.0L;
    const auto wide = static_cast<long double>(value);
    if (wide <= lowest) {
        return std::numeric_limits<Int>::lowest();
    }
    if (wide >= highestPlusOne) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(value);
}

// An unsigned value added to another without passing the type's maximum.
template <typename UInt>
constexpr UInt SaturatingAdd(UInt a, UInt b)
{
    static_assert(std::is_unsigned_v<UInt>);
    const UInt sum = static_cast<UInt>(a + b);
    return sum < a ? std::numeric_limits<UInt>::max() : sum;
}

}  // namespace DALKVURO
