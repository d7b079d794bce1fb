// Counting set bits without a library call.
#pragma once

#include <bit>
#include <cstdint>

namespace DALKVURO {

// The number of set bits of v. Where the build may use a population-count
// instruction this is that instruction; the portable x86-64 build may not, and
// there std::popcount becomes a call into the compiler's runtime, so the count
// is taken by adding neighbouring fields of bits in place, a dozen instructions.
constexpr uint32_t CountBits(uint64_t v)
{
#if defined(__POPCNT__) || defined(__aarch64__) || defined(_M_ARM64)
    return static_cast<uint32_t>(std::popcount(v));
#else
    // The maps counted are mostly empty.
    if (v == 0) {
        return 0;
    }
    v = v - ((v >> 1) & 0x5555555555555555ULL);
    v = (v & 0x3333333333333333ULL) + ((v >> 2) & 0x3333333333333333ULL);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<uint32_t>((v * 0x0101010101010101ULL) >> 56);
#endif
}

static_assert(CountBits(0) == 0 && CountBits(~uint64_t{0}) == 64 && CountBits(0x8000000000000001ULL) == 2);

}  // namespace DALKVURO
