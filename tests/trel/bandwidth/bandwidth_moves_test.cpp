/*
 * Checks how far one adjustment moves the bandwidth: down, up, or back again after loss that
 * decreases do not cure. A test builds a rig, sets the starting bandwidth and options, feeds timed
 * reports through Step and compares the resulting bandwidth and state with fixed figures. The
 * table tests take a new rig for each row, because an evaluator carries its bandwidth, congestion
 * level and loss detection from step to step. The lossy-link tests depend on that carry-over, so
 * the order and the times of their steps matter.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "trel/bandwidth/evaluator_fixture.h"
#include "trel/bandwidth/metrics/captured_log.h"

namespace DALKVURO::trel {
namespace {

using fixture::EvaluatorRig;
using fixture::MakeReport;

// These select the setting that SetFloat or SetWord changes. The first two are set as floats here
// and the third as a whole number, so the setter has to match the option.
constexpr uint32_t OPTION_MIN_RATIO = 2;
constexpr uint32_t OPTION_LOWER_BOUND_FACTOR = 5;
constexpr uint32_t OPTION_MAX_SNAPSHOTS = 6;

// One decrease on a fresh evaluator. `state` goes into Step and `sent` comes out; they differ
// where a UDP block turns into a plain decrease or where the loss trigger is dropped.
struct DecreaseRow {
    bool isUdp;
    uint32_t state;
    uint32_t bandwidth;
    uint32_t receive;
    float lowerBound;  // 0: not set
    uint32_t expected;
    uint32_t sent;  // the state the sinks see
};

TEST(BandwidthMoves, DecreaseTargets)
{
    // With the UDP factor of 0.95, 150000 arriving gives 142500, while 250000 would give 237500
    // and is cut to 0.95 x 200000 = 190000. A lower bound of 0.8 lifts 142500 to 160000, and 10000
    // would give 9500 but ends at the floor of 15360. For TCP, 0.95 x 200000 x sqrt(300000 /
    // 400000) is about 164544.8, cut to a whole number.
    const DecreaseRow rows[] = {
        // UDP: the receive rate times the estimate factor, within the bandwidth's bounds.
        {true, BANDWIDTH_DOWN, 200000, 150000, 0.0F, 142500, BANDWIDTH_DOWN},
        {true, BANDWIDTH_DOWN, 200000, 250000, 0.0F, 190000, BANDWIDTH_DOWN},
        {true, BANDWIDTH_DOWN, 200000, 150000, 0.8F, 160000, BANDWIDTH_DOWN},
        {true, BANDWIDTH_DOWN, 20000, 10000, 0.0F, 15360, BANDWIDTH_DOWN},
        // A UDP decrease is always a plain one.
        {true, BANDWIDTH_BLOCK | LOSS_TRIGGER, 200000, 150000, 0.0F, 142500, BANDWIDTH_DOWN},
        // TCP: factor x bandwidth x sqrt((receive + bandwidth) / (2 x bandwidth)).
        {false, BANDWIDTH_DOWN, 200000, 100000, 0.0F, 164544, BANDWIDTH_DOWN},
        {false, BANDWIDTH_DOWN, 200000, 0, 0.0F, 134350, BANDWIDTH_DOWN},
        {false, BANDWIDTH_DOWN, 100000, 100000, 0.0F, 95000, BANDWIDTH_DOWN},
        {false, BANDWIDTH_DOWN, 100000, 300000, 0.0F, 134350, BANDWIDTH_DOWN},  // more arriving raises it
        // TCP halves on a block, with no floor, and keeps the block.
        {false, BANDWIDTH_BLOCK, 200000, 150000, 0.0F, 100000, BANDWIDTH_BLOCK},
        {false, BANDWIDTH_BLOCK | LOSS_TRIGGER, 20000, 150000, 0.0F, 10000, BANDWIDTH_BLOCK},
    };
    for (const DecreaseRow& row : rows) {
        EvaluatorRig rig(row.isUdp);
        rig.SetBandwidth(row.bandwidth);
        // A row with 0 leaves the option as the rig has it; it does not ask for a bound of 0.
        if (row.lowerBound > 0.0F) {
            rig.SetFloat(OPTION_LOWER_BOUND_FACTOR, row.lowerBound);
        }
        const auto& adjustment = rig.Step(0, row.state, MakeReport(row.receive));
        EXPECT_EQ(adjustment.bandwidth, row.expected) << row.bandwidth << " <- " << row.receive;
        EXPECT_EQ(adjustment.state, row.sent) << row.bandwidth << " <- " << row.receive;
    }
}

// At a bandwidth of 0 the TCP formula would divide by 2 x 0, so this case needs an answer of its
// own: 15360 when something arrives, 0 when nothing does.
TEST(BandwidthMoves, TcpDecreaseFromNothing)
{
    // SetConfig cannot set 0; a block halving down to 0 can.
    EvaluatorRig idle(false);
    idle.SetBandwidth(1);
    idle.Step(0, BANDWIDTH_BLOCK, MakeReport(1));
    // Halving 1 in whole numbers gives 0. This is an assertion because the next step would test an
    // ordinary decrease if the bandwidth were anything else.
    ASSERT_EQ(idle.evaluator.Bandwidth(), 0U);
    EXPECT_EQ(idle.Step(600, BANDWIDTH_DOWN, MakeReport(5000)).bandwidth, 15360U);

    EvaluatorRig empty(false);
    empty.SetBandwidth(1);
    empty.Step(0, BANDWIDTH_BLOCK, MakeReport(1));
    ASSERT_EQ(empty.evaluator.Bandwidth(), 0U);
    // With nothing sent and nothing arriving the target is factor x 0, without the floor.
    NetworkMonitorReport nothing = MakeReport(0);
    EXPECT_EQ(empty.Step(600, BANDWIDTH_DOWN, nothing).bandwidth, 0U);
}

struct IncreaseRow {
    uint32_t bandwidth;
    uint32_t receive;
    uint32_t input;
    uint32_t expected;
    uint32_t sent;
};

TEST(BandwidthMoves, IncreaseIsCappedAboveWhatArrivesOrWhatTheEncoderGives)
{
    // The plain increase is bandwidth x 1.15, as in 20000 to 23000. In the first row that would be
    // 230000, but the cap of 210000 x 1.05 comes first. In the last row neither 190000 nor 100000
    // times 1.05 reaches 200000, so the bandwidth stays where it is: the cap stops a rise and does
    // not lower anything.
    const IncreaseRow rows[] = {
        {200000, 190000, 210000, 220499, BANDWIDTH_UP | BANDWIDTH_REACH_MAX},  // 1.05 in single precision
        {20000, 20000, 30000, 23000, BANDWIDTH_UP},
        {15360, 10000, 15360, 17664, BANDWIDTH_UP},                            // room 0.35 at the minimum
        {420000, 450000, 450000, 460800, BANDWIDTH_UP | BANDWIDTH_REACH_MAX},  // the maximum
        {200000, 190000, 100000, 200000, BANDWIDTH_UP | BANDWIDTH_REACH_MAX},  // the encoder needs no more
    };
    for (const IncreaseRow& row : rows) {
        EvaluatorRig rig;
        rig.SetBandwidth(row.bandwidth);
        // Fixing the ratio keeps the distance from the congestion level out of the expected
        // figures.
        rig.SetFloat(OPTION_MIN_RATIO, 0.15F);  // g = 0.15
        rig.evaluator.UpdateInputRate(row.input);
        const auto& adjustment = rig.Step(0, BANDWIDTH_UP, MakeReport(row.receive));
        EXPECT_EQ(adjustment.bandwidth, row.expected) << row.bandwidth;
        EXPECT_EQ(adjustment.state, row.sent) << row.bandwidth;
    }
}

TEST(BandwidthMoves, ProductsThatPassTheLargestBandwidthSaturate)
{
    EvaluatorRig rig;
    // 0xF0000000 x 1.15 is 4630511616, past the 32-bit limit of 4294967295. Wrapped it would read
    // 335544320, so the expected value tells saturation from wrapping.
    const uint32_t config[3] = {0xF0000000U, 0, 0xFFFFFFFFU};
    rig.evaluator.SetConfig(config);
    rig.SetFloat(OPTION_MIN_RATIO, 0.15F);
    rig.evaluator.UpdateInputRate(0xFFFFFFFFU);
    EXPECT_EQ(rig.Step(0, BANDWIDTH_UP, MakeReport(0xFFFFFFFFU)).bandwidth, 0xFFFFFFFFU);
}

// Loss-triggered decreases every 600 ms with a smoothed loss that never falls.
void DecreaseOnALossyLink(EvaluatorRig& rig, uint32_t from, uint32_t to)
{
    // `to` itself is left out, so the caller can make the step at that time and look at its
    // result.
    for (uint32_t now = from; now < to; now += 600) {
        rig.Step(now, BANDWIDTH_DOWN | LOSS_TRIGGER, MakeReport(rig.evaluator.Bandwidth(), 0.2F, 0.2F));
    }
}

TEST(BandwidthMoves, ALossyLinkIsRolledBackToTheFirstDecreaseAndThenHeld)
{
    auto& log = testing::CapturedLog::Install();
    EvaluatorRig rig;
    rig.SetBandwidth(300000);
    rig.Step(0, BANDWIDTH_DOWN | LOSS_TRIGGER, MakeReport(250000, 0.2F, 0.2F));
    ASSERT_EQ(rig.evaluator.LossDetector().State(), DETECTION_STATE::DETECTING);
    const uint32_t levelAtFirstDecrease = 15360;
    // Steps at 600 to 59400 make 99 decreases, 100 with the one at 0. Twelve are carried out,
    // which leaves the 88 held ones counted below.
    DecreaseOnALossyLink(rig, 600, 60000);
    // Twelve snapshots, then the decreases are held.
    EXPECT_EQ(log.Containing("only adjust 12 times to avoid too low bandwidth").size(), 88U);
    const auto& rollback = rig.Step(60000, BANDWIDTH_DOWN | LOSS_TRIGGER, MakeReport(100000, 0.2F, 0.2F));
    EXPECT_EQ(rollback.state, BANDWIDTH_ROLLBACK);
    EXPECT_EQ(rollback.bandwidth, 300000U);
    // The rollback has to undo the moves of the congestion level as well as those of the
    // bandwidth.
    EXPECT_EQ(rig.evaluator.Congestion().CongestLevel(), levelAtFirstDecrease);
    // The log gives bits per second and the evaluator bytes: 300000 x 8 = 2400000.
    EXPECT_EQ(log.Containing("lossy link, Adjust has no effect on the loss rate, roll back BW to 2400000").size(), 1U);
    EXPECT_EQ(rig.evaluator.LossDetector().State(), DETECTION_STATE::LOSSY_LINK);

    // On the lossy link no decrease is made.
    EXPECT_EQ(rig.Step(60600, BANDWIDTH_DOWN | LOSS_TRIGGER, MakeReport(100000, 0.2F, 0.2F)).state, BANDWIDTH_HOLD);
    EXPECT_EQ(rig.evaluator.Bandwidth(), 300000U);
    // Rising delay ends the verdict.
    rig.Step(61800, BANDWIDTH_RTT_INC, MakeReport(300000, 0.2F, 0.2F));
    EXPECT_EQ(rig.evaluator.LossDetector().State(), DETECTION_STATE::IDLE);
}

TEST(BandwidthMoves, ALossyLinkWithoutSnapshotsKeepsTheBandwidth)
{
    EvaluatorRig rig;
    rig.SetBandwidth(300000);
    // With no snapshot allowed even the first decrease is held, yet detection still starts and
    // reaches its verdict at 60000 ms. The rollback state is then sent with nothing to restore.
    rig.SetWord(OPTION_MAX_SNAPSHOTS, 0);
    rig.Step(0, BANDWIDTH_DOWN | LOSS_TRIGGER, MakeReport(250000, 0.2F, 0.2F));
    EXPECT_EQ(rig.sink.Last().state, BANDWIDTH_HOLD);
    const uint32_t level = rig.evaluator.Congestion().CongestLevel();
    const auto& rollback = rig.Step(60000, BANDWIDTH_DOWN | LOSS_TRIGGER, MakeReport(250000, 0.2F, 0.2F));
    EXPECT_EQ(rollback.state, BANDWIDTH_ROLLBACK);
    EXPECT_EQ(rollback.bandwidth, 300000U);
    EXPECT_EQ(rig.evaluator.Congestion().CongestLevel(), level);
    // Increases go on once the loss has gone.
    rig.evaluator.UpdateInputRate(400000);
    EXPECT_GT(rig.Step(60600, BANDWIDTH_UP, MakeReport(300000, 0.0F, 0.0F)).bandwidth, 300000U);
}

TEST(BandwidthMoves, LossThatFallsEndsTheDetectionWithoutRollback)
{
    auto& log = testing::CapturedLog::Install();
    EvaluatorRig rig;
    rig.SetBandwidth(300000);
    rig.Step(0, BANDWIDTH_DOWN | LOSS_TRIGGER, MakeReport(250000, 0.2F, 0.2F));
    const uint32_t lowered = rig.evaluator.Bandwidth();
    // The loss is low from this report on, but the detector waits until 15000 ms after the
    // decrease, so one millisecond earlier it is still detecting.
    rig.Step(14999, BANDWIDTH_HOLD, MakeReport(250000, 0.01F, 0.01F));
    EXPECT_EQ(rig.evaluator.LossDetector().State(), DETECTION_STATE::DETECTING);
    const auto& hold = rig.Step(15000, BANDWIDTH_HOLD, MakeReport(250000, 0.01F, 0.01F));
    EXPECT_EQ(hold.state, BANDWIDTH_HOLD);
    // Falling loss shows that the decrease helped, so the lowered 237500 (250000 x 0.95) stays and
    // 300000 is not restored.
    EXPECT_EQ(hold.bandwidth, lowered);
    EXPECT_EQ(rig.evaluator.LossDetector().State(), DETECTION_STATE::IDLE);
    EXPECT_EQ(log.Containing("loss rate has been down after down grade bandwidth").size(), 1U);
}

}  // namespace
}  // namespace DALKVURO::trel
