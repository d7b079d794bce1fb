// NEON kernels for 64-bit ARM: 16 bytes per vector, each product from two 16-entry
// nibble tables through table lookups. Advanced SIMD is part of every such processor.
#include "fec/code/gf_kernels.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fec/code/gf_tile_driver.h"
#include "fec/code/gf_vector_tables.h"

namespace DALKVURO {

namespace {

struct NeonOps {
    using Vec = uint8x16_t;
    struct Factor {
        uint8x16_t low;
        uint8x16_t high;
    };
    struct Source {
        uint8x16_t low;
        uint8x16_t high;
    };
    static constexpr size_t WIDTH = 16;
    static constexpr int ROWS = 4;
    static constexpr int VECS = 4;  // 16 accumulators, 8 nibble vectors and 2 tables fit 32 registers

    static Vec Load(const uint8_t* from) { return vld1q_u8(from); }
    static void Store(uint8_t* to, Vec v) { vst1q_u8(to, v); }
    static Vec Zero() { return vdupq_n_u8(0); }
    static Factor FactorOf(uint8_t c)
    {
        const uint8_t* table = GfNibbleTables[c].data();
        return {vld1q_u8(table), vld1q_u8(table + 16)};
    }
    static Source Split(Vec v) { return {vandq_u8(v, vdupq_n_u8(0x0F)), vshrq_n_u8(v, 4)}; }
    static Vec MulAdd(Vec acc, const Factor& f, const Source& s)
    {
        return veorq_u8(veorq_u8(acc, vqtbl1q_u8(f.low, s.low)), vqtbl1q_u8(f.high, s.high));
    }
};

void NeonMulAdd(uint8_t* dst, const uint8_t* src, uint8_t c, size_t len)
{
    tile::MulAdd<NeonOps>(dst, src, c, len);
}

void NeonMultiplyMatrix(const GfMatrixJob& job)
{
    tile::MultiplyMatrix<NeonOps>(job);
}

constexpr GfKernels NEON_KERNELS{"neon", NeonMulAdd, NeonMultiplyMatrix, PortableGfRecoveryRows};

}  // namespace

const GfKernels* const NeonGfKernels = &NEON_KERNELS;

}  // namespace DALKVURO

#else

namespace DALKVURO {
const GfKernels* const NeonGfKernels = nullptr;
}

#endif
