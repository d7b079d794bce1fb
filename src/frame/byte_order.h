// Big-endian reads and writes on buffers of any alignment.
#pragma once

#include <cstdint>

namespace DALKVURO {

inline uint16_t LoadBE16(const uint8_t* p)
{
    // Bytes 0x12, 0x34 load as 0x1234 whatever the byte order of the host.
    return static_cast<uint16_t>((static_cast<uint32_t>(p[0]) << 8) | p[1]);
}

inline uint32_t LoadBE32(const uint8_t* p)
{
    // Widened to unsigned first: as an int, a top byte of 0x80 or more would be shifted into the
    // sign bit.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

inline uint64_t LoadBE64(const uint8_t* p)
{
    // The high half needs 64 bits before the shift, as shifting a 32-bit value by 32 is undefined.
    return (static_cast<uint64_t>(LoadBE32(p)) << 32) | LoadBE32(p + 4);
}

inline void StoreBE16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

inline void StoreBE32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

inline void StoreBE64(uint8_t* p, uint64_t v)
{
    StoreBE32(p, static_cast<uint32_t>(v >> 32));
    StoreBE32(p + 4, static_cast<uint32_t>(v));
}

}  // namespace DALKVURO
