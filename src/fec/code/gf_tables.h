// Arithmetic in GF(2^8) with the polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x11D) and
// the generator 2, done by table lookup.
//
// The tables are process-wide and hold zeros until the codec cache fills them,
// once, under its lock (see fec_codec_cache.h). Nothing here may be called on a
// table before that has happened; afterwards they never change and any thread
// reads them without a lock.
#pragma once

#include <cstdint>

namespace DALKVURO {

constexpr int GF_ORDER = 255;  // number of non-zero elements; exponents are taken modulo this
constexpr int GF_SIZE = 256;

// Entry i is 2^i for 0 <= i < 255, and repeats for 255 <= i < 510 so that the sum of
// two logarithms indexes it without a reduction.
extern uint8_t GfExpTable[2 * GF_ORDER];
// Entry 2^i is i; entry 0 is 255, which marks that 0 has no logarithm.
extern uint32_t GfLogTable[GF_SIZE];
// Row a, column b (entry a * 256 + b) is a * b.
extern uint8_t GfProductTable[GF_SIZE * GF_SIZE];
// Row a, column b is a / b; row 0 and column 0 are 0, so row 1 is the table of inverses.
extern uint8_t GfQuotientTable[GF_SIZE * GF_SIZE];

// Fills GfExpTable and GfLogTable.
void BuildGfExpLogTables();
// Fills GfProductTable and GfQuotientTable; runs after BuildGfExpLogTables.
void BuildGfProductTables();

// a / b, and 0 when a or b is 0.
uint8_t GfDivide(uint8_t a, uint8_t b);

inline uint8_t GfMultiply(uint8_t a, uint8_t b)
{
    return GfProductTable[a * GF_SIZE + b];
}

inline uint8_t GfInverse(uint8_t a)
{
    return GfQuotientTable[GF_SIZE + a];
}

}  // namespace DALKVURO
