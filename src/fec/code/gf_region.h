// Region operations of GF(256): a whole buffer times a field constant, added to
// another buffer. The field tables must be filled first (gf_tables_init.h).
#pragma once

#include <cstdint>

namespace DALKVURO {

// dst[i] ^= c * src[i] for 0 <= i < len; nothing happens when c is 0 or len <= 0.
void GfRegionMulAdd(uint8_t* dst, const uint8_t* src, uint8_t c, int32_t len);

// dst[i] ^= src[i] over the whole 32-byte blocks of len; the last len % 32 bytes are
// left as they are, and nothing happens when len < 32.
void GfRegionXor(uint8_t* dst, const uint8_t* src, int32_t len);

}  // namespace DALKVURO
