/*
 * Follows monitor reports through a whole evaluator cycle: when an adjustment is due, how the
 * reports are merged, which state wins, and what reaches the sinks, the log and the statistics.
 * Scripted monitors report with explicit times, so intervals and timeouts are tested to the
 * millisecond without waiting. Tests of merging use several monitors on one evaluator, and the
 * others use a rig whose Step makes one report and returns the adjustment. Probing, log loudness
 * and the statistics windows build up inside the evaluator, so the steps of a test must run in
 * time order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "trel/bandwidth/decision_priority.h"
#include "trel/bandwidth/evaluator_fixture.h"
#include "trel/bandwidth/metrics/captured_log.h"

namespace DALKVURO::trel {
namespace {

using fixture::EvaluatorRig;
using fixture::MakeReport;
using fixture::RecordingSink;
using fixture::ScriptedMonitor;

TEST(EvaluatorCycle, CongestionOutweighsEveryOtherSignal)
{
    // Each row pairs merged signals with the decision they lead to. A block beats a decrease,
    // rising loss beats rising delay, and rising delay beats an increase. The loss trigger
    // survives only next to a block or decrease, and the delay trigger is dropped; a trigger on
    // its own asks for nothing and becomes a hold.
    const std::pair<uint32_t, uint32_t> rows[] = {
        {BANDWIDTH_BLOCK | BANDWIDTH_DOWN | LOSS_TRIGGER | BANDWIDTH_UP, BANDWIDTH_BLOCK | LOSS_TRIGGER},
        {BANDWIDTH_DOWN | LOSS_TRIGGER | BANDWIDTH_RTT_INC, BANDWIDTH_DOWN | LOSS_TRIGGER},
        {BANDWIDTH_BLOCK | BANDWIDTH_DOWN | DELAY_TRIGGER, BANDWIDTH_BLOCK},
        {BANDWIDTH_UP | DELAY_TRIGGER | BANDWIDTH_DOWN, BANDWIDTH_DOWN},
        {BANDWIDTH_LOSS_RATE_INC | BANDWIDTH_RTT_INC | BANDWIDTH_UP, BANDWIDTH_LOSS_RATE_INC},
        {BANDWIDTH_UP | BANDWIDTH_RTT_INC, BANDWIDTH_RTT_INC},
        {BANDWIDTH_UP | BANDWIDTH_REACH_MAX, BANDWIDTH_UP},
        {LOSS_TRIGGER, BANDWIDTH_HOLD},
        {DELAY_TRIGGER | BANDWIDTH_REALLOC, BANDWIDTH_HOLD},
    };
    for (const auto& [merged, decision] : rows) {
        EXPECT_EQ(FinalizeCompositiveState(merged), decision) << std::hex << merged;
    }
}

TEST(EvaluatorCycle, UpRunCountsIncreasesUntilCongestionOrRisingDelay)
{
    uint32_t run = 0;
    // The rows share one counter, so each expected count depends on the rows before it. Holding
    // and rising loss leave the run as it is, while rising delay, a block or a decrease put it
    // back to 0.
    const std::pair<uint32_t, uint32_t> steps[] = {
        {BANDWIDTH_UP, 1},      {BANDWIDTH_UP | BANDWIDTH_REACH_MAX, 2},
        {BANDWIDTH_HOLD, 2},    {BANDWIDTH_LOSS_RATE_INC, 2},
        {BANDWIDTH_RTT_INC, 0}, {BANDWIDTH_UP, 1},
        {BANDWIDTH_BLOCK, 0},   {BANDWIDTH_UP, 1},
        {BANDWIDTH_DOWN, 0},
    };
    for (const auto& [state, expected] : steps) {
        UpdateUpRunCount(run, state);
        EXPECT_EQ(run, expected) << std::hex << state;
    }
}

// Two scripted monitors on one evaluator.
struct TwoMonitors {
    TwoMonitors()
    {
        evaluator.AttachMonitor(&a);
        evaluator.AttachMonitor(&b);
        evaluator.RegisterSink(&sink);
    }
    // The body runs while all the members still exist. The monitors are then destroyed before the
    // evaluator, which is declared first, so it must have let go of their addresses by this point.
    ~TwoMonitors()
    {
        evaluator.DetachMonitor(&a);
        evaluator.DetachMonitor(&b);
    }
    CBandwidthEvaluator evaluator{true, 0};
    ScriptedMonitor a;
    ScriptedMonitor b;
    RecordingSink sink;
};

TEST(EvaluatorCycle, WaitsForEveryMonitorOrTheAdjustmentInterval)
{
    TwoMonitors rig;
    rig.a.Report(1000, BANDWIDTH_HOLD, MakeReport(100000));
    rig.a.Report(1100, BANDWIDTH_HOLD, MakeReport(120000));  // replaces the first, counts once
    EXPECT_TRUE(rig.sink.adjustments.empty());
    rig.b.Report(1200, BANDWIDTH_HOLD, MakeReport(30000));
    ASSERT_EQ(rig.sink.adjustments.size(), 1U);
    // The sum is 120000 + 30000: the report at 1100 takes the place of the 100000 sent at 1000 and
    // is not added to it.
    EXPECT_EQ(rig.sink.Last().metrics.receiveRate, 150000U);

    // `b` stays silent from here, so only the time since the adjustment at 1200 can bring the next
    // one. At 1799 that is 599 ms, one too few.
    rig.a.Report(1799, BANDWIDTH_HOLD, MakeReport(100000));
    EXPECT_EQ(rig.sink.adjustments.size(), 1U);
    rig.a.Report(1800, BANDWIDTH_HOLD, MakeReport(100000));  // 600 ms after the last adjustment
    EXPECT_EQ(rig.sink.adjustments.size(), 2U);
}

TEST(EvaluatorCycle, ASilentMonitorCountsForEightSeconds)
{
    TwoMonitors rig;
    rig.evaluator.SetMaxUdpAdjustInterval(1);  // every report of `a` adjusts
    rig.a.Report(0, BANDWIDTH_HOLD, MakeReport(100000));
    rig.b.Report(0, BANDWIDTH_HOLD, MakeReport(30000));
    // The last report of `b` is 7999 ms old and still adds its 30000. One millisecond later it is
    // left out and only the 100000 of `a` remains.
    rig.a.Report(7999, BANDWIDTH_HOLD, MakeReport(100000));
    EXPECT_EQ(rig.sink.Last().metrics.receiveRate, 130000U);
    // Installed this late so that the count below covers the step at 8000 alone.
    auto& log = testing::CapturedLog::Install();
    rig.a.Report(8000, BANDWIDTH_HOLD, MakeReport(100000));
    EXPECT_EQ(rig.sink.Last().metrics.receiveRate, 100000U);
    EXPECT_EQ(log.Containing("CBandwidthEvaluator::GetCompositiveMetrics, skip outdated monitor = ").size(), 1U);
}

TEST(EvaluatorCycle, DetachingAFreshMonitorTakesItOutOfTheCount)
{
    CBandwidthEvaluator evaluator(true, 0);
    ScriptedMonitor a;
    ScriptedMonitor b;
    ScriptedMonitor c;
    RecordingSink sink;
    evaluator.RegisterSink(&sink);
    for (ScriptedMonitor* monitor : {&a, &b, &c}) {
        evaluator.AttachMonitor(monitor);
    }
    a.Report(0, BANDWIDTH_HOLD, MakeReport(1000));
    // If the report of `a` were still counted after this, the report of `b` would make two for the
    // two monitors left, and the evaluator would adjust without having heard from `c`.
    evaluator.DetachMonitor(&a);
    b.Report(1, BANDWIDTH_HOLD, MakeReport(1000));
    EXPECT_TRUE(sink.adjustments.empty());
    c.Report(2, BANDWIDTH_HOLD, MakeReport(1000));
    EXPECT_EQ(sink.adjustments.size(), 1U);
    // The evaluator is declared before the monitors and so outlives them; they have to be detached
    // before they go out of scope.
    evaluator.DetachMonitor(&b);
    evaluator.DetachMonitor(&c);
}

TEST(EvaluatorCycle, MergesRatesBySumAndDelaysAndLossByTheLargest)
{
    TwoMonitors rig;
    rig.evaluator.UpdateInputRate(111);
    rig.evaluator.UpdateOutputRate(222);
    // The highest loss and the highest smoothed loss are placed in different reports, and so are
    // the highest rtt and qdelay. Taking all the fields from a single report would therefore fail.
    NetworkMonitorReport first = MakeReport(100000, 0.02F, 0.01F);
    first.rtt = 80;
    NetworkMonitorReport second = MakeReport(30000, 0.01F, 0.03F);
    second.qdelay = 40;
    rig.a.Report(0, BANDWIDTH_HOLD, first);
    rig.b.Report(0, BANDWIDTH_HOLD, second);
    const CompositiveMetrics& m = rig.sink.Last().metrics;
    EXPECT_EQ(m.inputRate, 111U);
    EXPECT_EQ(m.outputRate, 222U);
    EXPECT_EQ(m.receiveRate, 130000U);
    EXPECT_EQ(m.sendRate, 130000U);
    EXPECT_EQ(m.qdelay, 40U);
    EXPECT_EQ(m.rtt, 80U);
    EXPECT_FLOAT_EQ(m.lossRate, 0.02F);
    EXPECT_EQ(m.pktRate, 0U);
    EXPECT_FLOAT_EQ(m.smoothedLossRate, 0.03F);
}

TEST(EvaluatorCycle, LossOnALightMonitorDoesNotLowerTheWholeBandwidth)
{
    auto& log = testing::CapturedLog::Install();
    TwoMonitors rig;
    rig.evaluator.UpdateInputRate(1000000);
    // The last argument weighs the smoothed loss: 0.02 x 900 / 1000 + 0.3 x 100 / 1000 = 0.048,
    // the figure in the log line. Weighing by the receive rates would give about 0.045.
    rig.a.Report(0, BANDWIDTH_UP, MakeReport(100000, 0.0F, 0.02F, 900));
    rig.b.Report(0, BANDWIDTH_DOWN | LOSS_TRIGGER, MakeReport(10000, 0.3F, 0.3F, 100));
    EXPECT_EQ(rig.sink.Last().state, BANDWIDTH_UP);
    EXPECT_GT(rig.sink.Last().bandwidth, CBandwidthEvaluator::DEFAULT_BANDWIDTH);
    EXPECT_EQ(log.Containing("CBandwidthEvaluator::OnNetworkAdjustment balance loss rate is not enough, skip all , "
                             "weightedLossRate = 0.048, maxTrafficSufferLoss = 0 this=")
                  .size(),
              1U);

    // When the busiest monitor suffers the loss, the decrease stands.
    rig.a.Report(600, BANDWIDTH_UP, MakeReport(100000, 0.0F, 0.02F, 100));
    rig.b.Report(600, BANDWIDTH_DOWN | LOSS_TRIGGER, MakeReport(10000, 0.3F, 0.3F, 900));
    EXPECT_EQ(rig.sink.Last().state, BANDWIDTH_DOWN);
}

TEST(EvaluatorCycle, TheFirstAndEveryDecreaseLineIsLoudAndRepeatsAreQuiet)
{
    auto& log = testing::CapturedLog::Install();
    EvaluatorRig rig;
    rig.evaluator.UpdateInputRate(1000000);
    // Searches from the newest line back, since other lines may follow the adjustment line. It
    // returns -1, which is no expected level here, if there is none.
    const auto levelOfLast = [&] {
        for (auto it = log.lines.rbegin(); it != log.lines.rend(); ++it) {
            if (it->second.find("CBandwidthEvaluator::Adjustment, state = ") != std::string::npos) {
                return it->first;
            }
        }
        return -1;
    };
    rig.Step(0, BANDWIDTH_HOLD, MakeReport(100000));
    EXPECT_EQ(levelOfLast(), 2);
    rig.Step(600, BANDWIDTH_HOLD, MakeReport(100000));
    EXPECT_EQ(levelOfLast(), 0);
    rig.Step(1200, BANDWIDTH_UP, MakeReport(1000000));
    EXPECT_EQ(levelOfLast(), 2);
    rig.SetBandwidth(2000000);  // above what may come: the increase is capped
    rig.Step(1800, BANDWIDTH_UP, MakeReport(1000000));
    // The added REACH_MAX flag does not make this a new state for the log: it follows an increase,
    // so it counts as a repeat and stays quiet.
    ASSERT_EQ(rig.sink.Last().state, BANDWIDTH_UP | BANDWIDTH_REACH_MAX);
    EXPECT_EQ(levelOfLast(), 0);
    rig.Step(2400, BANDWIDTH_DOWN, MakeReport(100000));
    EXPECT_EQ(levelOfLast(), 2);
    rig.Step(3000, BANDWIDTH_DOWN, MakeReport(100000));
    EXPECT_EQ(levelOfLast(), 2);
    // The log shows bits per second where the evaluator takes bytes: 184320 x 8 = 1474560 and
    // 1000000 x 8 = 8000000.
    EXPECT_NE(log.Containing("CBandwidthEvaluator::Adjustment, state = BANDWIDTH_HOLD, bandwidth = 1474560, "
                             "inputRate = 8000000, outputRate = 0, receiveRate = 800000, qdelay = 10, rtt = 50, "
                             "lossRatio = 0 this=")
                  .size(),
              0U);
    rig.Step(60000 + 3000, BANDWIDTH_HOLD, MakeReport(100000));  // the log interval has passed
    EXPECT_EQ(levelOfLast(), 2);
}

TEST(EvaluatorCycle, OnTcpAnyLossIsRisingDelay)
{
    EvaluatorRig rig(false);
    // The monitor itself reports a hold here. The loss of 0.01 alone turns it into rising delay,
    // and without loss the hold passes through.
    EXPECT_EQ(rig.Step(0, BANDWIDTH_HOLD, MakeReport(100000, 0.01F)).state, BANDWIDTH_RTT_INC);
    EXPECT_EQ(rig.Step(600, BANDWIDTH_HOLD, MakeReport(100000, 0.0F)).state, BANDWIDTH_HOLD);
}

TEST(EvaluatorCycle, AfterADecreaseIncreasesAreHeldAsProbesThirtyTwoTimes)
{
    EvaluatorRig rig;
    // An input rate this high keeps the cap on increases out of the way, so only probing can hold
    // the bandwidth back.
    rig.evaluator.UpdateInputRate(1000000);
    rig.Step(0, BANDWIDTH_DOWN, MakeReport(150000));
    const uint32_t lowered = rig.evaluator.Bandwidth();
    uint32_t now = 600;
    for (int held = 0; held < 32; ++held, now += 600) {
        const auto& adjustment = rig.Step(now, BANDWIDTH_UP, MakeReport(150000));
        ASSERT_EQ(adjustment.state, BANDWIDTH_HOLD | BANDWIDTH_PROBING) << held;
        ASSERT_EQ(adjustment.bandwidth, lowered);
    }
    const auto& increase = rig.Step(now, BANDWIDTH_UP, MakeReport(150000));
    EXPECT_EQ(increase.state & BANDWIDTH_UP, static_cast<uint32_t>(BANDWIDTH_UP));
    EXPECT_EQ(increase.state & BANDWIDTH_PROBING, 0U);
    EXPECT_GT(increase.bandwidth, lowered);
    // The count starts again after the increase that was let through, so the next one is held as a
    // probe too.
    EXPECT_EQ(rig.Step(now + 600, BANDWIDTH_UP, MakeReport(150000)).state, BANDWIDTH_HOLD | BANDWIDTH_PROBING);
}

TEST(EvaluatorCycle, DuringAProbeAMildDecreaseStopsTheProbeInstead)
{
    struct Row {
        uint32_t state;
        float loss;
        uint32_t sent;
    };
    // A plain decrease at a loss of 0.05 only ends the probe. At 0.2 it is carried out, and so is
    // a block even at 0.05, which UDP sends on as a plain decrease.
    const Row rows[] = {{BANDWIDTH_DOWN, 0.05F, BANDWIDTH_HOLD},
                        {BANDWIDTH_DOWN, 0.2F, BANDWIDTH_DOWN},
                        {BANDWIDTH_BLOCK, 0.05F, BANDWIDTH_DOWN}};
    for (const Row& row : rows) {
        EvaluatorRig rig;
        rig.Step(0, BANDWIDTH_DOWN, MakeReport(150000));
        // An increase after a decrease is what starts the probe, so both steps are needed before
        // the case under test.
        rig.Step(600, BANDWIDTH_UP, MakeReport(150000));
        ASSERT_TRUE(rig.evaluator.ProbeTrigger().IsProbing());
        const uint32_t before = rig.evaluator.Bandwidth();
        const auto& adjustment = rig.Step(1200, row.state, MakeReport(150000, row.loss));
        EXPECT_EQ(adjustment.state, row.sent) << row.loss;
        // Covers both directions: the bandwidth has to stay the same on a hold and has to change
        // on a decrease.
        EXPECT_EQ(adjustment.bandwidth == before, row.sent == BANDWIDTH_HOLD);
        EXPECT_FALSE(rig.evaluator.ProbeTrigger().IsProbing());
    }
}

TEST(EvaluatorCycle, SinksAreCalledInAscendingAddressOrder)
{
    EvaluatorRig rig;
    // Elements of one array have ascending addresses, which two separate objects would not
    // promise.
    auto sinks = std::make_unique<RecordingSink[]>(2);
    std::vector<const RecordingSink*> order;
    sinks[0].order = &order;
    sinks[1].order = &order;
    // Registered in reverse, so calling the sinks in the order of registration would fail the
    // test.
    rig.evaluator.RegisterSink(&sinks[1]);
    rig.evaluator.RegisterSink(&sinks[0]);
    rig.Step(0, BANDWIDTH_HOLD, MakeReport(1000));
    // The rig's own sink is called as well but has no `order` set, so only these two are recorded.
    ASSERT_EQ(order.size(), 2U);
    EXPECT_EQ(order[0], &sinks[0]);
    EXPECT_EQ(order[1], &sinks[1]);
    EXPECT_EQ(sinks[0].lastEvaluator, &rig.evaluator);
}

TEST(EvaluatorCycle, StatisticsAreCollectedAndSummarisedAtDestruction)
{
    // The two counts sit on either side of the limit: 20 adjustments are too few for a summary,
    // and 21 give its eight lines.
    for (const int adjustments : {20, 21}) {
        auto& log = testing::CapturedLog::Install();
        {
            // The inner block destroys the rig before the log is read, because the summary is
            // written at destruction.
            EvaluatorRig rig;
            rig.evaluator.EnableMetrics();
            for (int i = 0; i < adjustments; ++i) {
                rig.Step(1000 + 600 * static_cast<uint32_t>(i), BANDWIDTH_HOLD, MakeReport(100000));
            }
            NetworkMetricsReport report{};
            // A value that no usage can have, so a later -1 shows that the field was not written.
            report.bandwidthUsage = -1.0F;
            rig.evaluator.GetNetworkMetrics(&report);
            EXPECT_DOUBLE_EQ(report.bandwidthMetrics.mean, 184320.0 * 8);
            EXPECT_DOUBLE_EQ(report.recvRateMetrics.mean, 800000.0);
            EXPECT_EQ(report.bandwidthUsage, -1.0F);  // no capacity: left alone
            // Twice the bandwidth held throughout, which makes the usage exactly one half.
            rig.evaluator.SetCapacity(184320 * 2);
            rig.evaluator.GetNetworkMetrics(&report);
            EXPECT_FLOAT_EQ(report.bandwidthUsage, 0.5F);
        }
        const auto summary = log.Containing("CBandwidthEvaluator::OutputNetworkMetrics, network metrics: ");
        EXPECT_EQ(summary.size(), adjustments == 21 ? 8U : 0U) << adjustments;
    }
}

TEST(EvaluatorCycle, TheStabilitySeriesCoversThreeSecondWindows)
{
    EvaluatorRig rig;
    rig.evaluator.EnableMetrics();
    // Asks the evaluator again on each call, so the count is the current one after every step.
    const auto stabilitySamples = [&] { return rig.evaluator.NetworkMetrics().StabilityStats().Count(); };
    rig.Step(1000, BANDWIDTH_HOLD, MakeReport(1000));  // starts the window
    rig.Step(2000, BANDWIDTH_HOLD, MakeReport(1000));
    rig.Step(3999, BANDWIDTH_HOLD, MakeReport(1000));
    EXPECT_EQ(stabilitySamples(), 3);
    // The sample at 4000 is added first and the series cleared afterwards, so the count falls from
    // 3 to 0 and not to 1. The next window runs from 4000, which is why 6999 still keeps its
    // sample and 7000 clears it.
    rig.Step(4000, BANDWIDTH_HOLD, MakeReport(1000));  // 3000 ms on: cleared after this sample
    EXPECT_EQ(stabilitySamples(), 0);
    rig.Step(6999, BANDWIDTH_HOLD, MakeReport(1000));
    EXPECT_EQ(stabilitySamples(), 1);
    rig.Step(7000, BANDWIDTH_HOLD, MakeReport(1000));
    EXPECT_EQ(stabilitySamples(), 0);
    EXPECT_EQ(rig.evaluator.NetworkMetrics().BandwidthStats().Count(), 6);  // the whole-life series keeps all
}

}  // namespace
}  // namespace DALKVURO::trel
