// The text form of a bandwidth state, as every log line that prints a state writes it.
#pragma once

#include <cstdint>
#include <string>

#include "vuro/trel/bandwidth_state.hpp"

namespace DALKVURO::trel {

// The names of the set flags among the low 16 bits, in flag order, joined by
// "|"; "BANDWIDTH_HOLD" when those bits are 0, and the empty text when only
// unnamed bits are set.
std::string BandwidthStateToString(uint32_t state);

}  // namespace DALKVURO::trel
