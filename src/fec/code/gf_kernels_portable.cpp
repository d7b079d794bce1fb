// Plain C++ kernels: one product-table lookup per byte. They serve processors
// without a vector unit that the other kernels use, and judge those in the tests.
#include <cstring>

#include "fec/code/gf_kernels.h"
#include "fec/code/gf_tables.h"

namespace DALKVURO {

namespace {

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

constexpr GfKernels PORTABLE_KERNELS{"portable", PortableMulAdd, PortableMultiplyMatrix};

}  // namespace

const GfKernels* const PortableGfKernels = &PORTABLE_KERNELS;

}  // namespace DALKVURO
