/*
 * Pins the 32-bit width of two enumerations at compile time and one numeric value of each at run
 * time, so that a renumbering shows.
 */
#include "vuro/trel/types.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ApiTrelTypes, EnumerationsAreThirtyTwoBitWithTheirWireValues)
{
    using namespace DALKVURO::trel;
    static_assert(sizeof(ConnectionType) == sizeof(int32_t), "ConnectionType crosses as 32 bits");
    static_assert(sizeof(AdjustmentPolicy) == sizeof(int32_t), "AdjustmentPolicy crosses as 32 bits");
    EXPECT_EQ(CONNECTION_TYPE_TCP, 1);
    EXPECT_EQ(ADJUSTMENT_POLICY_LOSS_BASED, 1);
}

}  // namespace
