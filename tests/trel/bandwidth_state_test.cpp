/*
 * Runs a table of state words through BandwidthStateToString and compares the text exactly, which
 * pins both the names chosen and their order, lowest bit first. A word whose low 16 bits are all
 * clear reads as BANDWIDTH_HOLD.
 */
#include "trel/bandwidth_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace DALKVURO::trel {
namespace {

TEST(BandwidthStateText, NamesTheSetFlagsInFlagOrder)
{
    const struct {
        uint32_t state;
        const char* text;
    } rows[] = {
        {0x0, "BANDWIDTH_HOLD"},
        {0x10000, "BANDWIDTH_HOLD"},  // only the low 16 bits are looked at
        {0x200, ""},                  // the unnamed bit alone
        {0x402, "BANDWIDTH_DOWN|LOSS_TRIGGER"},
        {0x110, "BANDWIDTH_REACH_MAX|BANDWIDTH_PROBING"},
        {0x802, "BANDWIDTH_DOWN|DELAY_TRIGGER"},
        {0x41, "BANDWIDTH_UP|BANDWIDTH_RTT_INC"},
        {0x10001, "BANDWIDTH_UP"},
        {0xFFFF,
         "BANDWIDTH_UP|BANDWIDTH_DOWN|BANDWIDTH_BLOCK|BANDWIDTH_REALLOC|BANDWIDTH_REACH_MAX|"
         "BANDWIDTH_LOSS_RATE_INC|BANDWIDTH_RTT_INC|BANDWIDTH_ROLLBACK|BANDWIDTH_PROBING|LOSS_TRIGGER|DELAY_TRIGGER"},
    };
    for (const auto& row : rows) {
        // The state is printed in hex on failure, so the bits of the failing row can be read off
        // directly: 0x402 shows as 402.
        EXPECT_EQ(BandwidthStateToString(row.state), row.text) << std::hex << row.state;
    }
}

}  // namespace
}  // namespace DALKVURO::trel
