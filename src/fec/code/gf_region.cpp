/*
 * Adds one buffer into another, scaled through the active kernels or unscaled by a bytewise loop.
 */
#include "fec/code/gf_region.h"

#include <cstddef>

#include "fec/code/gf_kernels.h"

namespace DALKVURO {

namespace {
constexpr int32_t XOR_BLOCK_BYTES = 32;
}

void GfRegionMulAdd(uint8_t* dst, const uint8_t* src, uint8_t c, int32_t len)
{
    // A negative len must stop here, since the cast to size_t would make it huge.
    if (c == 0 || len <= 0) {
        return;
    }
    ActiveGfKernels().mulAdd(dst, src, c, static_cast<size_t>(len));
}

void GfRegionXor(uint8_t* dst, const uint8_t* src, int32_t len)
{
    const int32_t blocks = len / XOR_BLOCK_BYTES;
    for (int32_t i = 0; i < blocks * XOR_BLOCK_BYTES; ++i) {
        dst[i] ^= src[i];
    }
}

}  // namespace DALKVURO
