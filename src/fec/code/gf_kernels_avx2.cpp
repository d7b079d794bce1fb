// AVX2 kernels: 32 bytes per vector, each product from two 16-entry nibble tables
// through byte shuffles. The functions are compiled for AVX2 by the target region
// below, so no compiler flag is needed, and run only where the processor has it.
#include "fec/code/gf_kernels.h"

// GCC on Windows does not keep the stack aligned for spilled 32-byte registers.
#if defined(__x86_64__) && !(defined(_WIN32) && !defined(__clang__))

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fec/code/gf_vector_tables.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "fec/code/gf_tile_driver.h"

namespace DALKVURO {

namespace {

struct Avx2Ops {
    using Vec = __m256i;
    struct Factor {
        __m256i low;
        __m256i high;
    };
    struct Source {
        __m256i low;
        __m256i high;
    };
    static constexpr size_t WIDTH = 32;
    static constexpr int ROWS = 4;
    static constexpr int VECS = 2;  // 8 accumulators, 4 nibble vectors, 2 tables and the mask fit 16 registers

    static Vec Load(const uint8_t* from) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)); }
    static void Store(uint8_t* to, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v); }
    static Vec Zero() { return _mm256_setzero_si256(); }
    static Factor FactorOf(uint8_t c)
    {
        const uint8_t* table = GfNibbleTables[c].data();
        return {_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table))),
                _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16)))};
    }
    static Source Split(Vec v)
    {
        const __m256i lowNibbles = _mm256_set1_epi8(0x0F);
        return {_mm256_and_si256(v, lowNibbles), _mm256_and_si256(_mm256_srli_epi64(v, 4), lowNibbles)};
    }
    // Each half's product goes into the sum on its own, so that one temporary serves
    // both; the empty statement keeps the compiler from pairing the two products first,
    // which takes a second temporary that the registers cannot spare.
    static Vec MulAdd(Vec acc, const Factor& f, const Source& s)
    {
        Vec sum = _mm256_xor_si256(acc, _mm256_shuffle_epi8(f.low, s.low));
        __asm__("" : "+x"(sum));
        return _mm256_xor_si256(sum, _mm256_shuffle_epi8(f.high, s.high));
    }
};

void Avx2MulAdd(uint8_t* dst, const uint8_t* src, uint8_t c, size_t len)
{
    tile::MulAdd<Avx2Ops>(dst, src, c, len);
}

void Avx2MultiplyMatrix(const GfMatrixJob& job)
{
    tile::MultiplyMatrix<Avx2Ops>(job);
}

}  // namespace

}  // namespace DALKVURO

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace DALKVURO {
namespace {
constexpr GfKernels AVX2_KERNELS{"avx2", Avx2MulAdd, Avx2MultiplyMatrix, PortableGfRecoveryRows};
}
const GfKernels* const Avx2GfKernels = &AVX2_KERNELS;
}  // namespace DALKVURO

#else

namespace DALKVURO {
const GfKernels* const Avx2GfKernels = nullptr;
}

#endif
