// AVX-512 kernels with GFNI: 64 bytes per vector, each product one affine byte
// instruction with the 8 x 8 bit matrix of the constant; and, where the processor
// has VBMI as well, recovery rows from byte permutes. The functions are compiled for
// these extensions by the target regions below, so no compiler flag is needed, and
// run only where the processor and the operating system support them.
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

#include <array>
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
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vbmi"))), apply_to = function)
#else
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi")
#endif

// The recovery rows, 64 received symbols at a time, with every logarithm and power
// looked up by byte permutes from tables held in registers.
namespace DALKVURO {

namespace {

// A table of 256 bytes in four registers, looked up by every byte of a vector.
struct ByteTable {
    __m512i quarter[4];

    explicit ByteTable(const uint8_t* bytes)
    {
        for (int q = 0; q < 4; ++q) {
            quarter[q] = _mm512_loadu_si512(bytes + 64 * q);
        }
    }

    __m512i Of(__m512i x) const
    {
        const __m512i low = _mm512_permutex2var_epi8(quarter[0], x, quarter[1]);
        const __m512i high = _mm512_permutex2var_epi8(quarter[2], x, quarter[3]);
        return _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), low, high);
    }
};

// a + b modulo 255, in bytes where 255 stands for 0 as well: a carry out of the byte
// is worth 256, one more than 255, so it comes back as 1.
__m512i AddModuloOrder(__m512i a, __m512i b)
{
    const __m512i sum = _mm512_add_epi8(a, b);
    return _mm512_mask_sub_epi8(sum, _mm512_cmplt_epu8_mask(sum, a), sum, _mm512_set1_epi8(-1));
}

// The first `count` of the values, at most 64, as bytes, and zeros after them; no
// byte past them is read.
__m512i LoadFirst(const uint8_t* values, int32_t count)
{
#if defined(VURO_EMULATE_AVX512)
    // SIMDe has no masked loads. A loop, not memcpy, as an empty list may come as a
    // null pointer.
    alignas(64) uint8_t bytes[64] = {};
    for (int32_t i = 0; i < count; ++i) {
        bytes[i] = values[i];
    }
    return _mm512_load_si512(bytes);
#else
    return _mm512_maskz_loadu_epi8(count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1, values);
#endif
}

// Writes the first `count` bytes of v, at most 64, and no byte after them.
void StoreFirst(uint8_t* to, __m512i v, size_t count)
{
#if defined(VURO_EMULATE_AVX512)
    // SIMDe has no masked stores.
    alignas(64) uint8_t bytes[64];
    _mm512_store_si512(bytes, v);
    for (size_t i = 0; i < count; ++i) {
        to[i] = bytes[i];
    }
#else
    _mm512_mask_storeu_epi8(to, count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1, v);
#endif
}

// The first `count` indexes, at most 64, as bytes, and zeros after them; no index
// past them is read.
__m512i LoadFirst(const uint16_t* values, int32_t count)
{
#if defined(VURO_EMULATE_AVX512)
    alignas(64) uint16_t words[64] = {};
    for (int32_t i = 0; i < count; ++i) {
        words[i] = values[i];
    }
    const __m512i low = _mm512_load_si512(words);
    const __m512i high = _mm512_load_si512(words + 32);
#else
    const int32_t inHigh = count > 32 ? count - 32 : 0;
    const __m512i low = _mm512_maskz_loadu_epi16(count >= 32 ? ~uint32_t{0} : (uint32_t{1} << count) - 1, values);
    const __m512i high =
        _mm512_maskz_loadu_epi16(inHigh >= 32 ? ~uint32_t{0} : (uint32_t{1} << inHigh) - 1, values + 32);
#endif
    // The low byte of every word, the indexes being below 256.
    static constexpr auto LOW_BYTES = [] {
        std::array<uint8_t, 64> bytes{};
        for (int i = 0; i < 64; ++i) {
            bytes[i] = static_cast<uint8_t>(2 * i);
        }
        return bytes;
    }();
    return _mm512_permutex2var_epi8(low, _mm512_loadu_si512(LOW_BYTES.data()), high);
}

