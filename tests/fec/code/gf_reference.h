// Slow, obviously correct GF(256) arithmetic that the tests judge the library by.
#pragma once

#include <cstdint>

namespace DALKVURO::test {

// Shift-and-add multiplication modulo x^8 + x^4 + x^3 + x^2 + 1.
constexpr uint8_t SlowMultiply(uint8_t a, uint8_t b)
{
    unsigned product = 0;
    unsigned shifted = a;
    for (unsigned bits = b; bits != 0; bits >>= 1) {
        if ((bits & 1U) != 0) {
            product ^= shifted;
        }
        shifted <<= 1;
        if ((shifted & 0x100U) != 0) {
            shifted ^= 0x11DU;
        }
    }
    return static_cast<uint8_t>(product);
}

constexpr uint8_t SlowInverse(uint8_t a)
{
    for (unsigned b = 1; b < 256; ++b) {
        if (SlowMultiply(a, static_cast<uint8_t>(b)) == 1) {
            return static_cast<uint8_t>(b);
        }
    }
    return 0;
}

// The point of symbol index i: 0 for index 0, else 2^(i - 1).
constexpr uint8_t SlowPoint(int i)
{
    uint8_t x = 1;
    for (int e = 1; e < i; ++e) {
        x = SlowMultiply(x, 2);
    }
    return i == 0 ? 0 : x;
}

}  // namespace DALKVURO::test
