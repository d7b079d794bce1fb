/*
 * Steps CNetworkWarn through its states and checks which warnings its listeners hear. A monitor
 * report supplies only the clock and an adjustment supplies the bandwidth and evaluates the state,
 * so a report has to come before the adjustment it should time. Low bandwidth first opens a watch,
 * one of the PRE states, and the warning follows once the watch has outlasted its hold time. The
 * fixture's two listeners write to g_told, which Told checks and empties.
 */
#include "trel/bandwidth/sinks/network_warn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trel/bandwidth/metrics/captured_log.h"

namespace DALKVURO::trel {
namespace {

using State = CNetworkWarn::State;

// Every warning any listener heard, in order, with who heard it.
std::vector<std::pair<const INetworkWarnSink*, uint32_t>> g_told;

struct Listener : INetworkWarnSink {
    void OnNetworkWarn(uint32_t warning) override { g_told.emplace_back(this, warning); }
};

class NetworkWarn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is global and outlives each fixture, so entries of an earlier test must go.
        g_told.clear();
        // Added in reverse array order, so that telling by address and telling by order of arrival
        // give different results.
        warn.AddListener(&listeners[1]);
        warn.AddListener(&listeners[0]);
    }
    void Report(uint32_t tick) { warn.OnNetworkMonitorReport(tick, 0, nullptr, nullptr); }
    void Adjust(uint32_t bandwidth, uint32_t flags = 0) { warn.OnAdjustment(flags, bandwidth, nullptr, nullptr); }
    // A monitor report at `tick`, then an adjustment to `bandwidth`.
    void At(uint32_t tick, uint32_t bandwidth, uint32_t flags = 0)
    {
        // The report goes first because the adjustment measures the watch against the latest tick.
        Report(tick);
        Adjust(bandwidth, flags);
    }
    // The warnings told since the last call; each must have reached both listeners, lower address first.
    std::vector<uint32_t> Told()
    {
        std::vector<uint32_t> warnings;
        const INetworkWarnSink* first = &listeners[0] < &listeners[1] ? &listeners[0] : &listeners[1];
        for (std::size_t i = 0; i < g_told.size(); i += 2) {
            EXPECT_EQ(g_told[i].first, first);
            EXPECT_EQ(g_told[i + 1].first, first == &listeners[0] ? &listeners[1] : &listeners[0]);
            EXPECT_EQ(g_told[i].second, g_told[i + 1].second);
            warnings.push_back(g_told[i].second);
        }
        EXPECT_EQ(g_told.size() % 2, 0U);
        g_told.clear();
        return warnings;
    }

    CNetworkWarn warn;
    Listener listeners[2];
};

// One input and what must hold right after it; told lists only the warnings of this step.
struct Step {
    uint32_t tick;
    uint32_t bandwidth;
    uint32_t flags;
    State state;
    std::vector<uint32_t> told;
};

TEST_F(NetworkWarn, WarnsWhenTheBandwidthStaysLowAndWhenItRecovers)
{
    // The rows build on each other in one state machine. A bandwidth equal to the threshold of
    // 31250 already counts as low. On the way down each level needs more than 6000 ms, as from
    // 8000 to 14001; on the way up each adjustment moves one state without waiting, and only the
    // return to ST_INIT is announced.
    const std::vector<Step> steps = {
        {500, 31251, 0, State::ST_INIT, {}},
        {1000, 31250, 0, State::ST_PRE_BAD, {}},
        // 6000 ms is not longer than the yellow time; 6001 is.
        {7000, 20000, 0, State::ST_PRE_BAD, {}},
        {7001, 20000, 0, State::ST_BAD, {WARN_BAD}},
        {8000, 10000, 0, State::ST_PRE_BREAK, {}},
        {14001, 10000, 0, State::ST_BREAK, {WARN_BREAK}},
        // A rise starts the red watch again, without a word.
        {15000, 10000, BANDWIDTH_UP, State::ST_PRE_BREAK, {}},
        {21000, 10000, 0, State::ST_PRE_BREAK, {}},
        {21001, 10000, 0, State::ST_BREAK, {WARN_BREAK}},
        {22000, 20000, 0, State::ST_PRE_BREAK, {}},
        {23000, 20000, 0, State::ST_BAD, {}},
        {24000, 40000, 0, State::ST_PRE_BAD, {}},
        {25000, 40000, 0, State::ST_INIT, {WARN_NORMAL}},
    };
    for (const Step& s : steps) {
        At(s.tick, s.bandwidth, s.flags);
        EXPECT_EQ(warn.CurrentState(), s.state) << "tick " << s.tick;
        EXPECT_EQ(Told(), s.told) << "tick " << s.tick;
    }
}

TEST_F(NetworkWarn, AnUnfinishedYellowWatchEndsInNormal)
{
    At(1000, 30000);
    // The listeners hear WARN_NORMAL although no WARN_BAD came before it, so they must accept it
    // on its own.
    At(2000, 40000);
    EXPECT_EQ(warn.CurrentState(), State::ST_INIT);
    EXPECT_EQ(Told(), std::vector<uint32_t>{WARN_NORMAL});
}

