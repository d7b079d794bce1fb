#include "frame/tick_stamp.h"

#include <gtest/gtest.h>

namespace DALKVURO {
namespace {

TEST(TickStamp, AnUnsetStampIsLongerAgoThanAnyInterval)
{
    const CTickStamp stamp;
    EXPECT_FALSE(stamp.IsSet());
    EXPECT_EQ(stamp.Get(), 0U);
    EXPECT_EQ(stamp.Elapsed(123), 0xFFFFFFFFU);
    EXPECT_TRUE(stamp.HasElapsed(123, 0xFFFFFFFFU));
    EXPECT_EQ(stamp.ElapsedSeconds(0), 4294967U);
    EXPECT_TRUE(stamp.HasElapsedSeconds(0, 4294967U));
    EXPECT_FALSE(stamp.HasElapsedSeconds(0, 4294968U));
}

TEST(TickStamp, ElapsedIsTakenModuloTwoToThe31)
{
    struct Row {
        uint32_t set;
        uint32_t now;
        uint32_t elapsed;
    };
    const Row rows[] = {
        {0x80000005U, 0x8000000FU, 10},  // bit 31 of both ticks is dropped
        {0x80000005U, 0x0000000FU, 10},
        {0x7FFFFFF0U, 0x00000010U, 32},  // the 31-bit counter wraps
        {100, 99, 0x7FFFFFFFU},          // a tick before the stamp is not negative
        {0, 0, 0},
        {1000, 4500, 3500},
    };
    for (const Row& row : rows) {
        CTickStamp stamp;
        stamp.Set(row.set);
        EXPECT_TRUE(stamp.IsSet());
        EXPECT_EQ(stamp.Elapsed(row.now), row.elapsed) << row.set << " -> " << row.now;
        EXPECT_TRUE(stamp.HasElapsed(row.now, 0));
        EXPECT_EQ(stamp.ElapsedSeconds(row.now), row.elapsed / 1000);
    }
}

TEST(TickStamp, SetAtZeroDiffersFromUnsetOnlyInIsSet)
{
    CTickStamp stamp(0);
    EXPECT_TRUE(stamp.IsSet());
    EXPECT_EQ(stamp.Get(), 0U);
    EXPECT_FALSE(stamp.HasElapsed(10, 11));
    stamp.Reset();
    EXPECT_FALSE(stamp.IsSet());
    EXPECT_TRUE(stamp.HasElapsed(10, 11));
}

}  // namespace
}  // namespace DALKVURO
