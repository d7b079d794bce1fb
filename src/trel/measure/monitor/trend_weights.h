// The weights with which both envelopes build their trends' moving averages.
#pragma once

namespace DALKVURO::trel {

constexpr float TREND_ALPHA_FAST = 0.4F;
constexpr float TREND_ALPHA_MID = 0.3F;
constexpr float TREND_ALPHA_SLOW = 0.15F;

}  // namespace DALKVURO::trel
