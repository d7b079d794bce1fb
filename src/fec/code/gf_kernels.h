// The byte work of the erasure code, one implementation per instruction set.
//
// Every set computes exactly the same bytes; the fastest one that the processor
// can run is chosen once, on first use, from what the processor reports. Tests
// reach the others through RunnableGfKernels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace DALKVURO {

// The most sources of one matrix job that the vector kernels take in one pass; the
// scheme's blocks have at most 64 source symbols.
constexpr int32_t GF_MATRIX_MAX_COLS = 64;

// Coefficient matrix times symbols: dst[r] = sum over j of coefficient[r * cols + j] * src[j],
// each source read as if zero-padded to dstLen. A source shorter than dstLen is read
// only within its own srcLen bytes, and nothing beyond dstLen bytes of a destination is
// written. srcLen[j] <= dstLen.
struct GfMatrixJob {
    const uint8_t* coefficient = nullptr;  // rows x cols, row-major
    int32_t rows = 0;
    int32_t cols = 0;
    const uint8_t* const* src = nullptr;  // cols sources
    const size_t* srcLen = nullptr;
    uint8_t* const* dst = nullptr;  // rows destinations, overwritten
    size_t dstLen = 0;
};

struct GfKernels {
    const char* name;
    // dst[i] ^= c * src[i] for i < len.
    void (*mulAdd)(uint8_t* dst, const uint8_t* src, uint8_t c, size_t len);
    void (*multiplyMatrix)(const GfMatrixJob& job);
};

// The kernels in use, chosen on the first call.
const GfKernels& ActiveGfKernels();
// Every kernel set that this processor can run, the portable one first.
std::span<const GfKernels* const> RunnableGfKernels();

// One per instruction set; each is null where it is not compiled in.
extern const GfKernels* const PortableGfKernels;
extern const GfKernels* const Avx2GfKernels;
extern const GfKernels* const Avx512GfniGfKernels;
extern const GfKernels* const NeonGfKernels;

}  // namespace DALKVURO
