// AVX2 kernels with GFNI: 32 bytes per vector, each product one affine byte
// instruction with the 8 x 8 bit matrix of the constant, as in the AVX-512 set, for
// the processors that have GFNI but not AVX-512. The functions are compiled for
// these extensions by the target region below, so no compiler flag is needed, and
// run only where the processor and the operating system support them.
#include "fec/code/gf_kernels.h"

// GCC on Windows does not keep the stack aligned for spilled 32-byte registers.
#if defined(__x86_64__) && !(defined(_WIN32) && !defined(__clang__))

// VURO_EMULATE_AVX2_GFNI is the tests' second build of this file: SIMDe supplies the
// same intrinsics in portable code, so that the kernel runs on any x86-64 processor,
// and no target region is needed.
#if defined(VURO_EMULATE_AVX2_GFNI)
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx2.h>
#include <simde/x86/gfni.h>
#else
#include <immintrin.h>
#endif

#include <cstddef>
#include <cstdint>

#include "fec/code/gf_vector_tables.h"

#if defined(VURO_EMULATE_AVX2_GFNI)
#elif defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,gfni"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,gfni")
#endif

#include "fec/code/gf_tile_driver.h"

namespace DALKVURO {

namespace {

struct Avx2GfniOps {
    using Vec = __m256i;
    using Factor = __m256i;
    using Source = __m256i;
    static constexpr size_t WIDTH = 32;
    static constexpr int ROWS = 4;
    // 8 accumulators, 2 source vectors, a matrix and a product fit 16 registers with
    // room to spare; a third vector per row would not. Each product costs the affine
    // instruction and an XOR either way, so the wider tile would save only loads.
    static constexpr int VECS = 2;

    static Vec Load(const uint8_t* from) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)); }
    static void Store(uint8_t* to, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v); }
    static Vec Zero() { return _mm256_setzero_si256(); }
    static Factor FactorOf(uint8_t c) { return _mm256_set1_epi64x(static_cast<long long>(GfAffineMatrices[c])); }
    static Source Split(Vec v) { return v; }
    static Vec MulAdd(Vec acc, Factor f, Source s)
    {
        return _mm256_xor_si256(acc, _mm256_gf2p8affine_epi64_epi8(s, f, 0));
    }
};

void Avx2GfniMulAdd(uint8_t* dst, const uint8_t* src, uint8_t c, size_t len)
{
    tile::MulAdd<Avx2GfniOps>(dst, src, c, len);
}

void Avx2GfniMultiplyMatrix(const GfMatrixJob& job)
{
    tile::MultiplyMatrix<Avx2GfniOps>(job);
}

}  // namespace

}  // namespace DALKVURO

#if defined(VURO_EMULATE_AVX2_GFNI)
#elif defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace DALKVURO {
namespace {
constexpr GfKernels AVX2_GFNI_KERNELS{"avx2-gfni", Avx2GfniMulAdd, Avx2GfniMultiplyMatrix, PortableGfRecoveryRows};
}
const GfKernels* const Avx2GfniGfKernels = &AVX2_GFNI_KERNELS;
}  // namespace DALKVURO

#else

namespace DALKVURO {
const GfKernels* const Avx2GfniGfKernels = nullptr;
}

#endif
