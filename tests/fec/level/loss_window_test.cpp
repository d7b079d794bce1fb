#include "fec/level/loss_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace DALKVURO {
namespace {

struct Report {
    float loss;
    bool changed;
    uint32_t recommended;
};

TEST(LossWindow, RecommendsTheWorstRecentLossAndFallsBackAsItLeaves)
{
    VuroCLossWindow window(3, 2);
    const std::vector<Report> reports = {
        {0.1F, false, 0},                                     // one lossy report is not enough
        {0.2F, true, 3},                                      // 10 * 0.2 + 0.5, floored, plus 1
        {0.0F, false, 3}, {0.0F, false, 3}, {0.0F, true, 0},  // the 3 has left the window
    };
    for (const Report& r : reports) {
        EXPECT_EQ(window.feedbackReceived(r.loss, 10), r.changed) << r.loss;
        EXPECT_EQ(window.getRecommendedProtectionLevel(), r.recommended) << r.loss;
    }
    EXPECT_FLOAT_EQ(window.getHighestLoss(), 0.0F);
}

TEST(LossWindow, WholeLossAndNegativeReports)
{
    VuroCLossWindow window(4, 1);
    EXPECT_FALSE(window.enoughLossyEntries());
    EXPECT_TRUE(window.feedbackReceived(1.0F, 10));
    EXPECT_EQ(window.getRecommendedProtectionLevel(), 11U);
    EXPECT_FALSE(window.feedbackReceived(-0.5F, 10));
    EXPECT_FLOAT_EQ(window.getHighestLoss(), 1.0F);
}

TEST(LossWindow, AWindowOfZeroHoldsTheLatestReport)
{
    VuroCLossWindow window(0, 0);
    EXPECT_TRUE(window.feedbackReceived(0.5F, 10));
    EXPECT_EQ(window.getRecommendedProtectionLevel(), 6U);
    EXPECT_TRUE(window.feedbackReceived(0.0F, 10));
    EXPECT_EQ(window.getRecommendedProtectionLevel(), 0U);
    EXPECT_FLOAT_EQ(window.getHighestLoss(), 0.0F);
}

}  // namespace
}  // namespace DALKVURO
