// The header's byte maps: bit b lies in byte b / 8 under the mask 0x80 >> (b % 8),
// the most significant bit of byte 0 first.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "frame/bit_count.h"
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

// Bytes [at, at + 8) of a map of `bytes` bytes (at below bytes) as one big-endian
// word, so that map bit at * 8 + i is word bit 63 - i; bytes past the map read as 0.
// A short word is put together in a register: a copy through memory would make the
// processor wait for the copy's stores before it can load the word.
inline uint64_t LoadWord(const uint8_t* map, size_t bytes, size_t at)
{
    if (at + 8 <= bytes) {
        return LoadBE64(map + at);
    }
    uint64_t word = 0;
    for (size_t i = at; i < bytes; ++i) {
        word |= uint64_t{map[i]} << (56 - 8 * (i - at));
    }
    return word;
}

// Whether no bit of a map of `bytes` bytes is set.
inline bool IsClear(const uint8_t* map, size_t bytes)
{
    uint64_t any = 0;
    for (size_t at = 0; at < bytes; at += 8) {
        any |= LoadWord(map, bytes, at);
    }
    return any == 0;
}

// Set bits among bits [0, end) of a map of `bytes` bytes; `end` may pass the map.
inline uint32_t CountBelow(const uint8_t* map, size_t bytes, size_t end)
{
    uint32_t count = 0;
    for (size_t at = 0; at < bytes && at * 8 < end; at += 8) {
        uint64_t word = LoadWord(map, bytes, at);
        const size_t bits = end - at * 8;
        if (bits < 64) {
            word &= ~(~uint64_t{0} >> bits);
        }
        count += CountBits(word);
    }
    return count;
}

// The number of the highest set bit, or -1 when none is set.
inline int32_t Highest(const uint8_t* map, size_t bytes)
{
    for (size_t at = (bytes - 1) / 8 * 8;; at -= 8) {
        const uint64_t word = LoadWord(map, bytes, at);
        if (word != 0) {
            return static_cast<int32_t>(at * 8 + 63 - static_cast<size_t>(std::countr_zero(word)));
        }
        if (at == 0) {
            return -1;
        }
    }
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
