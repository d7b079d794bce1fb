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

// The rows that rebuild lost symbols from received ones, in the logarithms of the
// field (see BuildRecoveryRows). With x the point of a symbol index (GfSymbolPoints),
// w its log weight and U the points of the symbols not received,
//   den(p) = w(p) - sum over u in U of log(x_p ^ u), modulo 255,
//   rows[m * received + i] = exp(den(lost m) - den(received i) - log(x_lost m ^ x_received i)),
// where log 0 counts as 0.
struct GfRecoveryJob {
    static constexpr int32_t MAX_POINTS = 256;
    int32_t received = 0;
    int32_t unreceived = 0;
    int32_t lost = 0;                         // at most `received`
    const uint16_t* receivedIndex = nullptr;  // `received` distinct indexes
    const uint8_t* lostIndex = nullptr;       // `lost` source indexes, none of them received
    const uint8_t* logWeight = nullptr;       // w of every index: MAX_POINTS bytes
    uint8_t unreceivedPoint[MAX_POINTS];
    uint8_t* rows = nullptr;  // lost x received, row-major
};

struct GfKernels {
    const char* name;
    // dst[i] ^= c * src[i] for i < len.
    void (*mulAdd)(uint8_t* dst, const uint8_t* src, uint8_t c, size_t len);
    void (*multiplyMatrix)(const GfMatrixJob& job);
    void (*recoveryRows)(const GfRecoveryJob& job);
};

// The plain C++ recovery rows, which the sets without a faster form share.
void PortableGfRecoveryRows(const GfRecoveryJob& job);

// The kernels in use, chosen on the first call.
const GfKernels& ActiveGfKernels();
// Every kernel set that this processor can run, the portable one first.
std::span<const GfKernels* const> RunnableGfKernels();

// One per instruction set; each is null where it is not compiled in.
extern const GfKernels* const PortableGfKernels;
extern const GfKernels* const Avx2GfKernels;
// The AVX2 width with GFNI's affine products, for processors without AVX-512.
extern const GfKernels* const Avx2GfniGfKernels;
extern const GfKernels* const Avx512GfniGfKernels;
// The same kernels, with the recovery rows found by byte permutes (AVX-512 VBMI).
extern const GfKernels* const Avx512GfniVbmiGfKernels;
extern const GfKernels* const NeonGfKernels;

}  // namespace DALKVURO
