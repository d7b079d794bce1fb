// AVX-512 kernels with GFNI: 64 bytes per vector, each product one affine byte
// instruction with the 8 x 8 bit matrix of the constant. The functions are compiled
// for these extensions by the target region below, so no compiler flag is needed,
// and run only where the processor and the operating system support them.
#include "fec/code/gf_kernels.h"

// GCC on Windows does not keep the stack aligned for spilled 64-byte registers.
#if defined(__x86_64__) && !(defined(_WIN32) && !defined(__clang__))

// VURO_EMULATE_AVX512 is the tests' second build of this file: SIMDe supplies the same
// intrinsics in portable code, so that the kernel runs on any x86-64 processor, and no
// target region is needed.
#if defined(VURO_EMULATE_AVX512)
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>
#include <simde/x86/gfni.h>
#else
#include <immintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fec/code/gf_vector_tables.h"

#if defined(VURO_EMULATE_AVX512)
#elif defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,gfni"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,gfni")
#endif

#include "fec/code/gf_tile_driver.h"

namespace DALKVURO {

namespace {

struct Avx512GfniOps {
    using Vec = __m512i;
    using Factor = __m512i;
    using Source = __m512i;
    static constexpr size_t WIDTH = 64;
    static constexpr int ROWS = 4;
    static constexpr int VECS = 5;  // 20 accumulators, 8 matrices and a vector of two sources fit 32 registers

    static Vec Load(const uint8_t* from) { return _mm512_loadu_si512(from); }
    static void Store(uint8_t* to, Vec v) { _mm512_storeu_si512(to, v); }
    static Vec Zero() { return _mm512_setzero_si512(); }
    static Factor FactorOf(uint8_t c) { return _mm512_set1_epi64(static_cast<long long>(GfAffineMatrices[c])); }
    static Source Split(Vec v) { return v; }
    static Vec MulAdd(Vec acc, Factor f, Source s)
    {
        return _mm512_xor_si512(acc, _mm512_gf2p8affine_epi64_epi8(s, f, 0));
    }
    static Vec MulAddTwo(Vec acc, Factor fa, Source sa, Factor fb, Source sb)
    {
        constexpr int XOR_OF_THREE = 0x96;
        return _mm512_ternarylogic_epi64(acc, _mm512_gf2p8affine_epi64_epi8(sa, fa, 0),
                                         _mm512_gf2p8affine_epi64_epi8(sb, fb, 0), XOR_OF_THREE);
    }
};

void Avx512GfniMulAdd(uint8_t* dst, const uint8_t* src, uint8_t c, size_t len)
{
    tile::MulAdd<Avx512GfniOps>(dst, src, c, len);
}

void Avx512GfniMultiplyMatrix(const GfMatrixJob& job)
{
    tile::MultiplyMatrix<Avx512GfniOps>(job);
}

}  // namespace

}  // namespace DALKVURO

#if defined(VURO_EMULATE_AVX512)
#elif defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace DALKVURO {
namespace {
constexpr GfKernels AVX512_GFNI_KERNELS{"avx512-gfni", Avx512GfniMulAdd, Avx512GfniMultiplyMatrix};
}
const GfKernels* const Avx512GfniGfKernels = &AVX512_GFNI_KERNELS;
}  // namespace DALKVURO

#else

namespace DALKVURO {
const GfKernels* const Avx512GfniGfKernels = nullptr;
}

#endif
