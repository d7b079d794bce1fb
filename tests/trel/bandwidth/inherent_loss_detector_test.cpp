/*
 * Walks a loss detector through its states by handing it ticks and loss rates, so no test has to
 * wait. A decrease caused by loss moves it from IDLE to DETECTING, and a fall of the loss or the
 * end of the period moves it to FINISHED. It stays there until ConcludeDetection, which leads to
 * LOSSY_LINK if the loss did not fall enough. Snapshots taken on the way supply the peak loss for
 * that judgement and the bandwidth and congestion level to restore.
 */
#include "trel/bandwidth/inherent_loss_detector.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "trel/bandwidth/metrics/captured_log.h"

namespace DALKVURO::trel {
namespace {

// Ticks are in milliseconds. A start other than 0 shows that the detector measures elapsed time
// and not the tick itself.
constexpr uint32_t START = 100000;
constexpr uint32_t ANY_STATE = 0x2;

// A detector whose period started at START with one snapshot of loss 0.2.
InherentLossDetector Detecting()
{
    InherentLossDetector detector;
    // Both flags must be true to start the period: the first marks a decrease, the second says
    // that loss triggered it.
    detector.Update(START, 0.2F, true, true);
    detector.TakeSnapshot(200000, 150000, 0.2F);
    return detector;
}

TEST(InherentLossDetector, OnlyALossTriggeredDecreaseStartsAPeriod)
{
    InherentLossDetector detector;
    detector.Update(START, 0.3F, true, false);
    detector.Update(START, 0.3F, false, true);
    detector.Update(START, 0.3F, false, false);
    EXPECT_EQ(detector.State(), DETECTION_STATE::IDLE);
    detector.Update(START, 0.3F, true, true);
    EXPECT_EQ(detector.State(), DETECTION_STATE::DETECTING);
}

TEST(InherentLossDetector, AHoldSeesAnEarlyFallAfterAQuarterOfThePeriod)
{
    InherentLossDetector detector = Detecting();
    // A quarter of the 60 s period is 15000 ms. One millisecond earlier, even a loss far below
    // half the peak changes nothing.
    detector.Update(START + 14999, 0.01F, false, false);
    EXPECT_EQ(detector.State(), DETECTION_STATE::DETECTING);
    detector.Update(START + 15000, 0.1F, false, false);  // not below half of 0.2
    EXPECT_EQ(detector.State(), DETECTION_STATE::DETECTING);
    detector.Update(START + 15000, 0.09F, false, false);
    EXPECT_EQ(detector.State(), DETECTION_STATE::FINISHED);
    EXPECT_FALSE(detector.FoundLossyLink());
}

TEST(InherentLossDetector, ADecreaseSettlesThePeriodOnlyAtItsEndAgainstTheWorstLoss)
{
    struct Row {
        float worst;
        float now;
        bool lossy;
    };
    const Row rows[] = {{0.4F, 0.19F, false}, {0.4F, 0.2F, true}};
    for (const Row& row : rows) {
        InherentLossDetector detector = Detecting();
        // The worst loss is now 0.4, so the loss must fall below 0.2. Judged against the first
        // snapshot's 0.2, the limit would be 0.1 and the row with 0.19 would wrongly count as
        // lossy.
        detector.TakeSnapshot(180000, 150000, row.worst);
        // A decrease does not get the early exit that a hold has after a quarter of the period, so
        // a loss of 0 leaves the state alone here.
        detector.Update(START + 59999, 0.0F, true, true);
        EXPECT_EQ(detector.State(), DETECTION_STATE::DETECTING);
        detector.Update(START + 60000, row.now, true, true);
        ASSERT_EQ(detector.State(), DETECTION_STATE::FINISHED);
        EXPECT_EQ(detector.FoundLossyLink(), row.lossy) << row.now;
    }
}

TEST(InherentLossDetector, PeriodLengthFollowsTheBandwidth)
{
    // The expected values fit 60 * 38400 / bandwidth, cut to whole seconds and kept between 60 and
    // 120. For 30000 that is 76.8, so 76; for 15360 it is 150, so 120.
    const std::pair<uint32_t, uint32_t> rows[] = {{38401, 60},  {38400, 60},  {30000, 76}, {25600, 90},
                                                  {19200, 120}, {15360, 120}, {1, 120}};
    for (const auto& [bandwidth, seconds] : rows) {
        InherentLossDetector detector;
        // Moves the length to 76 first, so that a row expecting 60 cannot pass merely because the
        // detector starts out with 60.
        detector.UpdateDetectionWindow(ANY_STATE, 30000);
        detector.UpdateDetectionWindow(ANY_STATE, bandwidth);
        EXPECT_EQ(detector.DetectDurationSeconds(), seconds) << bandwidth;
    }
    InherentLossDetector detector;
    detector.UpdateDetectionWindow(ANY_STATE, 30000);
    // Neither a state of 0 nor a bandwidth of 0 may change the length. Had the first call counted,
    // a bandwidth of 1 would have given 120.
    detector.UpdateDetectionWindow(0, 1);
    detector.UpdateDetectionWindow(ANY_STATE, 0);
    EXPECT_EQ(detector.DetectDurationSeconds(), 76U);
}

TEST(InherentLossDetector, ALossyLinkHoldsUntilTheLossHasNearlyGone)
{
    auto& log = testing::CapturedLog::Install();
    InherentLossDetector detector = Detecting();
    detector.Update(START + 60000, 0.2F, true, true);
    ASSERT_TRUE(detector.FoundLossyLink());
    detector.Update(START + 60001, 0.0F, false, false);  // a finished period waits for the evaluator
    EXPECT_EQ(log.Containing("Should NOT update in temp state, DETECTION_STATE::FINISHED").size(), 1U);
    // The restore values must be read before ConcludeDetection, which empties the snapshots they
    // come from.
    EXPECT_EQ(detector.RestoreBandwidth(), 200000U);
    EXPECT_EQ(detector.RestoreCongLevel(), 150000U);
    detector.ConcludeDetection();
    EXPECT_EQ(detector.State(), DETECTION_STATE::LOSSY_LINK);
    EXPECT_TRUE(detector.IsLossyLink());
    EXPECT_FALSE(detector.HasSnapshots());
    // The way out of LOSSY_LINK is far stricter than the halving used while detecting: 0.0021
    // still holds the state and 0.002 ends it.
    detector.Update(START + 70000, 0.0021F, false, false);
    EXPECT_EQ(detector.State(), DETECTION_STATE::LOSSY_LINK);
    detector.Update(START + 70000, 0.002F, false, false);
    EXPECT_EQ(detector.State(), DETECTION_STATE::IDLE);
}

TEST(InherentLossDetector, AnEmptyHistoryRestoresNothingAndSaysSo)
{
    auto& log = testing::CapturedLog::Install();
    InherentLossDetector detector;
    detector.SetTag("d");
    EXPECT_EQ(detector.RestoreBandwidth(), 0U);
    EXPECT_EQ(detector.RestoreCongLevel(), 0U);
    ASSERT_EQ(log.lines.size(), 2U);
    EXPECT_EQ(log.lines[0].first, 3);
    // Searching with rfind from position 0 tests for a prefix, which leaves the object's address
    // at the end of the line unchecked.
    EXPECT_EQ(log.lines[0].second.rfind("d [trel] InherentLossDetector::RestoreBandwidth, No history list this=", 0),
              0U);
    EXPECT_NE(log.lines[1].second.find("InherentLossDetector::RestoreCongLevel, No history list"), std::string::npos);
    // Without a snapshot there is no peak to compare with, so even a loss of 0 does not count as
    // halved.
    EXPECT_FALSE(detector.IsLossHalvedFromPeak(0.0F));
}

TEST(InherentLossDetector, SnapshotLineShowsBitsPerSecondModulo32Bits)
{
    auto& log = testing::CapturedLog::Install();
    InherentLossDetector detector;
    // The line prints eight times the bandwidth in 32 bits: 600000000 * 8 = 4800000000, less
    // 4294967296, gives 505032704.
    detector.TakeSnapshot(600000000, 1234, 0.25F);
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_EQ(log.lines[0].first, 1);
    EXPECT_NE(log.lines[0].second.find("InherentLossDetector::TakeSnapshot, add snapshot, m_dwBandwidth = 505032704, "
                                       "conglevel = 1234, loss = 0.25 this="),
              std::string::npos);
}

TEST(InherentLossDetector, SnapshotLimitIsCompared)
{
    InherentLossDetector detector;
    detector.SetMaxSnapshots(1);
    EXPECT_TRUE(detector.CanTakeSnapshot());
    detector.TakeSnapshot(1, 1, 0.1F);
    // The limit is reached when the count equals it: 0 of 1 leaves room, 1 of 1 does not.
    EXPECT_FALSE(detector.CanTakeSnapshot());
}

}  // namespace
}  // namespace DALKVURO::trel
