/*
 * These tests feed packet numbers and block results into CRecoveryStats and check the figures one
 * interval yields. Numbers reach it through Receive, and Take ends the interval, so whatever
 * precedes a Take belongs to that interval. A loss figure is the lost share of the expected
 * numbers times 255, rounded to the nearest whole number. Expectation is carried over: an interval
 * begins after the highest number of the one before.
 */
#include "fec/decoder/recovery_stats.h"

#include <gtest/gtest.h>

#include <vector>

namespace DALKVURO {
namespace {

// Reading also ends the interval, so two calls in a row report two different intervals.
RSRecoveryMetrics Take(CRecoveryStats& stats)
{
    RSRecoveryMetrics metrics{};
    stats.TakeMetricsAndResetInterval(metrics);
    return metrics;
}

// The time stays at 0, so idleness plays no part in tests that use this helper.
void Receive(CRecoveryStats& stats, uint32_t ssrc, const std::vector<uint16_t>& seqs)
{
    for (const uint16_t seq : seqs) {
        stats.OnMediaPacket(ssrc, seq, 0);
    }
}

TEST(RecoveryStats, OneRebuiltPacketOfTen)
{
    CRecoveryStats stats;
    stats.Follow(1, 0);
    Receive(stats, 1, {100, 101, 102, 103, 105, 106, 107, 108, 109});
    // The stream expects the 10 numbers 100 to 109 and 9 arrived. Handing back 104 fills the gap,
    // so loss after recovery is 0 while loss before it stays at 26.
    stats.OnHandedBack(1, 104);
    stats.OnRebuiltBlock(1, 1);
    const RSRecoveryMetrics m = Take(stats);
    EXPECT_EQ(m.mediaPackets, 9U);
    EXPECT_EQ(m.lossBeforeRecovery, 26);  // (1 - 0.9) * 255 = 25.5, rounded
    EXPECT_EQ(m.lossAfterRecovery, 0);
    EXPECT_EQ(m.maxMissingPerBlock, 1);
    EXPECT_EQ(m.missingPerBlock90, 1);
    EXPECT_FALSE(m.flag);
}

// first, first + 1, ..., last, across the wrap if need be.
std::vector<uint16_t> Run(uint16_t first, uint16_t last)
{
    std::vector<uint16_t> seqs;
    // The cast is what ends the loop at the wrap: last + 1 is computed as an int, and for 65535 it
    // would be 65536, which seq never equals. With first equal to last + 1 the result is empty.
    for (uint16_t seq = first; seq != static_cast<uint16_t>(last + 1); ++seq) {
        seqs.push_back(seq);
    }
    return seqs;
}

std::vector<uint16_t> Joined(std::vector<uint16_t> a, const std::vector<uint16_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct SequenceCase {
    const char* name;
    std::vector<uint16_t> seqs;
    uint8_t lossBeforeRecovery;
};

class SequenceLoss : public testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceLoss, TakesTheShorterWayRoundTheSequenceSpace)
{
    CRecoveryStats stats;
    stats.Follow(1, 0);
    Receive(stats, 1, GetParam().seqs);
    EXPECT_EQ(Take(stats).lossBeforeRecovery, GetParam().lossBeforeRecovery);
}

// Surplus packets must not push loss below 0. In "Duplicates" 6 packets arrive for the 3 numbers
// 10 to 12, and in "LateWithinTheRange" 19 lies before the first number, so 4 arrive for 3
// expected. The outage loses 635 of 657, and 635 * 255 / 657 = 246.5 rounds down to 246.
INSTANTIATE_TEST_SUITE_P(Streams, SequenceLoss,
                         testing::Values(SequenceCase{"WrapInOrder", {65534, 65535, 0, 1}, 0},
                                         // one of four lost at the wrap: 255 / 4
                                         SequenceCase{"LossAtTheWrap", {65534, 0, 1}, 64},
                                         SequenceCase{"LatePacketAcrossTheWrap", {65534, 65535, 0, 1, 65533}, 0},
                                         SequenceCase{"ReorderedAcrossTheWrap", {65534, 0, 65535, 1}, 0},
                                         // 64990..65000, an outage, 100..110: 22 of 657 numbers arrived
                                         SequenceCase{"OutageAcrossTheWrap", Joined(Run(64990, 65000), Run(100, 110)),
                                                      246},
                                         SequenceCase{"Duplicates", {10, 11, 11, 12, 12, 12}, 0},
                                         SequenceCase{"LateWithinTheRange", {20, 22, 21, 19}, 0}),
                         [](const testing::TestParamInfo<SequenceCase>& row) { return row.param.name; });

TEST(RecoveryStats, TheNextIntervalStartsJustAfterTheHighestNumber)
{
    CRecoveryStats stats;
    stats.Follow(1, 0);
    Receive(stats, 1, {10, 11});
    // Ends the interval with 11 as the highest number, so the next one expects 12 and 13 and gets
    // one of them: 127.5, rounded to 128.
    Take(stats);
    Receive(stats, 1, {13});  // 12 lost at the start of the interval
    EXPECT_EQ(Take(stats).lossBeforeRecovery, 128);

    // A stream that ended at 65535 expects 0 next: 0 to 39 are lost, 40 of 42.
    CRecoveryStats wrapped;
    wrapped.Follow(2, 0);
    Receive(wrapped, 2, {65535});
    Take(wrapped);
    Receive(wrapped, 2, {40, 41});
    EXPECT_EQ(Take(wrapped).lossBeforeRecovery, 243);
}

TEST(RecoveryStats, RepairPacketLossAndAnIntervalWithoutAny)
{
    CRecoveryStats stats;
    for (const uint16_t seq : {uint16_t{500}, uint16_t{501}, uint16_t{503}}) {
        stats.OnRepairPacket(seq);
    }
    RSRecoveryMetrics m = Take(stats);
    EXPECT_EQ(m.fecPackets, 3U);
    EXPECT_EQ(m.fecLoss, 64);
    m = Take(stats);
    // The packet count runs on across intervals, while the loss is worked out afresh for the
    // interval just ended.
    EXPECT_EQ(m.fecPackets, 3U);
    EXPECT_EQ(m.fecLoss, 255);  // 504 expected, none received
    EXPECT_EQ(m.lossBeforeRecovery, 0);
}

TEST(RecoveryStats, AnIntervalOfLatePacketsOnlyExpectsNothingAndMovesNothing)
{
    CRecoveryStats stats;
    stats.Follow(1, 0);
    Receive(stats, 1, {10, 11, 12});
    for (const uint16_t seq : {uint16_t{500}, uint16_t{501}, uint16_t{502}}) {
        stats.OnRepairPacket(seq);
    }
    Take(stats);
    // 11 lies below the highest number, 12, so nothing new is expected and loss is 0. That differs
    // from an interval with no repair packet at all, which reports 255.
    Receive(stats, 1, {11});
    stats.OnRepairPacket(501);
    RSRecoveryMetrics m = Take(stats);
    EXPECT_EQ(m.lossBeforeRecovery, 0);
    EXPECT_EQ(m.fecLoss, 0);
    // The late 11 must not have moved the start back: 13 and 14 are expected and one arrived,
    // giving 128. Counting from 11 would expect 12 to 14 and give 170.
    Receive(stats, 1, {14});  // 13 lost
    stats.OnRepairPacket(504);
    m = Take(stats);
    EXPECT_EQ(m.lossBeforeRecovery, 128);
    EXPECT_EQ(m.fecLoss, 128);
}

TEST(RecoveryStats, OneStreamsDuplicatesHideNoneOfAnothersLoss)
{
    CRecoveryStats stats;
    stats.Follow(1, 0);
    stats.Follow(2, 0);
    // Arrivals are capped per stream before they are summed: 3 of 3 here and 2 of 3 for stream 2.
    // Summing first would set 7 arrivals against 6 expected and hide the loss of 21.
    Receive(stats, 1, {10, 11, 11, 12, 12});
    Receive(stats, 2, {20, 22});
    const RSRecoveryMetrics m = Take(stats);
    EXPECT_EQ(m.mediaPackets, 7U);
    EXPECT_EQ(m.lossBeforeRecovery, 43);  // 1 of the 6 expected (10 to 12, 20 to 22) lost: 255 / 6
}

TEST(RecoveryStats, OnlyFollowedStreamsCount)
{
    CRecoveryStats stats;
    // Stream 9 is not followed, so neither its two packets nor the gap from 1 to 5 shows in the
    // figures.
    Receive(stats, 9, {1, 5});
    stats.Follow(3, 0);
    Receive(stats, 3, {7});
    const RSRecoveryMetrics m = Take(stats);
    EXPECT_EQ(m.mediaPackets, 1U);
    EXPECT_EQ(m.lossBeforeRecovery, 0);
}

TEST(RecoveryStats, TheHistogramGivesTheLargestAndTheNinetyPercentPoint)
{
    CRecoveryStats stats;
    stats.Follow(1, 0);
    std::vector<uint16_t> seqs;
    for (uint16_t seq = 1; seq <= 80; ++seq) {
        seqs.push_back(seq);
    }
    Receive(stats, 1, seqs);  // 80 of 100 arrived
    stats.OnRebuiltBlock(2, 2);
    stats.OnRebuiltBlock(2, 2);
    stats.OnBlockGivenUp(6, 6);
    // This raises the highest number to 100, making 100 expected and 81 arrived, the terms used in
    // the sums below.
    stats.OnMediaPacket(1, 100, 0);
    const RSRecoveryMetrics m = Take(stats);
    EXPECT_EQ(m.maxMissingPerBlock, 6);
    // (4 * 100 + 81 * 100) / 100 = 85 at key 2, (10 * 100 + 8100) / 100 = 91 at key 6
    EXPECT_EQ(m.missingPerBlock90, 6);
    // The histogram belongs to the interval, so with no block reported since the last Take the
    // largest is 0.
    EXPECT_EQ(Take(stats).maxMissingPerBlock, 0);
}

TEST(RecoveryStats, AtMost256StreamsAndTheIdlestGoesWithItsCountKept)
{
    CRecoveryStats stats;
    for (uint32_t ssrc = 0; ssrc < CRecoveryStats::MAX_STREAMS; ++ssrc) {
        // Stream 5 was last active at time 0 and the others at 10, which makes it the one to go
        // when stream 1000 needs a place.
        stats.Follow(ssrc, ssrc == 5 ? 0 : 10);
        stats.OnMediaPacket(ssrc, 1, ssrc == 5 ? 0 : 10);
    }
    stats.Follow(1000, 20);
    EXPECT_FALSE(stats.Follows(5));
    EXPECT_TRUE(stats.Follows(4));
    EXPECT_TRUE(stats.Follows(1000));
    // Stream 1000 has no packet yet, so the total reaches MAX_STREAMS only if the packet of the
    // removed stream 5 is still counted.
    EXPECT_EQ(Take(stats).mediaPackets, CRecoveryStats::MAX_STREAMS);
}

}  // namespace
}  // namespace DALKVURO
