/*
 * Checks what surrounds the decisions: how a raw feedback is converted, held to its range or
 * dropped, who receives the report and in which order, and how options, thresholds and the tag
 * reach the parts of a monitor. A feedback enters through NotifyFeedback, updates the parts that
 * the monitor uses and leaves as a report to the listed sinks, so the tests read either a
 * recording sink or the accessors of those parts. The sink tests keep their sinks in arrays, whose
 * elements have ascending addresses, because the call order follows the address.
 */
#include "trel/measure/monitor/network_monitor.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "monitor_fixture.h"
#include "trel/measure/monitor/tcp_network_monitor.h"
#include "trel/measure/monitor/udp_network_monitor.h"
#include "trel/measure/monitor/udp_network_monitor_loss_based.h"

namespace DALKVURO::trel {
namespace {

using testing::CaptureLog;
using testing::FeedbackMs;
using testing::LinesWith;
using testing::RecordingSink;

TEST(NetworkMonitorIntake, ReportsTheFeedbackInMillisecondsWithTheSmoothedLoss)
{
    CUDPNetworkMonitor monitor;
    RecordingSink sink;
    monitor.AddSink(&sink);
    // Delays arrive in tenths of a millisecond and the division drops the remainder: 1234 becomes
    // 123 and 999 becomes 99, not 100. The six values differ, so two swapped fields would show.
    const NetworkMonitorFeedback feedback{111, 1234, 0.25F, 222, 333, 999};
    monitor.NotifyFeedback(5000, &feedback);
    monitor.NotifyFeedback(5100, &feedback);

    ASSERT_EQ(sink.seen.size(), 2U);
    const auto& seen = sink.seen.back();
    EXPECT_EQ(seen.now, 5100U);
    EXPECT_EQ(seen.monitor, &monitor);
    EXPECT_EQ(seen.report.inputRate, 0U);
    EXPECT_EQ(seen.report.outputRate, 0U);
    EXPECT_EQ(seen.report.receiveRate, 111U);
    EXPECT_EQ(seen.report.qdelay, 123U);
    EXPECT_EQ(seen.report.rtt, 99U);
    EXPECT_EQ(seen.report.sendRate, 222U);
    // Comparing bits demands that the raw ratio passes through unchanged. The smoothed ratio below
    // has been through arithmetic and gets a tolerant comparison.
    EXPECT_EQ(std::bit_cast<uint32_t>(seen.report.lossRate), std::bit_cast<uint32_t>(0.25F));
    EXPECT_EQ(seen.report.pktRate, 333U);
    EXPECT_FLOAT_EQ(seen.report.smoothedLossRate, 0.25F);
    EXPECT_EQ(monitor.QDelayMonitor().LastQDelay(), 123);
    EXPECT_EQ(monitor.RttMonitor().LastRtt(), 99);
}

TEST(NetworkMonitorIntake, DropsAFeedbackWithoutReceiveRate)
{
    auto& log = CaptureLog();
    CTCPNetworkMonitor monitor;
    RecordingSink sink;
    monitor.AddSink(&sink);
    monitor.OnSendFail();
    // The last argument is the receive rate. At 0 the feedback is dropped, however usable its
    // delays and loss are.
    const NetworkMonitorFeedback dropped = FeedbackMs(40, 80, 0.5F, 0);
    monitor.NotifyFeedback(1000, &dropped);

    EXPECT_TRUE(sink.seen.empty());
    EXPECT_EQ(monitor.RttMonitor().LastRtt(), 0);  // the envelopes never saw it
    EXPECT_EQ(monitor.SendFailCount(), 1U);        // kept for the next processed feedback
    // Two lines and no more: the feedback is logged, already in milliseconds, before the receive
    // rate is tested, and the parts that would log their own updates are not reached.
    ASSERT_EQ(log.size(), 2U);
    EXPECT_EQ(log[0].level, 0);
    EXPECT_NE(log[0].text.find(" [trel] CNetworkMonitor::HandleFeedback, receiveRate = 0, qdelay = 40, lossRate = "
                               "0.5, sendRate = 130000, pktRate = 120, rtt = 80 this="),
              std::string::npos)
        << log[0].text;
    EXPECT_NE(log[1].text.find("CNetworkMonitor::HandleFeedback, drop 0 receive rate feedback this="),
              std::string::npos);
}

TEST(NetworkMonitorIntake, HoldsTheLossRatioToZeroToOne)
{
    // NaN compares false with both limits, so std::clamp would hand it back unchanged; here it has
    // to become 0. The infinities go to the nearer limit.
    const struct {
        float given;
        float used;
    } rows[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0.0F},
        {std::numeric_limits<float>::infinity(), 1.0F},
        {-std::numeric_limits<float>::infinity(), 0.0F},
        {1.5F, 1.0F},
        {-0.3F, 0.0F},
        {0.3F, 0.3F},
    };
    for (const auto& row : rows) {
        CUDPNetworkMonitor monitor;
        RecordingSink sink;
        monitor.AddSink(&sink);
        const NetworkMonitorFeedback bad = FeedbackMs(10, 50, row.given);
        const NetworkMonitorFeedback good = FeedbackMs(10, 50, 0.0F);
        monitor.NotifyFeedback(0, &bad);
        monitor.NotifyFeedback(100, &good);
        ASSERT_EQ(sink.seen.size(), 2U);
        EXPECT_EQ(sink.seen[0].report.lossRate, row.used) << row.given;
        // One bad ratio must not stay in the smoothed ratio for good.
        EXPECT_FLOAT_EQ(sink.seen[1].report.smoothedLossRate, 0.8F * row.used) << row.given;
    }
}

TEST(NetworkMonitorSinks, CallsEachSinkOnceInAddressOrder)
{
    CUDPNetworkMonitor monitor;
    RecordingSink absent;
    std::vector<const INetworkMonitorSink*> order;
    struct OrderSink : RecordingSink {
        std::vector<const INetworkMonitorSink*>* order = nullptr;
        void OnNetworkMonitorReport(uint32_t, uint32_t, const NetworkMonitorReport*, INetworkMonitor*) override
        {
            order->push_back(this);
        }
    } sinks[2];
    // Both sinks write to one vector, which shows their relative order. The pointer has to be set
    // before the first notification, since the callback uses it unchecked.
    sinks[0].order = &order;
    sinks[1].order = &order;

    EXPECT_FALSE(monitor.AddSink(nullptr));
    // The higher address is added first, so the order checked below cannot be the order of adding.
    EXPECT_TRUE(monitor.AddSink(&sinks[1]));
    EXPECT_TRUE(monitor.AddSink(&sinks[0]));
    // A refused duplicate leaves the list as it was; sinks[0] still appears once per notification.
    EXPECT_FALSE(monitor.AddSink(&sinks[0]));
    EXPECT_FALSE(monitor.RemoveSink(nullptr));
    EXPECT_FALSE(monitor.RemoveSink(&absent));

    const NetworkMonitorFeedback feedback = FeedbackMs(10, 50, 0.0F);
    monitor.NotifyFeedback(0, &feedback);
    EXPECT_EQ(order, (std::vector<const INetworkMonitorSink*>{&sinks[0], &sinks[1]}));

    EXPECT_TRUE(monitor.RemoveSink(&sinks[0]));
    EXPECT_FALSE(monitor.RemoveSink(&sinks[0]));
    order.clear();
    monitor.NotifyFeedback(100, &feedback);
    EXPECT_EQ(order, (std::vector<const INetworkMonitorSink*>{&sinks[1]}));
}

// A sink that, when called, unlists the sinks given and lists others.
struct RewiringSink : RecordingSink {
    // Must be set before a report arrives while either list has entries, because the callback goes
    // through it without a null check.
    INetworkMonitor* monitor = nullptr;
    std::vector<INetworkMonitorSink*> toRemove;
    std::vector<INetworkMonitorSink*> toAdd;
    void OnNetworkMonitorReport(uint32_t now, uint32_t state, const NetworkMonitorReport* report,
                                INetworkMonitor* from) override
    {
        // Recording comes before the rewiring, so a sink that removes itself still counts the call
        // it is in.
        RecordingSink::OnNetworkMonitorReport(now, state, report, from);
        // Removals run before additions, so a sink named in both lists ends up listed.
        for (INetworkMonitorSink* sink : toRemove) {
            monitor->RemoveSink(sink);
        }
        for (INetworkMonitorSink* sink : toAdd) {
            monitor->AddSink(sink);
        }
        // Clearing both lists makes the rewiring happen once; a later report to this sink would
        // only be recorded.
        toRemove.clear();
        toAdd.clear();
    }
};

TEST(NetworkMonitorSinks, ASinkMayRewireTheSinksFromItsCallback)
{
    CUDPNetworkMonitor monitor;
    RewiringSink sinks[4];  // in ascending address order
    for (RewiringSink& sink : sinks) {
        sink.monitor = &monitor;
    }
    monitor.AddSink(&sinks[1]);
    monitor.AddSink(&sinks[2]);
    // sinks[1] removes itself and sinks[2], and adds sinks[0] (behind the walk)
    // and sinks[3] (ahead of it).
    sinks[1].toRemove = {&sinks[1], &sinks[2]};
    sinks[1].toAdd = {&sinks[0], &sinks[3]};
    // Many added sinks make the list grow while it is walked.
    std::vector<std::unique_ptr<RecordingSink>> extra;
    for (int i = 0; i < 64; ++i) {
        extra.push_back(std::make_unique<RecordingSink>());
        // An iterator into a vector would become invalid when such additions made it reallocate,
        // so a walk over the sinks cannot rely on one across the callback.
        sinks[1].toAdd.push_back(extra.back().get());
    }

    const NetworkMonitorFeedback feedback = FeedbackMs(10, 50, 0.0F);
    monitor.NotifyFeedback(0, &feedback);
    EXPECT_EQ(sinks[0].seen.size(), 0U);  // added below the sink being called: next time
    EXPECT_EQ(sinks[1].seen.size(), 1U);
    EXPECT_EQ(sinks[2].seen.size(), 0U);  // removed before its turn
    EXPECT_EQ(sinks[3].seen.size(), 1U);  // added above: its turn comes in this walk

    monitor.NotifyFeedback(100, &feedback);
    EXPECT_EQ(sinks[0].seen.size(), 1U);
    EXPECT_EQ(sinks[1].seen.size(), 1U);
    EXPECT_EQ(sinks[3].seen.size(), 2U);
    for (const auto& sink : extra) {
        // The heap decides whether an extra sink lies above or below sinks[1]. Above, it is
        // reached in both walks; below, only in the second.
        EXPECT_GE(sink->seen.size(), 1U);
        EXPECT_LE(sink->seen.size(), 2U);
    }
}

TEST(NetworkMonitorOptions, StoresValidValuesAndRefusesTheRest)
{
    CUDPNetworkMonitor monitor;
    const int32_t good = 150;
    const int32_t zero = 0;
    const int32_t negative = -5;
    const int64_t wide = 150;
    // The two codes separate the reasons for refusal: -1 for an unknown id, a value of 8 bytes or
    // a null pointer, and -2 for a well-formed value that is zero or negative.
    EXPECT_EQ(monitor.SetOption(8, &good, 4), -1);
    EXPECT_EQ(monitor.SetOption(0xFFFFFFFF, nullptr, 0), -1);
    EXPECT_EQ(monitor.SetOption(2, &wide, 8), -1);
    EXPECT_EQ(monitor.SetOption(2, nullptr, 4), -1);
    EXPECT_EQ(monitor.SetOption(2, &zero, 4), -2);
    EXPECT_EQ(monitor.SetOption(2, &negative, 4), -2);
    // The refused writes to option 2 have left its default in place.
    EXPECT_EQ(monitor.QDelayMonitor().GetLowerBound(), 100);

    const struct {
        uint32_t id;
        int32_t value;
    } rows[] = {{0, 3}, {1, 20}, {2, 150}, {3, 30}, {4, 9}, {5, 25}, {6, 31}, {7, 11}};
    // The eight values differ, so two ids that ended in the same field would be noticed.
    for (const auto& row : rows) {
        EXPECT_EQ(monitor.SetOption(row.id, &row.value, 4), 0) << row.id;
    }
    EXPECT_EQ(monitor.LossRateMonitor().AlleviateCount(), 3);
    EXPECT_EQ(monitor.LossRateMonitor().CongestCount(), 20);
    EXPECT_EQ(monitor.QDelayMonitor().GetLowerBound(), 150);
    EXPECT_EQ(monitor.QDelayMonitor().GetLongWindow(), 30);
    EXPECT_EQ(monitor.QDelayMonitor().GetShortWindow(), 9);
    EXPECT_EQ(monitor.RttMonitor().MinRtt(), 25);
    // The round trip's lower bound is derived from the minimum just written: 25 + 50 = 75.
    EXPECT_EQ(monitor.RttMonitor().GetLowerBound(), 75);
    EXPECT_EQ(monitor.RttMonitor().GetLongWindow(), 31);
    EXPECT_EQ(monitor.RttMonitor().GetShortWindow(), 11);
}

TEST(NetworkMonitorOptions, ThresholdsSetTheUpperBoundsAndTheLossThreshold)
{
    CUDPNetworkMonitor monitor;
    // The slots are read by position: round-trip upper bound, queue upper bound, loss threshold.
    // The last one carries the bit pattern of a float, not a converted integer.
    const uint32_t thresholds[3] = {500, 200, std::bit_cast<uint32_t>(0.05F)};
    monitor.SetThresholds(thresholds);
    // Twice the minimum round trip can lift this bound. No sample has arrived, the minimum is 0,
    // and the written 500 stands.
    EXPECT_EQ(monitor.RttMonitor().GetUpperBound(), 500);
    EXPECT_EQ(monitor.QDelayMonitor().GetUpperBound(), 200);
    EXPECT_EQ(monitor.LossRateMonitor().LossRateThreshold(), 0.05F);
}

TEST(NetworkMonitorSendFailures, OnlyTheTcpMonitorCountsThem)
{
    CTCPNetworkMonitor tcp;
    for (int i = 0; i < 3; ++i) {
        tcp.OnSendFail();
    }
    EXPECT_EQ(tcp.SendFailCount(), 3U);

    CUDPNetworkMonitor udp;
    RecordingSink sink;
    udp.AddSink(&sink);
    udp.OnSendFail();
    // A queue of 200 holds by itself, so a failure that was counted would show up as
    // BANDWIDTH_DOWN.
    const NetworkMonitorFeedback feedback = FeedbackMs(200, 50, 0.0F);
    udp.NotifyFeedback(0, &feedback);
    EXPECT_EQ(sink.LastState(), 0U);
}

TEST(NetworkMonitorTag, StartsTheLinesOfTheMonitorAndItsParts)
{
    auto& log = CaptureLog();
    CUDPNetworkMonitor monitor;
    monitor.SetTag("cam1");
    const NetworkMonitorFeedback feedback = FeedbackMs(10, 50, 0.0F);
    monitor.NotifyFeedback(0, &feedback);
    for (const char* part : {"CNetworkMonitor::HandleFeedback", "CQDelayMonitor::Update, qdelay = 10 this=",
                             "CLossRateMonitor::Update", "CNetworkMonitor::CheckDelayCongestion"}) {
        const auto lines = LinesWith(log, part);
        ASSERT_FALSE(lines.empty()) << part;
        // With a start position of 0, rfind matches at the beginning of the line or not at all, so
        // a tag further along would not pass.
        EXPECT_EQ(lines[0].text.rfind("cam1 [trel] ", 0), 0U) << lines[0].text;
    }
}

TEST(NetworkMonitorTcp, ReportsNoSmoothedLoss)
{
    CTCPNetworkMonitor monitor;
    RecordingSink sink;
    monitor.AddSink(&sink);
    const NetworkMonitorFeedback feedback = FeedbackMs(10, 50, 0.4F);
    monitor.NotifyFeedback(0, &feedback);
    ASSERT_EQ(sink.seen.size(), 1U);
    // The TCP monitor leaves its loss monitor unfed: a ratio of 0.4 is reported as given, while
    // the smoothed ratio and the score stay at 0.
    EXPECT_EQ(sink.seen[0].report.smoothedLossRate, 0.0F);
    EXPECT_FLOAT_EQ(sink.seen[0].report.lossRate, 0.4F);
    EXPECT_EQ(monitor.LossRateMonitor().Score(), 0);
}

}  // namespace
}  // namespace DALKVURO::trel
