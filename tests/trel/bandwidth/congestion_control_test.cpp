#include "trel/bandwidth/congestion_control.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "trel/bandwidth/metrics/captured_log.h"

namespace DALKVURO::trel {
namespace {

CongestionControl Make(bool isUdp, uint32_t level)
{
    CongestionControl control;
    control.Configure(isUdp, level);
    return control;
}

struct RatioRow {
    bool isUdp;
    uint32_t level;
    uint32_t bandwidth;
    float loss;
    float expected;
};

TEST(CongestionControl, IncreaseRatioGrowsWithTheDistanceFromTheLevel)
{
    const RatioRow rows[] = {
        {true, 100000, 120000, 0.0F, 0.01F},    // near the level the floor decides
        {true, 100000, 160000, 0.0F, 0.15F},    // the linear term passes the cap
        {true, 100000, 300000, 0.05F, 0.1F},    // loss lowers the UDP cap one for one
        {true, 100000, 300000, 0.2F, 0.01F},    // ... but never below the floor
        {false, 100000, 300000, 0.2F, 0.1F},    // TCP ignores the loss
        {true, 100000, 100000, 0.0F, 0.01F},    // at the level: the floor
        {false, 100000, 100000, 0.0F, 0.005F},  // the TCP floor
        {true, 100000, 40000, 0.0F, 0.15F},     // below the level the distance counts the same
    };
    for (const RatioRow& row : rows) {
        const CongestionControl control = Make(row.isUdp, row.level);
        EXPECT_FLOAT_EQ(control.GetAdjustmentRatio(row.bandwidth, row.loss), row.expected)
            << "bandwidth " << row.bandwidth << " loss " << row.loss << " udp " << row.isUdp;
    }
}

TEST(CongestionControl, RatioTermsAreLoggedAndTheQuarticOvertakingIsWarned)
{
    auto& log = testing::CapturedLog::Install();
    const CongestionControl control = Make(true, 100000);
    control.GetAdjustmentRatio(160000, 0.0F);
    const auto texts = log.Texts();
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_EQ(log.lines[0].first, 3);
    EXPECT_NE(texts[0].find(" [trel] CongestionControl::GetAdjustmentRati, g1<g3 this="), std::string::npos);
    EXPECT_NE(texts[1].find("CongestionControl::GetAdjustmentRatio bandwidth = 160000, fLossRate = 0, g1 = 0.3, "
                            "g2 = 0.6, g3 = 0.648, g = 0.15 this="),
              std::string::npos)
        << texts[1];
}

TEST(CongestionControl, NoRatioWithoutALevelOrAPositiveDivisor)
{
    auto& log = testing::CapturedLog::Install();
    EXPECT_EQ(Make(true, 0).GetAdjustmentRatio(200000, 0.0F), 0.0F);
    CongestionControl control = Make(true, 100000);
    control.SetRatioDivisor(0.0F);
    EXPECT_EQ(control.GetAdjustmentRatio(200000, 0.0F), 0.0F);
    control.SetRatioDivisor(-1.0F);
    EXPECT_EQ(control.GetAdjustmentRatio(200000, 0.0F), 0.0F);
    EXPECT_TRUE(log.lines.empty());
}

TEST(CongestionControl, AFloorAboveTheCapGivesTheCap)
{
    CongestionControl control = Make(true, 100000);
    control.SetRatioFloor(0.5F);
    control.SetRatioCap(0.2F);
    EXPECT_FLOAT_EQ(control.GetAdjustmentRatio(100000, 0.0F), 0.2F);
}

struct LevelRow {
    bool isUdp;
    uint32_t level;
    uint32_t current;
    uint32_t target;
    uint32_t receive;
    uint32_t expected;
};

TEST(CongestionControl, LevelIsPulledTowardTheBandwidthThatBroke)
{
    const LevelRow rows[] = {
        {true, 100000, 200000, 150000, 160000, 160000},  // rises three quarters of the way to (200000+160000)/2
        {true, 300000, 200000, 190000, 250000, 275000},  // falls a quarter; receive above the bandwidth is ignored
        {true, 300000, 200000, 50000, 200000, 100000},   // capped at twice the target for UDP
        {false, 300000, 200000, 50000, 200000, 200000},  // four times for TCP
        {true, 300000, 200000, 0, 200000, 15360},        // a target of 0 leaves the minimum
        // A cap that would pass 2^32 stays at the largest bandwidth instead of wrapping to 2.
        {true, 100000, 200000, 0x80000001U, 200000, 175000},
    };
    for (const LevelRow& row : rows) {
        CongestionControl control = Make(row.isUdp, row.level);
        control.AdjustCongestLevel(row.current, row.target, row.receive, 15360);
        EXPECT_EQ(control.CongestLevel(), row.expected) << "level " << row.level << " target " << row.target;
    }
}

TEST(CongestionControl, LevelUpdateLogsItsInputsAndResult)
{
    auto& log = testing::CapturedLog::Install();
    CongestionControl control = Make(true, 100000);
    control.SetTag("cc");
    control.AdjustCongestLevel(200000, 150000, 160000, 15360);
    const auto texts = log.Texts();
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_EQ(texts[0].rfind("cc [trel] CongestionControl::AdjustCongestLevel currentBandwidth = 200000, "
                             "targetBandwidth = 150000, recvRate = 160000, minBandwidth = 15360, "
                             "m_congestLevel = 100000 this=",
                             0),
              0U)
        << texts[0];
    EXPECT_NE(texts[1].find("CongestionControl::AdjustCongestLevel, m_dwCongestLevel = 160000 this="),
              std::string::npos);
}

}  // namespace
}  // namespace DALKVURO::trel
