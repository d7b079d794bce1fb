// The header's byte maps: bit b lies in byte b / 8 under the mask 0x80 >> (b % 8),
// the most significant bit of byte 0 first.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "frame/byte_order.h"

namespace DALKVURO::bitmap {

inline bool Test(const uint8_t* map, size_t bit)
{
    return (map[bit / 8] & (0x80U >> (bit % 8))) != 0;
}

inline void Write(uint8_t* map, size_t bit, bool value)
{
    const auto mask = static_cast<uint8_t>(0x80U >> (bit % 8));
    map[bit / 8] = static_cast<uint8_t>(value ? (map[bit / 8] | mask) : (map[bit / 8] & ~mask));
}

// Set bits among bits [0, end) of a map of `bytes` bytes; `end` may pass the map.
inline uint32_t CountBelow(const uint8_t* map, size_t bytes, size_t end)
{
    uint32_t count = 0;
    const size_t whole = end / 8 < bytes ? end / 8 : bytes;
    for (size_t i = 0; i < whole; ++i) {
        count += static_cast<uint32_t>(std::popcount(map[i]));
    }
    if (whole < bytes && end % 8 != 0) {
        count += static_cast<uint32_t>(std::popcount(static_cast<uint8_t>(map[whole] & (0xFF00U >> (end % 8)))));
    }
    return count;
}

// The number of the highest set bit, or -1 when none is set.
inline int32_t Highest(const uint8_t* map, size_t bytes)
{
    for (size_t i = bytes; i-- > 0;) {
        if (map[i] != 0) {
            return static_cast<int32_t>(i * 8 + 7 - static_cast<size_t>(std::countr_zero(map[i])));
        }
    }
    return -1;
}

// Moves bits [bit, 127] of a 16-byte map one place up (bit 127 falls off) and
// writes `value` at bit (below 128).
inline void Insert128(uint8_t* map, size_t bit, bool value)
{
    // Bit 0 is the most significant bit of `high`, bit 127 the least of `low`.
    uint64_t high = LoadBE64(map);
    uint64_t low = LoadBE64(map + 8);
    const uint64_t keepHigh = bit >= 64 ? ~uint64_t{0} : (bit == 0 ? 0 : ~uint64_t{0} << (64 - bit));
    const uint64_t keepLow = bit <= 64 ? 0 : ~uint64_t{0} << (128 - bit);
    const uint64_t moveHigh = high & ~keepHigh;
    const uint64_t moveLow = low & ~keepLow;
    low = (low & keepLow) | (moveLow >> 1) | (moveHigh << 63);
    high = (high & keepHigh) | (moveHigh >> 1);
    StoreBE64(map, high);
    StoreBE64(map + 8, low);
    Write(map, bit, value);
}

}  // namespace DALKVURO::bitmap
