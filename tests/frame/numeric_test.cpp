#include "frame/numeric.h"
#include "frame/wrap.h"

#include <gtest/gtest.h>

#include <limits>

namespace DALKVURO {
namespace {

TEST(TruncateTo, TruncatesSaturatesAndMapsNanToZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(TruncateTo<uint32_t>(3.99F), 3U);
    EXPECT_EQ(TruncateTo<int32_t>(-3.99F), -3);
    EXPECT_EQ(TruncateTo<uint32_t>(-0.5F), 0U);
    EXPECT_EQ(TruncateTo<uint32_t>(-7.0F), 0U);
    EXPECT_EQ(TruncateTo<uint32_t>(4294967296.0), 0xFFFFFFFFU);
    EXPECT_EQ(TruncateTo<uint32_t>(4294967295.0), 0xFFFFFFFFU);
    EXPECT_EQ(TruncateTo<uint32_t>(inf), 0xFFFFFFFFU);
    EXPECT_EQ(TruncateTo<int32_t>(-inf), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(TruncateTo<uint32_t>(nan), 0U);
    EXPECT_EQ(TruncateTo<uint8_t>(300.0F), 255U);
    EXPECT_EQ(TruncateTo<int64_t>(1e30), std::numeric_limits<int64_t>::max());
}

TEST(SaturatingAdd, StopsAtTheMaximum)
{
    EXPECT_EQ(SaturatingAdd<uint32_t>(0xF0000000U, 0x20000000U), 0xFFFFFFFFU);
    EXPECT_EQ(SaturatingAdd<uint32_t>(1, 2), 3U);
}

TEST(Wrap, NewerIsTheShorterWayRound)
{
    EXPECT_TRUE(IsNewer16(0, 65535));
    EXPECT_FALSE(IsNewer16(65535, 0));
    EXPECT_FALSE(IsNewer16(5, 5));
    EXPECT_TRUE(IsNewer16(0x8000 - 1, 0));
    EXPECT_FALSE(IsNewer16(0x8000, 0));
    EXPECT_TRUE(IsNewer32(2, 0xFFFFFFFEU));
    EXPECT_EQ(ForwardDistance16(2, 65534), 4);
    EXPECT_EQ(ForwardDistance16(65534, 2), -4);
    EXPECT_EQ(ForwardDistance32(0, 0xFFFFFFF6U), 10);
    EXPECT_EQ(ForwardDistance32(0xFFFFFFF6U, 0), -10);
}

}  // namespace
}  // namespace DALKVURO
