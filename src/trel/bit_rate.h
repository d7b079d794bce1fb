// Rates are bytes per second inside; log and metric lines show them in bits per
// second, multiplied in 32 bits as they are printed.
#pragma once

#include <cstdint>

namespace DALKVURO::trel {

constexpr uint32_t BITS_PER_BYTE = 8;

constexpr uint32_t Bits(uint32_t bytesPerSecond)
{
    return bytesPerSecond * BITS_PER_BYTE;
}

}  // namespace DALKVURO::trel