TEST_F(NetworkWarn, AReportOlderThanTheWatchsStartNeverCompletesIt)
{
    // With a hold time of 0, 1 ms is enough to complete the watch, as at 5001.
    warn.SetThresholds(31250, 0, 15360, 0);
    At(5000, 20000);
    // The elapsed time is -1000 and must be compared as signed; as an unsigned number it would be
    // about 4.29 billion and complete the watch at once.
    At(4000, 20000);
    EXPECT_EQ(warn.CurrentState(), State::ST_PRE_BAD);
    At(5001, 20000);
    EXPECT_EQ(warn.CurrentState(), State::ST_BAD);
}

TEST_F(NetworkWarn, AHoldTimeOfHalfTheTickRangeOrMoreCompletesAtOnce)
{
    // Taken as signed, 0x80000000 is the most negative value, so even an elapsed time of 0 is
    // longer.
    warn.SetThresholds(50000, 0x80000000U, 15360, 6000);
    At(1000, 45000);
    At(1000, 45000);
    EXPECT_EQ(warn.CurrentState(), State::ST_BAD);
    EXPECT_EQ(Told(), std::vector<uint32_t>{WARN_BAD});
}

TEST_F(NetworkWarn, AWatchBegunBeforeAnyReportStartsAtTheFirstReport)
{
    // The evaluator may come first among a monitor's sinks and adjust before the
    // warning has had a tick.
    Adjust(20000);
    ASSERT_EQ(warn.CurrentState(), State::ST_PRE_BAD);
    // The watch has to take its start from this report. Counted from tick 0 it would already be
    // 100000 ms old and complete here.
    At(100000, 20000);
    EXPECT_EQ(warn.WatchTickStart(), 100000U);
    // A later report must not move the start again: from 100250, tick 106001 would be only 5751 ms
    // and the watch would stay open.
    At(100250, 20000);
    At(106000, 20000);
    EXPECT_EQ(warn.CurrentState(), State::ST_PRE_BAD);
    At(106001, 20000);
    EXPECT_EQ(warn.CurrentState(), State::ST_BAD);
}

TEST_F(NetworkWarn, WithoutReportsNoWatchEverCompletes)
{
    for (int i = 0; i < 100; ++i) {
        // 1000 is below the red threshold too, yet the state waits in ST_PRE_BAD, since the red
        // watch is reached by way of ST_BAD.
        Adjust(1000);
    }
    EXPECT_EQ(warn.CurrentState(), State::ST_PRE_BAD);
    EXPECT_TRUE(Told().empty());
}

TEST_F(NetworkWarn, ListenersAreListedOnce)
{
    // Both calls return true only if the list changed, so a duplicate, an unknown listener and
    // null give false.
    Listener other;
    EXPECT_TRUE(warn.AddListener(&other));
    EXPECT_FALSE(warn.AddListener(&other));
    EXPECT_FALSE(warn.AddListener(nullptr));
    EXPECT_TRUE(warn.RemoveListener(&other));
    EXPECT_FALSE(warn.RemoveListener(&other));
    EXPECT_FALSE(warn.RemoveListener(nullptr));
}

TEST_F(NetworkWarn, LogsItsStatusAndTheTransitionBeforeTellingTheListeners)
{
    auto& log = testing::CapturedLog::Install();
    struct Noting : INetworkWarnSink {
        void OnNetworkWarn(uint32_t warning) override
        {
            // Writes into the same log under the otherwise unused level -1, so one list shows the
            // order of logging and telling.
            testing::CapturedLog::Instance().lines.emplace_back(-1, "told " + std::to_string(warning));
        }
    } noting;
    warn.AddListener(&noting);
    warn.SetTag("w");
    At(1000, 20000);
    At(7001, 20000);
    const std::string self = " this=" + testing::CapturedLog::AddressText(&warn);
    // The status line is written before the state changes: it names the old state, and at tick
    // 1000 a watch start still at 0. The transition follows at level 2, and the listener comes
    // last.
    const std::vector<std::pair<int32_t, std::string>> expected = {
        {0,
         "w [trel] CNetworkWarn::OnAdjustment, m_tickNow = 1000, m_watchTickStart = 0, diff = 1000, m_state = "
         "ST_INIT, nBandwidth = 20000, m_yellow_threshold = 31250, m_red_threshold = 15360" +
             self},
        {2, "w [trel] CNetworkWarn::OnAdjustment, ST_INIT -> ST_PRE_BAD" + self},
        {0,
         "w [trel] CNetworkWarn::OnAdjustment, m_tickNow = 7001, m_watchTickStart = 1000, diff = 6001, m_state = "
         "ST_PRE_BAD, nBandwidth = 20000, m_yellow_threshold = 31250, m_red_threshold = 15360" +
             self},
        {2, "w [trel] CNetworkWarn::OnAdjustment, ST_PRE_BAD -> ST_BAD" + self},
        {-1, "told 1"},
    };
    EXPECT_EQ(log.lines, expected);
}

}  // namespace
}  // namespace DALKVURO::trel
