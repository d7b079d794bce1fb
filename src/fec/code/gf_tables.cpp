/*
 * Fills the power and logarithm tables by repeated doubling, then derives the product and quotient
 * tables from them, so the second builder depends on the first having run.
 */
#include "fec/code/gf_tables.h"

namespace DALKVURO {

uint8_t GfExpTable[2 * GF_ORDER];
uint32_t GfLogTable[GF_SIZE];
uint8_t GfProductTable[GF_SIZE * GF_SIZE];
uint8_t GfQuotientTable[GF_SIZE * GF_SIZE];

namespace {
constexpr uint8_t POLYNOMIAL_LOW_BITS = 0x1D;  // x^8 reduced by x^8 + x^4 + x^3 + x^2 + 1
constexpr int FIELD_BITS = 8;
}  // namespace

void BuildGfExpLogTables()
{
    for (int i = 0; i < FIELD_BITS; ++i) {
        GfExpTable[i] = static_cast<uint8_t>(1U << i);
        GfLogTable[1U << i] = static_cast<uint32_t>(i);
    }
    GfExpTable[FIELD_BITS] = POLYNOMIAL_LOW_BITS;
    GfLogTable[POLYNOMIAL_LOW_BITS] = FIELD_BITS;
    for (int i = FIELD_BITS + 1; i < GF_ORDER; ++i) {
        const unsigned previous = GfExpTable[i - 1];
        // Doubling drops bit 8 and folds it back in: 0xE8 becomes 0x1D0, is cut to 0xD0, then
        // XORed with 0x1D to 0xCD.
        unsigned entry = (previous << 1) & 0xFFU;
        if (previous >= 0x80U) {
            entry ^= POLYNOMIAL_LOW_BITS;
        }
        GfExpTable[i] = static_cast<uint8_t>(entry);
        GfLogTable[entry] = static_cast<uint32_t>(i);
    }
    GfExpTable[GF_ORDER] = GfExpTable[0];
    GfLogTable[0] = GF_ORDER;
    for (int i = 1; i < GF_ORDER; ++i) {
        GfExpTable[GF_ORDER + i] = GfExpTable[i];
    }
}

void BuildGfProductTables()
{
    for (int a = 0; a < GF_SIZE; ++a) {
        for (int b = 0; b < GF_SIZE; ++b) {
            uint8_t product = 0;
            uint8_t quotient = 0;
            if (a != 0 && b != 0) {
                product = GfExpTable[GfLogTable[a] + GfLogTable[b]];
                // Adding 255 keeps the index from falling below zero: it spans 1 to 509, the
                // table's last entry, so no reduction is needed.
                quotient = GfExpTable[GF_ORDER + GfLogTable[a] - GfLogTable[b]];
            }
            GfProductTable[a * GF_SIZE + b] = product;
            GfQuotientTable[a * GF_SIZE + b] = quotient;
        }
    }
}

uint8_t GfDivide(uint8_t a, uint8_t b)
{
    if (a == 0 || b == 0) {
        return 0;
    }
    // The logarithms are unsigned, so 255 goes in before the subtraction; 1 / 2 reads entry (0 +
    // 255 - 1) % 255 = 254.
    return GfExpTable[(GfLogTable[a] + GF_ORDER - GfLogTable[b]) % GF_ORDER];
}

}  // namespace DALKVURO
