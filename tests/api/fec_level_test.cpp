/*
 * Exercises the protection level calculator and the loss window through their C functions. The
 * calculator answers from the limits set on it beforehand, while the window is fed one loss report
 * at a time and remembers earlier ones, so the order of its calls decides the results.
 */
#include "vuro/fec_level.h"

#include <gtest/gtest.h>

#include "vuro/loss_window.h"

extern "C" int vuro_fec_level_c99_fill_answer(void);

namespace {

TEST(ApiFecLevel, TheCalculatorIsReachableFromC)
{
    EXPECT_EQ(vuro_fec_level_c99_fill_answer(), 10);
}

TEST(ApiFecLevel, SettersReachTheCalculator)
{
    VuroFecLevel* level = newVuroFecLevel();
    EXPECT_EQ(VuroFecLevel_BlockProtectionLevel(level, 0, 10, 1000, 100), -1);
    VuroFecLevel_setMaxFecRate(level, 1000000);
    EXPECT_EQ(VuroFecLevel_maxFecRate(level), 1000000U);
    VuroFecLevel_setMinimumFecBurstProt(level, 5);
    VuroFecLevel_setMaxN(level, 12);
    VuroFecLevel_setFecFactor(level, 1.0F);
    // 12 - 10 = 2, although the burst minimum set above is 5: the limit on the block's size
    // decides.
    EXPECT_EQ(VuroFecLevel_BlockProtectionLevel(level, 0, 10, 1000, 100), 2);  // maxN - k
    deleteVuroFecLevel(level);
    deleteVuroFecLevel(nullptr);
}

TEST(ApiLossWindow, ChangesAreReportedAsOneOrZero)
{
    VuroCLossWindow* window = VuroCLossWindow_new(2, 1);
    // 0.25 * 8 = 2, plus 1, gives level 3. The next report answers 0 because 0.25 is still among
    // the last two; the one after pushes it out and answers 1.
    EXPECT_EQ(VuroCLossWindow_feedbackReceived(window, 0.25F, 8), 1);
    EXPECT_EQ(VuroCLossWindow_getRecommendedProtectionLevel(window), 3U);
    EXPECT_FLOAT_EQ(VuroCLossWindow_getHighestLoss(window), 0.25F);
    EXPECT_EQ(VuroCLossWindow_feedbackReceived(window, 0.0F, 8), 0);
    EXPECT_EQ(VuroCLossWindow_feedbackReceived(window, 0.0F, 8), 1);
    VuroCLossWindow_destroy(window);
    VuroCLossWindow_destroy(nullptr);
}

TEST(ApiLossWindow, AHighLossHoldsItsLevelForTheWindowLessOneReportsAfterItLeft)
{
    struct Report {
        float loss;
        uint32_t level;
        float highestLoss;
    };
    const Report reports[] = {
        {0.5F, 6, 0.5F}, {0.1F, 6, 0.5F}, {0.1F, 6, 0.5F},
        {0.1F, 6, 0.1F}, {0.1F, 6, 0.1F},  // the 0.5 has left; the levels worked out with it stay
        {0.1F, 2, 0.1F},                   // 10 * 0.1, rounded, plus 1
    };
    // Two spans of three follow each other: a level is worked out from the highest loss of three
    // reports, and the highest of the last three levels is recommended. So 0.5 at index 0 still
    // shapes the level at index 4.
    VuroCLossWindow* window = VuroCLossWindow_new(3, 1);
    for (const Report& r : reports) {
        VuroCLossWindow_feedbackReceived(window, r.loss, 10);
        EXPECT_EQ(VuroCLossWindow_getRecommendedProtectionLevel(window), r.level) << &r - reports;
        EXPECT_FLOAT_EQ(VuroCLossWindow_getHighestLoss(window), r.highestLoss) << &r - reports;
    }
    VuroCLossWindow_destroy(window);
}

}  // namespace
