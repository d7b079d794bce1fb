// The state that a full lossy run declares in the UDP monitors.
#pragma once

#include <cstdint>

#include "vuro/trel/bandwidth_state.hpp"

namespace DALKVURO::trel {

// From this loss ratio on, a lossy run blocks rather than lowers.
constexpr float BLOCKING_LOSS_RATE = 0.5F;

constexpr uint32_t LossCongestionState(float lossRate)
{
    return LOSS_TRIGGER | (lossRate >= BLOCKING_LOSS_RATE ? BANDWIDTH_BLOCK : BANDWIDTH_DOWN);
}

}  // namespace DALKVURO::trel