void Avx512VbmiRecoveryRows(const GfRecoveryJob& job)
{
    constexpr int32_t WIDTH = 64;
    if (job.received > WIDTH) {
        PortableGfRecoveryRows(job);
        return;
    }
    const ByteTable negatedLog(GfNegatedLogs.data());
    const ByteTable power(GfPowers.data());
    const __m512i receivedIndex = LoadFirst(job.receivedIndex, job.received);
    const __m512i lostIndex = LoadFirst(job.lostIndex, job.lost);
    __m512i receivedPoint;
    __m512i lostPoint;
    {
        const ByteTable point(GfSymbolPoints.data());
        receivedPoint = point.Of(receivedIndex);
        lostPoint = point.Of(lostIndex);
    }
    __m512i receivedDen;
    __m512i lostDen;
    {
        const ByteTable logWeight(job.logWeight);
        receivedDen = logWeight.Of(receivedIndex);
        lostDen = logWeight.Of(lostIndex);
    }
    // The terms of every other point of U go into sums of their own, so that each sum
    // waits on half as many steps.
    __m512i receivedOther = _mm512_setzero_si512();
    __m512i lostOther = _mm512_setzero_si512();
    auto addTerms = [&](__m512i& receivedSum, __m512i& lostSum, uint8_t unreceived) {
        const __m512i point = _mm512_set1_epi8(static_cast<char>(unreceived));
        receivedSum = AddModuloOrder(receivedSum, negatedLog.Of(_mm512_xor_si512(receivedPoint, point)));
        lostSum = AddModuloOrder(lostSum, negatedLog.Of(_mm512_xor_si512(lostPoint, point)));
    };
    int32_t u = 0;
    for (; u + 1 < job.unreceived; u += 2) {
        addTerms(receivedDen, lostDen, job.unreceivedPoint[u]);
        addTerms(receivedOther, lostOther, job.unreceivedPoint[u + 1]);
    }
    if (u < job.unreceived) {
        addTerms(receivedDen, lostDen, job.unreceivedPoint[u]);
    }
    receivedDen = AddModuloOrder(receivedDen, receivedOther);
    lostDen = AddModuloOrder(lostDen, lostOther);
    // 255 - x, the negation modulo 255, is x with every bit flipped.
    const __m512i minusReceivedDen = _mm512_xor_si512(receivedDen, _mm512_set1_epi8(-1));
    alignas(64) uint8_t lostDenOf[WIDTH];
    _mm512_store_si512(lostDenOf, lostDen);

    const size_t rowBytes = static_cast<size_t>(job.received);
    for (int32_t m = 0; m < job.lost; ++m) {
        const __m512i lost = _mm512_set1_epi8(static_cast<char>(GfSymbolPoints[job.lostIndex[m]]));
        const __m512i exponent =
            AddModuloOrder(AddModuloOrder(minusReceivedDen, _mm512_set1_epi8(static_cast<char>(lostDenOf[m]))),
                           negatedLog.Of(_mm512_xor_si512(receivedPoint, lost)));
        const __m512i row = power.Of(exponent);
        StoreFirst(job.rows + static_cast<size_t>(m) * rowBytes, row, rowBytes);
    }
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
constexpr GfKernels AVX512_GFNI_KERNELS{"avx512-gfni", Avx512GfniMulAdd, Avx512GfniMultiplyMatrix,
                                        PortableGfRecoveryRows};
constexpr GfKernels AVX512_GFNI_VBMI_KERNELS{"avx512-gfni", Avx512GfniMulAdd, Avx512GfniMultiplyMatrix,
                                             Avx512VbmiRecoveryRows};
}  // namespace
const GfKernels* const Avx512GfniGfKernels = &AVX512_GFNI_KERNELS;
const GfKernels* const Avx512GfniVbmiGfKernels = &AVX512_GFNI_VBMI_KERNELS;
}  // namespace DALKVURO

#else

namespace DALKVURO {
const GfKernels* const Avx512GfniGfKernels = nullptr;
const GfKernels* const Avx512GfniVbmiGfKernels = nullptr;
}  // namespace DALKVURO

#endif
