// Tables for the vector kernels, computed by the compiler so that they are ready
// before any code runs and need no lock.
//
// Nibble tables: c * x = c * (x & 0x0F) ^ c * (x & 0xF0), so two 16-entry tables per
// constant, indexed by the low and the high half of x, give every product through a
// byte shuffle. Affine matrices: multiplying by c is a linear map of the 8 bits of x,
// an 8 x 8 bit matrix that the processor's affine byte instruction applies.
#pragma once

#include <array>
#include <cstdint>

namespace DALKVURO {

constexpr int GF_NIBBLE_TABLE_BYTES = 32;  // 16 products of the low nibble, then 16 of the high

// c * x by shift and add modulo 0x11D; for the tables only, the kernels look products up.
constexpr uint8_t GfMultiplySlowly(uint8_t c, uint8_t x)
{
    unsigned product = 0;
    unsigned shifted = c;
    for (unsigned bits = x; bits != 0; bits >>= 1) {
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

constexpr std::array<std::array<uint8_t, GF_NIBBLE_TABLE_BYTES>, 256> MakeGfNibbleTables()
{
    std::array<std::array<uint8_t, GF_NIBBLE_TABLE_BYTES>, 256> tables{};
    for (unsigned c = 0; c < 256; ++c) {
        for (unsigned x = 0; x < 16; ++x) {
            tables[c][x] = GfMultiplySlowly(static_cast<uint8_t>(c), static_cast<uint8_t>(x));
            tables[c][16 + x] = GfMultiplySlowly(static_cast<uint8_t>(c), static_cast<uint8_t>(x << 4));
        }
    }
    return tables;
}

// Byte 7 - i of the matrix selects the input bits whose products by c have bit i set:
// the instruction makes output bit i the parity of that byte ANDed with the input.
constexpr std::array<uint64_t, 256> MakeGfAffineMatrices()
{
    std::array<uint64_t, 256> matrices{};
    for (unsigned c = 0; c < 256; ++c) {
        uint64_t matrix = 0;
        for (unsigned i = 0; i < 8; ++i) {
            unsigned row = 0;
            for (unsigned b = 0; b < 8; ++b) {
                if (((GfMultiplySlowly(static_cast<uint8_t>(c), static_cast<uint8_t>(1U << b)) >> i) & 1U) != 0) {
                    row |= 1U << b;
                }
            }
            matrix |= static_cast<uint64_t>(row) << (8 * (7 - i));
        }
        matrices[c] = matrix;
    }
    return matrices;
}

// For the recovery rows, whose logarithms are kept modulo 255 in a byte, 255 standing
// for 0 as well: 255 - log x (log 0 taken as 0), and 2^e for every byte e.
constexpr std::array<uint8_t, 256> MakeGfNegatedLogs()
{
    std::array<uint8_t, 256> negated{};
    negated[0] = 255;
    unsigned power = 1;
    for (unsigned e = 0; e < 255; ++e) {
        negated[power] = static_cast<uint8_t>(255 - e);
        power = GfMultiplySlowly(static_cast<uint8_t>(power), 2);
    }
    return negated;
}

constexpr std::array<uint8_t, 256> MakeGfPowers()
{
    std::array<uint8_t, 256> powers{};
    unsigned power = 1;
    for (unsigned e = 0; e < 256; ++e) {
        powers[e] = static_cast<uint8_t>(power);
        power = GfMultiplySlowly(static_cast<uint8_t>(power), 2);
    }
    return powers;
}

// The point of every symbol index: 0, then the powers of the generator.
constexpr std::array<uint8_t, 256> MakeGfSymbolPoints()
{
    const std::array<uint8_t, 256> powers = MakeGfPowers();
    std::array<uint8_t, 256> points{};
    for (unsigned i = 1; i < 256; ++i) {
        points[i] = powers[i - 1];
    }
    return points;
}

alignas(64) inline constexpr auto GfNibbleTables = MakeGfNibbleTables();
alignas(64) inline constexpr auto GfAffineMatrices = MakeGfAffineMatrices();
alignas(64) inline constexpr auto GfNegatedLogs = MakeGfNegatedLogs();
alignas(64) inline constexpr auto GfPowers = MakeGfPowers();
alignas(64) inline constexpr auto GfSymbolPoints = MakeGfSymbolPoints();

// One product from the nibble tables, for the bytes after the last whole vector.
inline uint8_t GfNibbleMultiply(uint8_t c, uint8_t x)
{
    const auto& table = GfNibbleTables[c];
    return table[x & 0x0FU] ^ table[16 + (x >> 4)];
}

}  // namespace DALKVURO
