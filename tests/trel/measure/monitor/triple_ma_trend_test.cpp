#include "trel/measure/monitor/triple_ma_trend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "trel/measure/monitor/trend_weights.h"

namespace DALKVURO::trel {
namespace {

class FixedBound : public IMAEnvelope {
public:
    int32_t GetUpperBound() const override { return 0; }
    int32_t GetLowerBound() const override
    {
        ++asked;
        return lowerBound;
    }
    int32_t GetLongWindow() const override { return 0; }
    int32_t GetShortWindow() const override { return 0; }

    int32_t lowerBound = 0;
    mutable int asked = 0;
};

struct TrendFixture {
    FixedBound envelope;
    CTripleMATrend trend{&envelope, TREND_ALPHA_FAST, TREND_ALPHA_SLOW, TREND_ALPHA_MID};

    int32_t After(const std::vector<int32_t>& samples, int32_t lowerBound)
    {
        for (const int32_t sample : samples) {
            trend.AddSample(sample);
        }
        envelope.lowerBound = lowerBound;
        return trend.GetTrend();
    }
};

TEST(TripleMATrend, ClassifiesTheWindowsAgainstTheLowerBound)
{
    const struct {
        std::vector<int32_t> samples;
        int32_t lowerBound;
        int32_t trend;
    } rows[] = {
        {{1, 9, 2, 8}, 0, MATREND_NONE},  // neither window full
        {{1, 2, 3, 4}, 0, MATREND_NONE},
        {{1, 2, 3, 4, 5}, 5, MATREND_SHORT_RISE},  // last sample equal to the bound
        {{1, 2, 3, 4, 5}, 6, MATREND_NONE},
        {{10, 9, 8, 7, 6}, -1000, MATREND_SHORT_FALL},  // a short fall ignores the bound
        {{10, 9, 8, 7, 6}, 1000, MATREND_SHORT_FALL},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, MATREND_LONG_RISE},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11, MATREND_NONE},     // nor does the short rise pass
        {{1, 2, 0, 3, 4, 1, 5, 6, 7, 8}, 8, MATREND_LONG_RISE},  // eight rise in order, two dips between
        {{1, 2, 0, 3, 4, 1, 5, 6, 7, 8}, 9, MATREND_NONE},
        {{1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, 0, MATREND_NONE},        // six rise at most, two fall at most
        {{9, 1, 8, 7, 6, 5, 4, 3, 2, 0}, 0, MATREND_SHORT_FALL},  // the long window falls, but not below the bound
        {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 2, MATREND_LONG_FALL},
        {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 1, MATREND_SHORT_FALL},  // last at the bound: no long fall
        {{1, 2, 5, 5, 6}, 0, MATREND_NONE},                        // equal neighbours break a run
        {{7, 6, 6, 5, 4}, 0, MATREND_NONE},
        {{-5, -4, -3, -2, -1}, -1, MATREND_SHORT_RISE},  // signed comparisons
        {{-1, -2, -3, -4, -5, -6, -7, -8, -9, -10}, 0, MATREND_LONG_FALL},
        // A full long window keeps its flags up to date: the early rise slides out.
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0}, 0, MATREND_NONE},
        // The short window rises but the long one wins.
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, MATREND_LONG_RISE},
    };
    for (const auto& row : rows) {
        TrendFixture fixture;
        EXPECT_EQ(fixture.After(row.samples, row.lowerBound), row.trend) << ::testing::PrintToString(row.samples);
    }
}

