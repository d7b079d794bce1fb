// Reduces the merged flags of all monitors to one decision.
//
// Congestion outweighs every other signal: one monitor's decrease beats another
// monitor's increase, and a loss-triggered decrease keeps its trigger so that
// the lossy-link detection can tell it from a delay-triggered one.
#pragma once

#include <cstdint>

#include "vuro/trel/bandwidth_state.hpp"

namespace DALKVURO::trel {

// The flags that ask for a lower bandwidth.
constexpr uint32_t BANDWIDTH_DECREASE = BANDWIDTH_DOWN | BANDWIDTH_BLOCK;
// The flags that stop a padding probe and its held increases.
constexpr uint32_t CONGESTION_SIGNALS = BANDWIDTH_DECREASE | BANDWIDTH_LOSS_RATE_INC | BANDWIDTH_RTT_INC;

constexpr uint32_t FinalizeCompositiveState(uint32_t merged)
{
    const bool lossTriggered = (merged & LOSS_TRIGGER) != 0;
    if ((merged & BANDWIDTH_BLOCK) != 0) {
        return lossTriggered ? (BANDWIDTH_BLOCK | LOSS_TRIGGER) : BANDWIDTH_BLOCK;
    }
    if ((merged & BANDWIDTH_DOWN) != 0) {
        return lossTriggered ? (BANDWIDTH_DOWN | LOSS_TRIGGER) : BANDWIDTH_DOWN;
    }
    if ((merged & BANDWIDTH_LOSS_RATE_INC) != 0) {
        return BANDWIDTH_LOSS_RATE_INC;
    }
    if ((merged & BANDWIDTH_RTT_INC) != 0) {
        return BANDWIDTH_RTT_INC;
    }
    if ((merged & BANDWIDTH_UP) != 0) {
        return BANDWIDTH_UP;
    }
    return BANDWIDTH_HOLD;
}

// Counts the increase decisions in a row: congestion or rising delay starts the
// count again, and other decisions leave it.
constexpr void UpdateUpRunCount(uint32_t& counter, uint32_t state)
{
    if ((state & (BANDWIDTH_DOWN | BANDWIDTH_BLOCK | BANDWIDTH_RTT_INC)) != 0) {
        counter = 0;
    } else if ((state & BANDWIDTH_UP) != 0) {
        ++counter;
    }
}

}  // namespace DALKVURO::trel
