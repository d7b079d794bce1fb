// Plain C++ kernels: one product-table lookup per byte. They serve processors
// without a vector unit that the other kernels use, and judge those in the tests.
#include <array>
#include <cstring>

#include "fec/code/gf_kernels.h"
#include "fec/code/gf_tables.h"
#include "fec/code/gf_vector_tables.h"

namespace DALKVURO {

namespace {

// Powers of the generator over three periods of the exponent, so that the difference
// of three logarithms, offset by two periods, needs no reduction.
constexpr std::array<uint8_t, 3 * GF_ORDER> MakeExpOverThreePeriods()
{
    std::array<uint8_t, 3 * GF_ORDER> powers{};
    unsigned power = 1;
    for (int e = 0; e < 3 * GF_ORDER; ++e) {
        powers[e] = static_cast<uint8_t>(power);
        power <<= 1;
        if ((power & 0x100U) != 0) {
            power ^= 0x11DU;
        }
    }
    return powers;
}
constexpr std::array<uint8_t, 3 * GF_ORDER> EXP_OVER_THREE_PERIODS = MakeExpOverThreePeriods();

void PortableMulAdd(uint8_t* dst, const uint8_t* src, uint8_t c, size_t len)
{
    if (c == 0) {
        return;
    }
    const uint8_t* product = GfProductTable + c * GF_SIZE;
    for (size_t i = 0; i < len; ++i) {
        dst[i] ^= product[src[i]];
    }
}

void PortableMultiplyMatrix(const GfMatrixJob& job)
{
    for (int32_t r = 0; r < job.rows; ++r) {
        std::memset(job.dst[r], 0, job.dstLen);
        for (int32_t j = 0; j < job.cols; ++j) {
            PortableMulAdd(job.dst[r], job.src[j], job.coefficient[r * job.cols + j], job.srcLen[j]);
        }
    }
}

constexpr GfKernels PORTABLE_KERNELS{"portable", PortableMulAdd, PortableMultiplyMatrix, PortableGfRecoveryRows};

}  // namespace

// Its loops look up tables by computed indexes, which vector code without gathers
// can only do one lane at a time; GCC would vectorize them anyway, at twice the cost.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void PortableGfRecoveryRows(const GfRecoveryJob& job)
{
    // Subtracting the logarithms over U from the weight, offset by as many periods as
    // U can have terms, stays positive before the one reduction.
    auto logDenominator = [&](uint32_t point, uint32_t weight) {
        uint32_t logOverUnreceived = 0;
#pragma GCC unroll 4
        for (int32_t u = 0; u < job.unreceived; ++u) {
            // A lost point is one of U: there it adds log 0, which the table keeps at GF_ORDER.
            logOverUnreceived += GfLogTable[point ^ job.unreceivedPoint[u]];
        }
        return (weight + GF_ORDER * GF_SIZE - logOverUnreceived) % GF_ORDER;
    };
    std::array<uint32_t, GfRecoveryJob::MAX_POINTS> point;
    std::array<uint32_t, GfRecoveryJob::MAX_POINTS> logDenominatorOf;
    for (int32_t i = 0; i < job.received; ++i) {
        const uint16_t s = job.receivedIndex[i];
        point[i] = GfSymbolPoints[s];
        logDenominatorOf[i] = logDenominator(point[i], job.logWeight[s]);
    }
    for (int32_t m = 0; m < job.lost; ++m) {
        const uint8_t j = job.lostIndex[m];
        const uint32_t lostPoint = GfSymbolPoints[j];
        // Each logarithm below is under one period, so the exponent stays within three.
        const uint32_t top = logDenominator(lostPoint, job.logWeight[j]) + 2 * GF_ORDER;
        uint8_t* row = job.rows + static_cast<size_t>(m) * job.received;
#pragma GCC unroll 4
        for (int32_t i = 0; i < job.received; ++i) {
            row[i] = EXP_OVER_THREE_PERIODS[top - logDenominatorOf[i] - GfLogTable[lostPoint ^ point[i]]];
        }
    }
}

const GfKernels* const PortableGfKernels = &PORTABLE_KERNELS;

}  // namespace DALKVURO
