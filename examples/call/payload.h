// Media payloads that can be checked without keeping them: each begins with the
// packet's index in the call, and the rest of its bytes follow from that index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "random.h"

inline void FillPayload(uint32_t index, std::vector<uint8_t>& bytes)
{
    Random random(0xCA11ULL * (index + 1));
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = i < 4 ? static_cast<uint8_t>(index >> (24 - 8 * i)) : random.Byte();
    }
}

// The index a payload names, or -1 when it is too short to name one.
inline int64_t PayloadIndex(const uint8_t* bytes, size_t length)
{
    if (length < 4) {
        return -1;
    }
    return (static_cast<int64_t>(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
}
