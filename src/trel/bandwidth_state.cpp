#include "trel/bandwidth_state.h"

#include <array>

namespace DALKVURO::trel {
namespace {

struct NamedFlag {
    uint32_t flag;
    const char* name;
};

// In the order the text lists them, whatever order they were set in.
constexpr std::array<NamedFlag, 11> NAMED_FLAGS = {{
    {BANDWIDTH_UP, "BANDWIDTH_UP"},
    {BANDWIDTH_DOWN, "BANDWIDTH_DOWN"},
    {BANDWIDTH_BLOCK, "BANDWIDTH_BLOCK"},
    {BANDWIDTH_REALLOC, "BANDWIDTH_REALLOC"},
    {BANDWIDTH_REACH_MAX, "BANDWIDTH_REACH_MAX"},
    {BANDWIDTH_LOSS_RATE_INC, "BANDWIDTH_LOSS_RATE_INC"},
    {BANDWIDTH_RTT_INC, "BANDWIDTH_RTT_INC"},
    {BANDWIDTH_ROLLBACK, "BANDWIDTH_ROLLBACK"},
    {BANDWIDTH_PROBING, "BANDWIDTH_PROBING"},
    {LOSS_TRIGGER, "LOSS_TRIGGER"},
    {DELAY_TRIGGER, "DELAY_TRIGGER"},
}};

constexpr uint32_t LOOKED_AT_BITS = 0xFFFF;

}  // namespace

std::string BandwidthStateToString(uint32_t state)
{
    state &= LOOKED_AT_BITS;
    if (state == BANDWIDTH_HOLD) {
        return "BANDWIDTH_HOLD";
    }
    std::string text;
    for (const NamedFlag& named : NAMED_FLAGS) {
        if ((state & named.flag) != 0) {
            if (!text.empty()) {
                text += '|';
            }
            text += named.name;
        }
    }
    return text;
}

}  // namespace DALKVURO::trel
