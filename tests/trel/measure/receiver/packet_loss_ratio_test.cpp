/*
 * Feeds packets, each an arrival tick in ms and a 16-bit sequence number, into a loss window and
 * checks its records, sums and rate. Notify fills the current record or opens the next one. A
 * record's loss is max_seq - min_seq - recvd, settled when it closes; tests that read an open
 * record call CalculateLoss first. The averages weigh the records by age, counting the open one
 * too.
 */
#include "trel/measure/receiver/packet_loss_ratio.h"

#include <gtest/gtest.h>

#include "trel/bandwidth/metrics/captured_log.h"

namespace DALKVURO::trel {
namespace {

using DALKVURO::testing::CapturedLog;

constexpr uint32_t SPAN_MS = 1000;

TEST(PacketLossRatio, TheFirstPacketIsExpectedAndOpensRecordZero)
{
    CQosNetworkPacketLossRatio window;
    window.Notify(5000, 100);
    const LossRecord& record = window.Record(0);
    // min_seq is the number before the first expected one, so a lone packet gives 100 - 99 - 1 = 0
    // lost.
    EXPECT_EQ(record.min_seq, 99);
    EXPECT_EQ(record.max_seq, 100);
    EXPECT_EQ(record.recvd, 1U);
    EXPECT_EQ(record.ts, 5000U);
    EXPECT_TRUE(record.valid);
    window.CalculateLoss(0);
    EXPECT_EQ(window.Record(0).loss, 0);
}

TEST(PacketLossRatio, ARecordClosesAtTheFirstPacketMoreThan100MsAfterItBegan)
{
    CQosNetworkPacketLossRatio window;
    window.Notify(1000, 1);
    window.Notify(1100, 2);
    EXPECT_EQ(window.CurrentPosition(), 0U);
    window.Notify(1201, 4);  // 3 was lost
    EXPECT_EQ(window.CurrentPosition(), 1U);
    EXPECT_EQ(window.Record(0).loss, 0);
    // A new record starts from the last max_seq, so a gap between two records is charged to the
    // later one: 4 - 2 - 1 = 1.
    EXPECT_EQ(window.Record(1).min_seq, 2);
    window.CalculateLoss(1);
    EXPECT_EQ(window.Record(1).loss, 1);
}

TEST(PacketLossRatio, RestartsWhenTimeStepsBackOrSkipsMoreThanASecond)
{
    CapturedLog& log = CapturedLog::Install();
    log.onlyLevel = VURO_LOG_LEVEL_WARNING;
    for (uint32_t next : {3151U, 2149U}) {  // 1001 ms after the last packet; 1 ms before it
        CQosNetworkPacketLossRatio window;
        window.Notify(1000, 1);
        window.Notify(1150, 2);
        window.Notify(2150, 3);  // 1000 ms after the last packet: still going
        ASSERT_EQ(window.CurrentPosition(), 2U);
        window.Notify(next, 50);
        EXPECT_EQ(window.CurrentPosition(), 0U);
        EXPECT_EQ(window.Record(0).min_seq, 49);
        EXPECT_EQ(window.Record(0).recvd, 1U);
        // The restart also invalidates the later records, which would otherwise still hold counts
        // from the old timeline.
        EXPECT_FALSE(window.Record(1).valid);
    }
    ASSERT_EQ(log.lines.size(), 2U);
    EXPECT_EQ(log.lines[0].second.rfind(" [trel] CQosNetworkPacketLossRatio::Notify, time rollback or skip, "
                                        "record_ts = 2150, ts = 3151 this=",
                                        0),
              0U);
}

TEST(PacketLossRatio, CountsAcrossTheSequenceWrapAndDuplicatesAsReceived)
{
    CQosNetworkPacketLossRatio window;
    // One tick for all four keeps them in record 0. It starts at 65533, and the distance to 1
    // modulo 65536 is 4, equal to the packets received.
    for (uint16_t seq : {uint16_t{65534}, uint16_t{65535}, uint16_t{0}, uint16_t{1}}) {
        window.Notify(1000, seq);
    }
    EXPECT_EQ(window.Record(0).max_seq, 1);
    window.CalculateLoss(0);
    EXPECT_EQ(window.Record(0).loss, 0);

    window.Notify(1200, 2);  // closes record 0; record 1 expects 2
    window.Notify(1200, 2);
    window.CalculateLoss(1);
    EXPECT_EQ(window.Record(1).max_seq, 2);
    // One number was expected and two packets came, so 2 - 1 - 2 = -1; a record's own loss may be
    // negative.
    EXPECT_EQ(window.Record(1).loss, -1);
}

TEST(PacketLossRatio, OlderRecordsWeighLessAndTheWalkStopsAtTheCutoff)
{
    // One record per packet, each expecting two numbers and receiving one.
    CQosNetworkPacketLossRatio window;
    const uint32_t now = 20000;
    const uint32_t ages[] = {1100, 950, 650, 450, 300, 150, 0};
    uint16_t seq = 10;
    for (uint32_t age : ages) {
        window.Notify(now - age, seq);
        seq = static_cast<uint16_t>(seq + 2);
    }
    ASSERT_EQ(window.CurrentPosition(), 6U);
    float loss = 0.0f;
    float received = 0.0f;
    window.GetAvgLossStat(now, &loss, &received, SPAN_MS);
    // The record aged 1100 ms began before the cutoff and ends the walk.
    // Ages 0 to 300 weigh 1; 450, 650 and 950 weigh 0.923, 0.615 and 0.154.
    const float weights = 3.0f + (1.0f - 0.5f / 6.5f) + (1.0f - 2.5f / 6.5f) + (1.0f - 5.5f / 6.5f);
    // Each counted record received one packet and lost one, so both sums equal the sum of the
    // weights.
    EXPECT_NEAR(received, weights, 1e-5f);
    EXPECT_NEAR(loss, weights, 1e-5f);
}

TEST(PacketLossRatio, TheSumsAddToTheCallersValuesAndLossStopsAtZero)
{
    CQosNetworkPacketLossRatio empty;
    float loss = 2.0f;
    float received = 3.0f;
    empty.GetAvgLossStat(500, &loss, &received, SPAN_MS);
    EXPECT_EQ(loss, 2.0f);
    EXPECT_EQ(received, 3.0f);
    // With nothing expected the rate is 0, not a division by zero.
    EXPECT_EQ(empty.GetLossRate(500, SPAN_MS), 0.0f);

    CQosNetworkPacketLossRatio duplicated;
    duplicated.Notify(1000, 7);
    duplicated.Notify(1001, 7);
    // Cleared because the call adds to what is already there.
    loss = 0.0f;
    received = 0.0f;
    duplicated.GetAvgLossStat(1002, &loss, &received, SPAN_MS);
    // The record's loss is 7 - 6 - 2 = -1, yet the sum stays at 0 while both copies count as
    // received.
    EXPECT_EQ(loss, 0.0f);
    EXPECT_EQ(received, 2.0f);
}

TEST(PacketLossRatio, GetLossRateIsLostOverExpected)
{
    CQosNetworkPacketLossRatio window;
    for (uint16_t seq = 0; seq < 100; ++seq) {
        if (seq % 10 != 3) {
            window.Notify(1000 + seq, seq);
        }
    }
    // 3, 13, up to 93 are missing: 10 lost of 100 expected. The packets span 99 ms, so they share
    // one record at full weight.
    EXPECT_NEAR(window.GetLossRate(1100, SPAN_MS), 0.1f, 1e-6f);
}

}  // namespace
}  // namespace DALKVURO::trel
