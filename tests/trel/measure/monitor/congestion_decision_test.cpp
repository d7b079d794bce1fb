/*
 * Drives the monitors through series of delay and loss samples and checks the state that comes
 * out, together with the log line that explains it. Feed is the common path: it turns samples into
 * feedbacks, sends them through NotifyFeedback and collects what a recording sink was told.
 * Trends, filters and the loss score live in the monitor, so the number and order of samples
 * decide the result, and a second Feed on the same monitor continues its run. DelayOnlyMonitor
 * separates the delay test from the loss and send-failure rules of the concrete monitors.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "monitor_fixture.h"
#include "trel/measure/monitor/network_monitor.h"
#include "trel/measure/monitor/tcp_network_monitor.h"
#include "trel/measure/monitor/udp_network_monitor.h"
#include "trel/measure/monitor/udp_network_monitor_loss_based.h"

namespace DALKVURO::trel {
namespace {

using testing::CaptureLog;
using testing::FeedbackMs;
using testing::LinesWith;
using testing::RecordingSink;

// A monitor whose decision is the delay test's answer alone, never reset.
class DelayOnlyMonitor : public CNetworkMonitor {
public:
    void OnSendFail() override {}
    void ProcessFeedback(uint32_t now, const ConvertedFeedback* feedback) override
    {
        answers.push_back(CheckDelayCongestion(now, feedback->rtt, feedback->qdelay));
        // Storing HOLD whatever the answer leaves `answers` as the place to read the delay test's
        // result, which is why the tests of this class ignore what Feed returns.
        StoreState(BANDWIDTH_HOLD);
    }
    // One entry per processed feedback, oldest first.
    std::vector<uint32_t> answers;
};

// Delays are whole milliseconds and loss is a ratio. FeedbackMs multiplies the delays by 10 into
// the unit of the raw feedback, so 150 here is sent as 1500.
struct Sample {
    uint32_t qdelayMs;
    uint32_t rttMs;
    float loss;
};

// Feeds one sample per 100 ms and answers the reported states.
std::vector<uint32_t> Feed(CNetworkMonitor& monitor, const std::vector<Sample>& samples)
{
    RecordingSink sink;
    monitor.AddSink(&sink);
    // The clock starts at 1000 on each call. A monitor fed a second time therefore sees the tick
    // repeat or go back, which matters to the minute buckets that hold its minimum round trip.
    uint32_t now = 1000;
    for (const Sample& sample : samples) {
        const NetworkMonitorFeedback feedback = FeedbackMs(sample.qdelayMs, sample.rttMs, sample.loss);
        monitor.NotifyFeedback(now, &feedback);
        // Even the longest series here, 24 samples, spans 2.3 seconds, so a one-minute bucket of
        // the minimum round trip does not run out within a call.
        now += 100;
    }
    // The sink lives in this stack frame, so it has to be unlisted before the return; a monitor
    // that is fed again would otherwise call a dead object.
    monitor.RemoveSink(&sink);
    std::vector<uint32_t> states;
    for (const auto& seen : sink.seen) {
        states.push_back(seen.state);
    }
    return states;
}

// Both series rising by `step` from `start` over `count` feedbacks, no loss.
std::vector<Sample> Rising(uint32_t count, uint32_t qStart, uint32_t rttStart, uint32_t step)
{
    std::vector<Sample> samples;
    for (uint32_t i = 0; i < count; ++i) {
        // Offsets count from zero, so the last sample is the start plus (count - 1) * step:
        // Rising(10, 150, 150, 10) ends at 240, not 250.
        samples.push_back({qStart + i * step, rttStart + i * step, 0.0F});
    }
    return samples;
}

std::vector<Sample> Repeat(uint32_t count, Sample sample)
{
    return std::vector<Sample>(count, sample);
}

TEST(DelayCongestion, BothSeriesRisingLongDeclareCongestion)
{
    auto& log = CaptureLog();
    // A queue of 150 or more is above the relief bound of 100. Without that, the five clean
    // feedbacks at the start would complete a clean loss run and the fifth state would be
    // BANDWIDTH_UP instead of HOLD.
    CUDPNetworkMonitor udp;
    // Both short windows rise on HOLD feedbacks once the round trip reaches its
    // lower bound (the minimum 150 + 50) at the sixth sample.
    std::vector<uint32_t> expected(5, BANDWIDTH_HOLD);
    expected.insert(expected.end(), 4, BANDWIDTH_RTT_INC);
    // By the tenth sample both series have risen long enough to count as a long rise, which turns
    // the reported increase into congestion.
    expected.push_back(DELAY_TRIGGER | BANDWIDTH_DOWN);
    EXPECT_EQ(Feed(udp, Rising(10, 150, 150, 10)), expected);
    EXPECT_EQ(udp.LatestState(), DELAY_TRIGGER | BANDWIDTH_DOWN);

    const auto lines = LinesWith(log, "CNetworkMonitor::CheckDelayCongestion, CongestionHappen, ");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].level, 2);
    EXPECT_NE(lines[0].text.find("CongestionHappen, BANDWIDTH_DOWN, rtt = 240, qdelay = 240, bOnlyRTTCongestion = 0, "
                                 "bOnlyQdelayCongestion = 0, bBothCongestion = 1 this="),
              std::string::npos)
        << lines[0].text;

    // The trends and the loss run start again: five more rising samples are needed.
    EXPECT_EQ(udp.RttMonitor().Trend().GetTrend(), MATREND_NONE);
    // Ten loss-free feedbacks would otherwise leave a positive score, so 0 shows that a delay
    // decision clears the loss run as well as the trends.
    EXPECT_EQ(udp.LossRateMonitor().Score(), 0);

    // The TCP monitor decides the same through its filters, whatever the loss.
    CTCPNetworkMonitor tcp;
    // Filtered rises lag behind the samples: at a weight of 0.2 the queue readings 200, 300, 400
    // become 200, 220, 256, which still rise at each step.
    std::vector<Sample> lossy = Rising(10, 200, 200, 100);
    for (Sample& sample : lossy) {
        sample.loss = 0.9F;
    }
    EXPECT_EQ(Feed(tcp, lossy).back(), DELAY_TRIGGER | BANDWIDTH_DOWN);
}

TEST(DelayCongestion, OneLongRiseBesideAShortOneIsNoCongestion)
{
    auto& log = CaptureLog();
    DelayOnlyMonitor monitor;
    // The round trip rises for ten samples; the queue only over the last five.
    std::vector<Sample> samples;
    for (uint32_t i = 0; i < 10; ++i) {
        // The queue stays at 300 while i is below 5 and then climbs from 305 to 309; the round
        // trip climbs from 100 to 190 throughout. The last sample is thus 190 and 309, the pair in
        // the log line below.
        samples.push_back({i < 5 ? 300 : 300 + i, 100 + 10 * i, 0.0F});
    }
    Feed(monitor, samples);
    EXPECT_EQ(monitor.answers.back(), BANDWIDTH_HOLD);
    const auto lines = LinesWith(log, "CNetworkMonitor::CheckDelayCongestion, NO Trend, ");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().level, 0);
    // A series has one trend at a time. The round trip has moved on from increasing to congestion,
    // while the queue is increasing and not yet congested, so each shows exactly one flag.
    EXPECT_NE(lines.back().text.find("NO Trend, BANDWIDTH_HOLD, rtt = 190, qdelay = 309, rttCongestion = 1, "
                                     "rttIncreasing = 0, qdelayCongestion = 0, qdelayIncreasing = 1 this="),
              std::string::npos)
        << lines.back().text;
}

// The queue bound is exclusive: against the default lower bound of 100 ms, a queue of 99 answers
// relief and one of 100 holds.
TEST(DelayCongestion, ReliefNeedsAShortQueue)
{
    const struct {
        uint32_t qdelayMs;
        uint32_t answer;
    } rows[] = {{99, BANDWIDTH_UP}, {100, BANDWIDTH_HOLD}};
    for (const auto& row : rows) {
        // CaptureLog also empties the shared buffer, so the count of one line below belongs to
        // this row alone.
        auto& log = CaptureLog();
        DelayOnlyMonitor monitor;
        Feed(monitor, {{row.qdelayMs, 50, 0.0F}});
        EXPECT_EQ(monitor.answers.back(), row.answer) << row.qdelayMs;
        if (row.answer == BANDWIDTH_UP) {
            const auto lines = LinesWith(log, "CongestionAllivated");
            ASSERT_EQ(lines.size(), 1U);
            EXPECT_EQ(lines[0].level, 1);
            EXPECT_NE(lines[0].text.find("CNetworkMonitor::CheckDelayCongestion, CongestionAllivated, BANDWIDTH_UP, "
                                         "rtt = 50, qdelay = 99 this="),
                      std::string::npos);
        }
    }
}

// During a short rise of the round trip, relief depends on the smoothed value staying at or under
// twice the minimum. With a minimum of 50, a smoothed 100 passes and 101 holds.
TEST(DelayCongestion, ARisingRoundTripAllowsReliefWithinTwiceTheMinimum)
{
    const struct {
        uint32_t firstRtt;  // sets the smoothed round trip, which the rise hardly moves
        uint32_t answer;
    } rows[] = {{100, BANDWIDTH_UP}, {101, BANDWIDTH_HOLD}};
    for (const auto& row : rows) {
        DelayOnlyMonitor monitor;
        Feed(monitor, {{0, row.firstRtt, 0.0F}});
        const int32_t minRtt = 50;
        // Option 5 writes the minimum round trip, here below the samples sent. The value survives
        // the next Feed because that call starts at tick 1000 again, in the same bucket. It also
        // puts the lower bound at 50 + 50 = 100, which the samples that follow reach, so they can
        // form a trend.
        ASSERT_EQ(monitor.SetOption(5, &minRtt, 4), 0);
        Feed(monitor, {{0, row.firstRtt + 1, 0.0F},
                       {0, row.firstRtt + 2, 0.0F},
                       {0, row.firstRtt + 3, 0.0F},
                       {0, row.firstRtt + 4, 0.0F}});
        // This and the next check guard the premise of the row: a short rise exists, yet the
        // smoothed value has not moved. One step gives 0.02 * 101 + 0.98 * 100 = 100.02, which
        // truncates to 100.
        ASSERT_EQ(monitor.RttMonitor().Trend().GetTrend(), MATREND_SHORT_RISE);
        ASSERT_EQ(monitor.RttMonitor().SmoothedRtt(), static_cast<int32_t>(row.firstRtt));
        EXPECT_EQ(monitor.answers.back(), row.answer) << row.firstRtt;
    }
}

TEST(UdpMonitorDecision, PassesReliefOnlyDuringACleanLossRun)
{
    CUDPNetworkMonitor monitor;
    // Quiet delays answer relief every time; the loss run has to confirm it.
    const std::vector<uint32_t> states =
        Feed(monitor, {{10, 50, 0.0F}, {10, 50, 0.0F}, {10, 50, 0.0F}, {10, 50, 0.0F}, {10, 50, 0.1F}});
    // The fifth feedback completes the clean run although its loss is 0.1, because a ratio equal
    // to the threshold still counts as clean.
    EXPECT_EQ(states, (std::vector<uint32_t>{0, 0, 0, 0, BANDWIDTH_UP}));
    // Passing relief uses up the run, so another raise needs a new series of clean feedbacks.
    EXPECT_EQ(monitor.LossRateMonitor().Score(), 0);

    // A clean run whose delay answer is HOLD keeps its score, so a later relief passes at once.
    CUDPNetworkMonitor held;
    // Six feedbacks are one more than a clean run needs, so the run is already complete when the
    // queue drops from 200 to 10.
    std::vector<Sample> samples = Repeat(6, {200, 50, 0.0F});
    samples.push_back({10, 50, 0.0F});
    const std::vector<uint32_t> heldStates = Feed(held, samples);
    EXPECT_EQ(heldStates, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, BANDWIDTH_UP}));
}

// When the delays say nothing, twelve lossy feedbacks in a row decide, and the latest ratio picks
// the strength: 0.5 and 0.6 block, while 0.3 asks for a decrease.
TEST(UdpMonitorDecision, AFullLossyRunWithoutDelaySignalIsLossCongestion)
{
    const struct {
        float loss;
        uint32_t state;
    } rows[] = {{0.6F, LOSS_TRIGGER | BANDWIDTH_BLOCK},
                {0.5F, LOSS_TRIGGER | BANDWIDTH_BLOCK},
                {0.3F, LOSS_TRIGGER | BANDWIDTH_DOWN}};
    for (const auto& row : rows) {
        auto& log = CaptureLog();
        CUDPNetworkMonitor monitor;
        // A long queue keeps the delay answer at HOLD.
        const std::vector<uint32_t> states = Feed(monitor, Repeat(24, {200, 50, row.loss}));
        // One run has twelve states: scores -1 to -5 hold, -6 to -11 report a rising loss, and -12
        // declares congestion.
        std::vector<uint32_t> expected(5, BANDWIDTH_HOLD);
        expected.insert(expected.end(), 6, BANDWIDTH_LOSS_RATE_INC);  // from a score of -6
        expected.push_back(row.state);
        // The 24 samples must give the same twelve states twice. This shows that the decision puts
        // the score back to 0; if it did not, the thirteenth state would not be HOLD.
        std::vector<uint32_t> twice = expected;
        twice.insert(twice.end(), expected.begin(), expected.end());
        EXPECT_EQ(states, twice) << row.loss;

        const auto lines = LinesWith(log, "CUDPNetworkMonitor::ProcessFeedback, no delay-based congestion signal");
        ASSERT_EQ(lines.size(), 2U);
        EXPECT_EQ(lines[0].level, 2);
        EXPECT_NE(lines[0].text.find("no delay-based congestion signal,loss-based CongestionHappen, lossrate = " +
                                     ::testing::PrintToString(row.loss) + ", lossrateThreshold = 0.1 this="),
                  std::string::npos)
            << lines[0].text;
    }
}

TEST(LossBasedMonitorDecision, RaisesOnEveryFifthCleanFeedbackAndIgnoresDelay)
{
    auto& log = CaptureLog();
    CUDPNetworkMonitorLossBased monitor;
    // Rising delays that would be congestion for the other monitors.
    std::vector<Sample> samples = Rising(10, 150, 150, 10);
    const std::vector<uint32_t> states = Feed(monitor, samples);
    // A raise ends the clean run, so counting starts over and the second raise comes five
    // feedbacks later, at the tenth.
    EXPECT_EQ(states, (std::vector<uint32_t>{0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(monitor.RttMonitor().LastRtt(), 0);  // the envelopes saw nothing
    const auto lines =
        LinesWith(log, "CUDPNetworkMonitorLossBased::ProcessFeedback, CongestionAlleviated, lossrate = 0");
    EXPECT_EQ(lines.size(), 2U);

    CUDPNetworkMonitorLossBased lossy;
    // A queue of 10 ms would be relief for the delay test. It has no say here, and the twelfth
    // lossy feedback still asks for a decrease.
    const std::vector<uint32_t> lossyStates = Feed(lossy, Repeat(12, {10, 50, 0.3F}));
    EXPECT_EQ(lossyStates.back(), LOSS_TRIGGER | BANDWIDTH_DOWN);
    EXPECT_EQ(
        LinesWith(log, "CUDPNetworkMonitorLossBased::ProcessFeedback, CongestionHappen, lossrate = 0.3 this=").size(),
        1U);
}

TEST(TcpMonitorDecision, SendFailuresForceADecrease)
{
    auto& log = CaptureLog();
    CTCPNetworkMonitor monitor;
    RecordingSink sink;
    monitor.AddSink(&sink);
    const NetworkMonitorFeedback longQueue = FeedbackMs(200, 50, 0.0F);
    const NetworkMonitorFeedback shortQueue = FeedbackMs(10, 50, 0.0F);

    monitor.OnSendFail();
    monitor.OnSendFail();
    monitor.NotifyFeedback(0, &longQueue);
    // A queue of 200 holds by itself, as the next feedback shows, so this decrease comes from the
    // failures. Two failures before one feedback make a single decrease, and the count is then
    // cleared.
    EXPECT_EQ(sink.LastState(), BANDWIDTH_DOWN);
    EXPECT_EQ(monitor.SendFailCount(), 0U);
    monitor.NotifyFeedback(100, &longQueue);
    EXPECT_EQ(sink.LastState(), BANDWIDTH_HOLD);

    // Relief from the delays still carries the decrease. The filtered queue
    // falls quickly: 200 -> 48 (0.2 * 200 + 0.8 * 10) is below the bound.
    monitor.OnSendFail();
    monitor.NotifyFeedback(200, &shortQueue);
    // The failure adds its bit and does not replace the relief, so a sink can receive UP and DOWN
    // in one state. Relief comes on only the third feedback, since this monitor does not wait for
    // a clean loss run.
    EXPECT_EQ(sink.LastState(), BANDWIDTH_UP | BANDWIDTH_DOWN);

    const auto lines = LinesWith(log, "CNetworkMonitor::ProcessFeedback: m_sendfailcnt = ");
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].level, 2);
    EXPECT_NE(lines[0].text.find("m_sendfailcnt = 2, m_lastestStat = BANDWIDTH_DOWN this="), std::string::npos);
    EXPECT_NE(lines[1].text.find("m_sendfailcnt = 1, m_lastestStat = BANDWIDTH_UP|BANDWIDTH_DOWN this="),
              std::string::npos);
}

TEST(TcpMonitorDecision, ASendFailureDuringDelayCongestionKeepsIt)
{
    auto& log = CaptureLog();
    CTCPNetworkMonitor monitor;
    const std::vector<Sample> samples = Rising(10, 200, 200, 100);
    // The tenth sample, 200 + 9 * 100 = 1100, is held back so that the failure falls just before
    // the feedback that completes the long rise.
    Feed(monitor, std::vector<Sample>(samples.begin(), samples.end() - 1));
    monitor.OnSendFail();
    // `log` refers to the buffer the trace hook writes to, so this drops the lines of the first
    // nine samples and capturing goes on.
    log.clear();
    // The trends carry over from the first call. The tick falls from 1800 to 1000, which opens a
    // new bucket, but the older bucket still counts towards the minimum round trip.
    EXPECT_EQ(Feed(monitor, {samples.back()}).back(), DELAY_TRIGGER | BANDWIDTH_DOWN);
    std::vector<std::string> decisionLines;
    for (const auto& line : log) {
        if (line.text.find("CongestionHappen") != std::string::npos ||
            line.text.find("m_sendfailcnt") != std::string::npos) {
            // Matches are kept in the order they were logged, so the indexes below also check
            // which decision was made first.
            decisionLines.push_back(line.text);
        }
    }
    ASSERT_EQ(decisionLines.size(), 2U);
    // The delay line comes first and prints the samples as given, before the filters.
    EXPECT_NE(decisionLines[0].find("CongestionHappen, BANDWIDTH_DOWN, rtt = 1100, qdelay = 1100"), std::string::npos)
        << decisionLines[0];
    // The decrease for the failure is already part of the delay decision, so merging it changes
    // nothing and DELAY_TRIGGER stays set.
    EXPECT_NE(decisionLines[1].find("m_sendfailcnt = 1, m_lastestStat = BANDWIDTH_DOWN|DELAY_TRIGGER this="),
              std::string::npos)
        << decisionLines[1];
}

}  // namespace
}  // namespace DALKVURO::trel
