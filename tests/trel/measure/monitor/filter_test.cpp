#include "trel/measure/monitor/filter.h"

#include <gtest/gtest.h>

namespace DALKVURO::trel {
namespace {

TEST(SampleFilters, TheFirstSamplePassesThroughWhateverTheWeight)
{
    CEMAFilter plain(0.9F);
    CSpikeEMAFilter spike(0.2F);
    EXPECT_EQ(plain.Filter(-37), -37);
    EXPECT_EQ(spike.Filter(-37), -37);
}

TEST(SampleFilters, ThePlainAverageMovesByAlphaAndTruncates)
{
    CEMAFilter filter(0.2F);
    filter.Filter(100);
    EXPECT_EQ(filter.Filter(200), 120);
    EXPECT_EQ(filter.Filter(20), 100);  // 0.2 * 20 + 0.8 * 120
    EXPECT_EQ(filter.Filter(0), 80);
    EXPECT_EQ(filter.Filter(-100), 44);  // 64 - 20 = 44
}

TEST(SampleFilters, TheSpikeFilterFollowsRisesSlowlyAndFallsQuickly)
{
    CSpikeEMAFilter filter(0.2F);
    filter.Filter(100);
    EXPECT_EQ(filter.Filter(200), 120);  // a fifth of the rise
    EXPECT_EQ(filter.Filter(20), 40);    // four fifths of the fall: 0.2 * 120 + 0.8 * 20
    EXPECT_EQ(filter.Filter(40), 40);    // an equal sample counts as a fall and keeps the value
    EXPECT_EQ(filter.Filter(47), 41);    // 41.4 truncated
}

}  // namespace
}  // namespace DALKVURO::trel
