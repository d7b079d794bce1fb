/*
 * Checks how an evaluator takes options, configuration, pacing requests and registrations, and
 * what each leaves behind when it is refused. Options arrive as an id, a pointer and a size; the
 * results seen here are 0 for accepted, -1 for a bad id, pointer or size, and -2 for a value out
 * of range. Where the effect of a setting matters, a rig sends one scripted report through the
 * evaluator and the test reads the resulting bandwidth or congestion level.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "trel/bandwidth/bandwidth_evaluator.h"
#include "trel/bandwidth/evaluator_fixture.h"
#include "trel/bandwidth/metrics/captured_log.h"

namespace DALKVURO::trel {
namespace {

using fixture::EvaluatorRig;

TEST(EvaluatorOptions, FactorsMustLieStrictlyBetweenZeroAndOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        uint32_t id;
        float value;
        int32_t result;
    };
    // NaN needs rows of its own because every ordered comparison with it is false: a check written
    // as value <= 0 or value >= 1 would let it through. Ids 0 and 9 have no range, so even NaN is
    // accepted for id 0.
    const Row rows[] = {
        {1, 0.0F, -2}, {1, 1.0F, -2}, {1, 0.5F, 0},  {2, -0.1F, -2}, {3, 0.99F, 0}, {4, 1.5F, -2},
        {5, 0.5F, 0},  {0, -1.0F, 0}, {9, -3.0F, 0},  // copied unchanged
        {1, nan, -2},  {2, nan, -2},  {3, nan, -2},  {4, nan, -2},   {5, nan, -2},  {0, nan, 0},
    };
    for (const Row& row : rows) {
        // A fresh evaluator for each row keeps an accepted factor from influencing the next
        // result.
        CBandwidthEvaluator evaluator(true, 0);
        EXPECT_EQ(evaluator.SetOption(row.id, &row.value, sizeof(row.value)), row.result)
            << "id " << row.id << " value " << row.value;
    }
}

TEST(EvaluatorOptions, BadIdsPointersAndSizesAreRefused)
{
    CBandwidthEvaluator evaluator(true, 0);
    const uint32_t word = 7;
    const uint64_t wide = 7;
    EXPECT_EQ(evaluator.SetOption(10, &word, 4), -1);
    EXPECT_EQ(evaluator.SetOption(4, &wide, 8), -1);
    EXPECT_EQ(evaluator.SetOption(6, nullptr, 4), -1);
    for (uint32_t id : {6U, 7U, 8U}) {
        EXPECT_EQ(evaluator.SetOption(id, &word, 4), 0) << id;
    }
}

TEST(EvaluatorOptions, RefusedValuesChangeNothing)
{
    EvaluatorRig rig;
    rig.SetBandwidth(200000);
    rig.SetFloat(4, 2.0F);  // refused: the default 0.95 stays
    rig.Step(0, BANDWIDTH_DOWN, fixture::MakeReport(150000));
    // 150000 * 0.95 = 142500, so the refused 2.0 had no effect on the decrease.
    EXPECT_EQ(rig.evaluator.Bandwidth(), 142500U);
}

TEST(EvaluatorOptions, LowerBoundFactorLimitsTheSnapshotsToTheStepsBetweenTheBounds)
{
    struct Row {
        float factor;
        uint32_t limit;
    };
    // A factor nearer to 1 makes smaller steps, so more of them fit between the same bounds.
    for (const Row& row : {Row{0.5F, 4}, Row{0.75F, 11}, Row{0.9F, 32}}) {
        CBandwidthEvaluator evaluator(true, 0);
        ASSERT_EQ(evaluator.SetOption(5, &row.factor, 4), 0);
        EXPECT_EQ(evaluator.LossDetector().MaxSnapshots(), row.limit) << row.factor;
    }
    CBandwidthEvaluator equalBounds(true, 0);
    // Equal bounds leave no step between them. The limit must then stay at 12 and not drop to 0,
    // which would leave no room for a snapshot.
    const uint32_t config[3] = {0, 100000, 100000};
    equalBounds.SetConfig(config);
    const float factor = 0.5F;
    equalBounds.SetOption(5, &factor, 4);
    EXPECT_EQ(equalBounds.LossDetector().MaxSnapshots(), 12U);  // a quotient of 0 keeps the limit
}

TEST(EvaluatorConfig, ZerosKeepTheBoundsButTheCongestionControlStartsAgain)
{
    EvaluatorRig rig;
    rig.SetFloat(2, 0.5F);                                     // floor 0.5
    rig.SetFloat(3, 0.6F);                                     // cap 0.6
    rig.Step(0, BANDWIDTH_DOWN, fixture::MakeReport(100000));  // moves the level
    // Without a level that has moved away from 15360, the check after SetConfig would pass even if
    // nothing had been reset.
    ASSERT_NE(rig.evaluator.Congestion().CongestLevel(), 15360U);
    const uint32_t zeros[3] = {0, 0, 0};
    rig.evaluator.SetConfig(zeros);
    EXPECT_EQ(rig.evaluator.Congestion().CongestLevel(), 15360U);
    // The bandwidth survives the reset: 100000 * 0.95 = 95000 from the step above.
    EXPECT_EQ(rig.evaluator.Bandwidth(), 95000U);
    EXPECT_FLOAT_EQ(rig.evaluator.Congestion().GetAdjustmentRatio(15360, 0.0F), 0.01F);  // floor back to UDP's
}

TEST(EvaluatorConfig, ABandwidthAboveTheMaximumIsKeptAndRefusesPacing)
{
    auto& log = testing::CapturedLog::Install();
    CBandwidthEvaluator evaluator(true, 0);
    // The bandwidth is stored as given and not cut to the maximum, which puts the evaluator in the
    // state where pacing is refused.
    const uint32_t config[3] = {500000, 0, 0};
    evaluator.SetConfig(config);
    EXPECT_EQ(evaluator.Bandwidth(), 500000U);
    evaluator.SetPacing(true);
    EXPECT_FALSE(evaluator.ProbeTrigger().NeedPacing());
    const auto texts = log.Texts();
    // Exactly two lines: the request, then the refusal. Creating and configuring the evaluator
    // must write nothing, as the log was installed before both.
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_NE(texts[0].find("CBandwidthEvaluator::SetPacing, bNeedPacing = 1 this="), std::string::npos);
    EXPECT_NE(texts[1].find("CBandwidthEvaluator::SetPacing false, reach max bandwidth"), std::string::npos);
}

TEST(EvaluatorMonitors, AttachingAndRegisteringRefuseNullAndDuplicates)
{
    auto& log = testing::CapturedLog::Install();
    CBandwidthEvaluator evaluator(true, 0);
    fixture::ScriptedMonitor monitor;
    fixture::RecordingSink sink;
    EXPECT_FALSE(evaluator.AttachMonitor(nullptr));
    EXPECT_FALSE(evaluator.DetachMonitor(nullptr));
    EXPECT_FALSE(evaluator.DetachMonitor(&monitor));
    EXPECT_TRUE(evaluator.AttachMonitor(&monitor));
    EXPECT_FALSE(evaluator.AttachMonitor(&monitor));
    // Of the calls so far, the duplicate alone writes this line; the null and the unknown monitor
    // are refused without it.
    EXPECT_EQ(log.Containing("] already be registered in the list").size(), 1U);
    // Attaching makes the evaluator a sink of the monitor, and the refused second attach must not
    // add it twice.
    EXPECT_EQ(monitor.SinkCount(), 1U);
    EXPECT_TRUE(evaluator.DetachMonitor(&monitor));
    EXPECT_EQ(monitor.SinkCount(), 0U);

    EXPECT_FALSE(evaluator.RegisterSink(nullptr));
    EXPECT_TRUE(evaluator.RegisterSink(&sink));
    EXPECT_FALSE(evaluator.RegisterSink(&sink));
    EXPECT_TRUE(evaluator.UnregisterSink(&sink));
    EXPECT_FALSE(evaluator.UnregisterSink(&sink));
    EXPECT_FALSE(evaluator.UnregisterSink(nullptr));
}

}  // namespace
}  // namespace DALKVURO::trel
