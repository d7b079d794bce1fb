/*
 * Drives CPaddingProbeTrigger through its probing cycle with ticks passed in as plain numbers, so
 * no test has to wait. Probing begins in one of two ways: AdjustPacingWhenUp starts it when pacing
 * is needed, or FilterDecision starts it by holding back an increase after OnDecrease. It ends at
 * the bandwidth maximum, on congestion, when a held increase is finally let through, or when a
 * mild decrease is held. The tests read the outcome from IsProbing, the returned state and the
 * captured log.
 */
#include "trel/bandwidth/padding_probe_trigger.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "trel/bandwidth/metrics/captured_log.h"
#include "vuro/trel/bandwidth_state.hpp"

namespace DALKVURO::trel {
namespace {

constexpr uint32_t BANDWIDTH = 100000;
constexpr uint32_t REACHED_MAX = BANDWIDTH_UP | BANDWIDTH_REACH_MAX;

// Returns a trigger that is already probing. The first probe does not wait for the 10000 ms
// interval, so even a tick of 0 or 5 works.
CPaddingProbeTrigger Probing(uint32_t now)
{
    CPaddingProbeTrigger trigger(BANDWIDTH);
    trigger.SetNeedPacing(true);
    trigger.AdjustPacingWhenUp(now, BANDWIDTH_UP, true, BANDWIDTH);
    return trigger;
}

TEST(PaddingProbeTrigger, FirstIncreaseWithPacingStartsAProbeAfterATimeout)
{
    auto& log = testing::CapturedLog::Install();
    CPaddingProbeTrigger trigger = Probing(5);
    EXPECT_TRUE(trigger.IsProbing());
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_NE(log.lines[0].second.find(
                  "CPaddingProbeTrigger::AdjustPacingWhenUp,start probing after a timeout, probe interval = 10000"),
              std::string::npos);

    // Each of these two triggers lacks one condition, the need for pacing or the permission in the
    // third argument, and either lack alone prevents the probe.
    CPaddingProbeTrigger withoutPacing(BANDWIDTH);
    withoutPacing.AdjustPacingWhenUp(5, BANDWIDTH_UP, true, BANDWIDTH);
    CPaddingProbeTrigger notAllowed(BANDWIDTH);
    notAllowed.SetNeedPacing(true);
    notAllowed.AdjustPacingWhenUp(5, BANDWIDTH_UP, false, BANDWIDTH);
    EXPECT_FALSE(withoutPacing.IsProbing());
    EXPECT_FALSE(notAllowed.IsProbing());
}

TEST(PaddingProbeTrigger, AfterADecreaseNoProbeStartsByTimeout)
{
    CPaddingProbeTrigger trigger(BANDWIDTH);
    trigger.SetNeedPacing(true);
    trigger.OnDecrease();
    // The tick is far past the 10000 ms interval, so only the earlier decrease can be what keeps
    // the probe from starting.
    trigger.AdjustPacingWhenUp(1000000, BANDWIDTH_UP, true, BANDWIDTH);
    EXPECT_FALSE(trigger.IsProbing());
}

TEST(PaddingProbeTrigger, StopAtTheMaximumThenRestartOnceTheBandwidthStoodStill)
{
    auto& log = testing::CapturedLog::Install();
    CPaddingProbeTrigger trigger = Probing(0);
    trigger.AdjustPacingWhenUp(100, REACHED_MAX, true, BANDWIDTH);  // pacing on: keeps probing
    EXPECT_TRUE(trigger.IsProbing());
    trigger.SetNeedPacing(false);
    // With pacing off the same state now ends the probe. The next interval stays 10000, so
    // stopping at the maximum does not double the wait as congestion does.
    trigger.AdjustPacingWhenUp(200, REACHED_MAX, true, 120000);
    EXPECT_FALSE(trigger.IsProbing());
    EXPECT_EQ(
        log.Containing("AdjustPacingWhenUp,stop probing because of reach_max, next probing interval = 10000").size(),
        1U);
    trigger.SetNeedPacing(true);
    trigger.OnDecrease();  // a restart for new demand does not need the timeout branch
    // Tick 200 is when the probe stopped and also when the bandwidth changed to 120000. 11999 ms
    // later is too early and 12000 ms is enough, so the limit itself counts as reached.
    trigger.AdjustPacingWhenUp(200 + 11999, BANDWIDTH_UP, true, 120000);
    EXPECT_FALSE(trigger.IsProbing());
    trigger.AdjustPacingWhenUp(200 + 12000, BANDWIDTH_UP, true, 120000);
    EXPECT_TRUE(trigger.IsProbing());
    EXPECT_EQ(log.Containing("AdjustPacingWhenUp,start probing because of new required bw").size(), 1U);
}

TEST(PaddingProbeTrigger, EveryStopDoublesTheWaitUpToTwoMinutes)
{
    auto& log = testing::CapturedLog::Install();
    CPaddingProbeTrigger trigger(BANDWIDTH);
    trigger.ResetPacingParams(0);  // not probing: nothing, not even a line
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(trigger.FilterDecision(0, BANDWIDTH_UP, 0.0F), BANDWIDTH_UP);  // no decrease yet: nothing held
    trigger.OnDecrease();
    for (int stop = 0; stop < 5; ++stop) {
        EXPECT_EQ(trigger.FilterDecision(0, BANDWIDTH_UP, 0.0F), BANDWIDTH_HOLD);  // a held probe cycle
        // Congestion outside a probe would log no stop, and the count of five below would be off.
        ASSERT_TRUE(trigger.IsProbing());
        trigger.OnCongestion(0);
        EXPECT_FALSE(trigger.IsProbing());
    }
    const auto stops =
        log.Containing("CPaddingProbeTrigger::ResetPacingParams,stop probing and next probing interval = ");
    ASSERT_EQ(stops.size(), 5U);
    // The wait starts at 10000 and doubles to 20000, 40000 and 80000; 160000 is then cut to
    // 120000. The "= " in front keeps 20000 from matching inside 120000.
    const char* intervals[] = {"= 20000 this=", "= 40000 this=", "= 80000 this=", "= 120000 this=", "= 120000 this="};
    for (std::size_t i = 0; i < stops.size(); ++i) {
        EXPECT_NE(stops[i].find(intervals[i]), std::string::npos) << stops[i];
    }
}

TEST(PaddingProbeTrigger, ProbingSpacesLargeStepsAboveALowLevel)
{
    struct Row {
        bool isUdp;
        uint32_t level;
        float g;
        // Milliseconds that must pass between two allowed adjustments; 0 means that a second one
        // at the same tick is allowed.
        uint32_t interval;
    };
    // Spacing needs a level above 30720 and a large enough g: 0.01 is free and 0.02 costs 500. At
    // 0.15 UDP waits 700, others 500.
    const Row rows[] = {{true, 30720, 0.15F, 0},   {true, 30721, 0.01F, 0},    {true, 30721, 0.02F, 500},
                        {true, 40000, 0.15F, 700}, {false, 40000, 0.15F, 500}, {false, 40000, 0.005F, 0}};
    for (const Row& row : rows) {
        CPaddingProbeTrigger trigger = Probing(0);
        EXPECT_TRUE(trigger.IsTimeToAdjust(1000, row.isUdp, row.g, row.level));  // never allowed before
        if (row.interval > 0) {
            // A refusal must not restart the wait, or the next call, 1 ms later and measured from
            // tick 1000, would be refused too.
            EXPECT_FALSE(trigger.IsTimeToAdjust(1000 + row.interval - 1, row.isUdp, row.g, row.level));
        }
        EXPECT_TRUE(trigger.IsTimeToAdjust(1000 + row.interval, row.isUdp, row.g, row.level)) << row.level;
    }
    // Outside a probe there is no spacing: the values that cost 700 ms above pass twice within 1
    // ms.
    CPaddingProbeTrigger idle(BANDWIDTH);
    EXPECT_TRUE(idle.IsTimeToAdjust(0, true, 0.15F, 40000));
    EXPECT_TRUE(idle.IsTimeToAdjust(1, true, 0.15F, 40000));
}

TEST(PaddingProbeTrigger, AfterADecreaseThirtyTwoIncreasesAreHeldBeforeOneGoesThrough)
{
    CPaddingProbeTrigger trigger(BANDWIDTH);
    trigger.OnDecrease();
    // The second round runs without another OnDecrease, which shows that letting the 33rd increase
    // through resets the count but keeps the holding in force.
    for (int round = 0; round < 2; ++round) {
        for (int held = 0; held < 32; ++held) {
            EXPECT_EQ(trigger.FilterDecision(0, BANDWIDTH_UP, 0.0F), BANDWIDTH_HOLD);
            EXPECT_TRUE(trigger.IsProbing());
        }
        EXPECT_EQ(trigger.FilterDecision(0, BANDWIDTH_UP, 0.0F), BANDWIDTH_UP);
        EXPECT_FALSE(trigger.IsProbing());
    }
}

TEST(PaddingProbeTrigger, AMildDecreaseSoonAfterAProbeMetCongestionIsHeld)
{
    struct Row {
        uint32_t state;
        float loss;
        uint32_t expected;
    };
    // Holding returns plain BANDWIDTH_HOLD, without the trigger flag. A loss of 0.05 is mild and
    // 0.2 is not, while a block passes even with no loss.
    const Row rows[] = {{BANDWIDTH_DOWN, 0.05F, BANDWIDTH_HOLD},
                        {BANDWIDTH_DOWN | LOSS_TRIGGER, 0.05F, BANDWIDTH_HOLD},
                        {BANDWIDTH_DOWN, 0.2F, BANDWIDTH_DOWN},
                        {BANDWIDTH_BLOCK, 0.0F, BANDWIDTH_BLOCK}};
    for (const Row& row : rows) {
        CPaddingProbeTrigger trigger(BANDWIDTH);
        trigger.OnDecrease();
        trigger.FilterDecision(0, BANDWIDTH_UP, 0.0F);  // a held probe cycle
        ASSERT_TRUE(trigger.IsProbing());
        EXPECT_EQ(trigger.FilterDecision(0, row.state, row.loss), row.expected) << row.state;
        // Holding the decrease ends the probe inside FilterDecision; a state that passes through
        // leaves it running, for OnCongestion to stop.
        EXPECT_EQ(trigger.IsProbing(), row.expected != BANDWIDTH_HOLD);
    }
}

TEST(PaddingProbeTrigger, TheGraceWindowLastsThirtyTwoDecisions)
{
    CPaddingProbeTrigger trigger(BANDWIDTH);
    trigger.OnDecrease();
    trigger.FilterDecision(0, BANDWIDTH_UP, 0.0F);
    EXPECT_EQ(trigger.FilterDecision(0, BANDWIDTH_RTT_INC, 0.0F), BANDWIDTH_RTT_INC);  // decision 1 opens the window
    trigger.OnCongestion(0);                                                           // as the cycle does
    // The window is counted in calls, not time: the tick stays 0, and these thirty HOLD decisions
    // use it up as well.
    for (int decision = 2; decision <= 31; ++decision) {
        trigger.FilterDecision(0, BANDWIDTH_HOLD, 0.0F);
    }
    EXPECT_EQ(trigger.FilterDecision(0, BANDWIDTH_DOWN, 0.0F), BANDWIDTH_HOLD);  // decision 32: still in it
    EXPECT_EQ(trigger.FilterDecision(0, BANDWIDTH_DOWN, 0.0F), BANDWIDTH_DOWN);  // decision 33: closed
}

}  // namespace
}  // namespace DALKVURO::trel