TEST(TripleMATrend, AfterResetOnlyNewSamplesCount)
{
    TrendFixture fixture;
    ASSERT_EQ(fixture.After({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0), MATREND_LONG_RISE);
    fixture.trend.Reset();
    // The last sample (10) is kept and would pass the bound, but the windows are empty.
    EXPECT_EQ(fixture.trend.GetTrend(), MATREND_NONE);
    EXPECT_EQ(fixture.After({11, 12, 13, 14}, 0), MATREND_NONE);
    EXPECT_EQ(fixture.After({15}, 0), MATREND_SHORT_RISE);
    EXPECT_EQ(fixture.After({16, 17, 18, 19}, 0), MATREND_SHORT_RISE);
    EXPECT_EQ(fixture.After({20}, 0), MATREND_LONG_RISE);
}

TEST(TripleMATrend, AsksTheEnvelopeForItsBoundOnEveryCall)
{
    TrendFixture fixture;
    fixture.trend.GetTrend();
    fixture.trend.GetTrend();
    EXPECT_EQ(fixture.envelope.asked, 2);
}

TEST(TripleMATrend, SubsequenceTestsFindEightInOrderAmongTen)
{
    CTripleMATrend::LongWindow window;
    for (const int32_t sample : {5, 1, 2, 9, 3, 4, 5, 6, 7, 8}) {  // 1..8 rise with 9 and 5 in between
        window.Push(sample);
    }
    EXPECT_TRUE(CTripleMATrend::HasIncreasingSubsequence(window, 8));
    EXPECT_FALSE(CTripleMATrend::HasIncreasingSubsequence(window, 9));
    EXPECT_FALSE(CTripleMATrend::HasDecreasingSubsequence(window, 3));  // no three fall in order

    CTripleMATrend::LongWindow seven;
    for (const int32_t sample : {1, 2, 3, 4, 5, 6, 7}) {
        seven.Push(sample);
    }
    EXPECT_FALSE(CTripleMATrend::HasIncreasingSubsequence(seven, 8));  // too few samples
    EXPECT_TRUE(CTripleMATrend::HasIncreasingSubsequence(seven, 7));

    CTripleMATrend::ShortWindow empty;
    EXPECT_FALSE(CTripleMATrend::IsIncreasing(empty));
    CTripleMATrend::ShortWindow one;
    one.Push(3);
    EXPECT_TRUE(CTripleMATrend::IsIncreasing(one));
    EXPECT_TRUE(CTripleMATrend::IsDecreasing(one));
}

// The run test as the masks define it: some 8 of the 10 samples, in order,
// every one above the one before.
bool AnyEightInOrder(const CTripleMATrend::LongWindow& window, bool rising)
{
    for (uint32_t mask = 1; mask < (1U << window.Size()); ++mask) {
        if (__builtin_popcount(mask) != 8) {
            continue;
        }
        bool ordered = true;
        bool havePrevious = false;
        int32_t previous = 0;
        for (std::size_t i = 0; i < window.Size(); ++i) {
            if ((mask & (1U << i)) == 0) {
                continue;
            }
            if (havePrevious && (rising ? window[i] <= previous : window[i] >= previous)) {
                ordered = false;
            }
            previous = window[i];
            havePrevious = true;
        }
        if (ordered) {
            return true;
        }
    }
    return false;
}

TEST(TripleMATrend, SubsequenceTestsAgreeWithEveryEightSampleMask)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int32_t> step(-2, 6);
    int risingSeen = 0;
    for (int round = 0; round < 3000; ++round) {
        CTripleMATrend::LongWindow window;
        int32_t value = 0;
        for (std::size_t i = 0; i < CTripleMATrend::LONG_WINDOW_SAMPLES; ++i) {
            value += (round % 2 == 0 ? step(random) : -step(random));
            window.Push(value);
        }
        const bool rising = CTripleMATrend::HasIncreasingSubsequence(window, 8);
        risingSeen += rising ? 1 : 0;
        ASSERT_EQ(rising, AnyEightInOrder(window, true)) << round;
        ASSERT_EQ(CTripleMATrend::HasDecreasingSubsequence(window, 8), AnyEightInOrder(window, false)) << round;
    }
    EXPECT_GT(risingSeen, 100);  // the draw makes both answers common
    EXPECT_LT(risingSeen, 1400);
}

TEST(TripleMATrend, MovingAveragesStartAtTheFirstSampleAndFollowTheirWeights)
{
    TrendFixture fixture;
    fixture.trend.UpdateAverages(10);
    EXPECT_FLOAT_EQ(fixture.trend.AverageFast(), 10.0F);
    fixture.trend.UpdateAverages(20);
    EXPECT_FLOAT_EQ(fixture.trend.AverageFast(), 14.0F);  // 0.4 of the step
    EXPECT_FLOAT_EQ(fixture.trend.AverageMid(), 13.0F);   // 0.3
    EXPECT_FLOAT_EQ(fixture.trend.AverageSlow(), 11.5F);  // 0.15
}

TEST(TripleMATrend, MedianIsTheMiddleOfThree)
{
    const float orders[][3] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
    for (const auto& abc : orders) {
        EXPECT_EQ(CTripleMATrend::Median(abc[0], abc[1], abc[2]), 2.0F) << abc[0] << abc[1] << abc[2];
    }
    EXPECT_EQ(CTripleMATrend::Median(4, 4, 1), 4.0F);
}

}  // namespace
}  // namespace DALKVURO::trel
