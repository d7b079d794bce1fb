#include "trel/measure/receiver/feedback_generator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "trel/bandwidth/metrics/captured_log.h"
#include "trel/measure/receiver/timestamp_unwrapper.h"

namespace DALKVURO::trel {
namespace {

using DALKVURO::testing::CapturedLog;

constexpr uint32_t LENGTH = 1000;

// A source whose packets all take `delayMs` from sender to receiver.
struct Source {
    uint32_t id;
    uint16_t seq = 0;
    int32_t Send(CFeedbackGenerator& generator, uint32_t now, uint32_t delayMs = 20)
    {
        const uint32_t tx = now * 10;
        return generator.OnDataReceived(now, id, seq++, LENGTH, tx, tx + delayMs * 10);
    }
};

std::string Address(const void* p)
{
    std::ostringstream out;
    out << p;
    return out.str();
}

TEST(FeedbackGenerator, FeedbackIsDueOnTheFirstPacketAndThenEvery250Ms)
{
    CFeedbackGenerator generator(0, nullptr);
    EXPECT_EQ(generator.MaxItems(), 8U);
    Source source{7};
    EXPECT_EQ(source.Send(generator, 1000), 1);
    EXPECT_EQ(source.Send(generator, 1100), 0);
    EXPECT_EQ(source.Send(generator, 1249), 0);
    EXPECT_EQ(source.Send(generator, 1250), 1);
    EXPECT_EQ(source.Send(generator, 1260), 0);
}

TEST(FeedbackGenerator, AFullTableIgnoresNewSourcesUntilAnIdleOneIsSwept)
{
    CapturedLog& log = CapturedLog::Install();
    log.lowestLevel = VURO_LOG_LEVEL_INFO;
    CFeedbackGenerator generator(3, nullptr);
    EXPECT_EQ(generator.MaxItems(), 3U);
    Source a{1}, b{2}, c{3}, d{4};
    a.Send(generator, 0);
    b.Send(generator, 10);
    c.Send(generator, 20);
    log.lines.clear();
    EXPECT_EQ(d.Send(generator, 30), 2);
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_EQ(log.lines[0].first, VURO_LOG_LEVEL_ERROR);
    EXPECT_EQ(log.lines[0].second,
              " [trel] CFeedbackGenerator::OnDataReceived, m_feedbackItems is full! this=" + Address(&generator));

    // b stays silent; a and c keep sending. The sweep due at 5000 finds b
    // idle for only 4990 ms; the next one, at 10000, frees it.
    for (uint32_t now = 100; now <= 9900; now += 100) {
        a.Send(generator, now);
        c.Send(generator, now);
    }
    EXPECT_EQ(d.Send(generator, 9950), 2);
    log.lines.clear();
    a.Send(generator, 10000);  // the sweep
    EXPECT_TRUE(generator.Item(1).IsFree());
    EXPECT_NE(d.Send(generator, 10010), 2);
    EXPECT_EQ(generator.FindFeedbackItem(4), 1U);
    ASSERT_EQ(log.lines.size(), 1U);
    EXPECT_EQ(log.lines[0].first, VURO_LOG_LEVEL_INFO);
    EXPECT_EQ(log.lines[0].second,
              " [trel] CFeedbackGenerator::CreateFeedbackItem, sourceId=4, index=1 this=" + Address(&generator));
}

// No id stands for "free": a source with id 0xFFFFFFFF is tracked, reported
// and forgotten like any other.
TEST(FeedbackGenerator, SourceIdAllOnesIsAnOrdinarySource)
{
    CFeedbackGenerator generator(1, nullptr);
    Source allOnes{0xFFFFFFFFU};
    Source other{5};
    allOnes.Send(generator, 0, 20);
    EXPECT_EQ(generator.FindFeedbackItem(0xFFFFFFFFU), 0U);
    EXPECT_EQ(other.Send(generator, 10), 2);  // the only item is taken

    allOnes.Send(generator, 20, 20);
    allOnes.Send(generator, 30, 50);  // 30 ms of queue on one packet of three
    NetworkMetricFeedback feedback{0, 0, 0.0f};
    generator.GetNetworkMetricFeedback(30, &feedback);
    EXPECT_EQ(feedback.qdelay, 100U);

    other.Send(generator, 5030);  // the sweep frees the idle item ...
    EXPECT_EQ(generator.FindFeedbackItem(0xFFFFFFFFU), CFeedbackGenerator::NO_INDEX);
    EXPECT_EQ(generator.FindFeedbackItem(5), 0U);  // ... and this packet claims it
}

TEST(FeedbackGenerator, ReportsTheLargestDelaySinceTheLastFeedbackAndClearsIt)
{
    CFeedbackGenerator generator(0, nullptr);
    Source a{1}, b{2};
    a.Send(generator, 0, 20);
    b.Send(generator, 0, 40);
    a.Send(generator, 10, 20 + 12);
    a.Send(generator, 20, 20 + 12);  // a: (0 + 12 + 12) / 3 = 8
    b.Send(generator, 10, 40 + 30);
    b.Send(generator, 20, 40 + 60);  // b: (0 + 30 + 60) / 3 = 30
    NetworkMetricFeedback feedback{0, 0, 0.0f};
    EXPECT_EQ(generator.GetNetworkMetricFeedback(20, &feedback), 0);
    EXPECT_EQ(feedback.qdelay, 300U);
    EXPECT_EQ(feedback.receiveRate, 6000U);  // 6000 bytes in the 1-second window
    generator.GetNetworkMetricFeedback(30, &feedback);
    EXPECT_EQ(feedback.qdelay, 0U);
}

TEST(FeedbackGenerator, PoolsTheLossOfAllSourcesAndLeavesTheRatioAloneWithoutCounts)
{
    CFeedbackGenerator generator(0, nullptr);
    NetworkMetricFeedback feedback{0, 0, 0.7f};
    generator.GetNetworkMetricFeedback(0, &feedback);
    EXPECT_EQ(feedback.lossRatio, 0.7f);
    EXPECT_EQ(feedback.receiveRate, 0U);
    EXPECT_EQ(feedback.qdelay, 0U);

    // Within one 100-ms record each: a loses 3 of 100 numbers, b 1 of 100.
    for (uint16_t seq = 0; seq < 100; ++seq) {
        if (seq != 10 && seq != 20 && seq != 30) {
            generator.OnDataReceived(1000, 1, seq, LENGTH, 0, 0);
        }
        if (seq != 50) {
            generator.OnDataReceived(1000, 2, seq, LENGTH, 0, 0);
        }
    }
    generator.GetNetworkMetricFeedback(1050, &feedback);
    EXPECT_FLOAT_EQ(feedback.lossRatio, 4.0f / 200.0f);
}

TEST(FeedbackGenerator, TimestampsBecomeMillisecondsThatRunOnAcrossTheWrap)
{
    struct Case {
        std::vector<uint32_t> timestamps;
        std::vector<uint32_t> ms;
    };
    const Case cases[] = {
        {{123459, 123999}, {12345, 12399}},
        // 0xFFFFFFF6 is 429496728.6 ms; ten units later the clock has wrapped.
        {{0xFFFFFFF6U, 0x00000000U, 0x0000000AU}, {429496728U, 429496729U, 429496730U}},
        // A step back below the first timestamp rounds down, like every other.
        {{5, 0xFFFFFFFBU, 5}, {0, 0xFFFFFFFFU, 0}},
    };
    for (const Case& c : cases) {
        CTimestampUnwrapper clock;
        for (size_t i = 0; i < c.timestamps.size(); ++i) {
            EXPECT_EQ(clock.ToMilliseconds(c.timestamps[i]), c.ms[i]) << i;
        }
    }
}

// The send clock wraps between two packets: each source's delays must run on.
TEST(FeedbackGenerator, QueuingDelayIsUnharmedByTheWrapOfEitherClock)
{
    CFeedbackGenerator generator(0, nullptr);
    uint32_t tx = 0xFFFFFFFFU - 2000;  // 0.1 ms: wraps 200 ms in
    uint32_t rx = 0xFFFFFFFFU - 1000;  // wraps 100 ms in
    NetworkMetricFeedback feedback{0, 0, 0.0f};
    for (uint32_t now = 0; now < 400; now += 10) {
        generator.OnDataReceived(now, 1, static_cast<uint16_t>(now), LENGTH, tx, rx);
        tx += 100;
        rx += 100;
        generator.GetNetworkMetricFeedback(now, &feedback);
        ASSERT_EQ(feedback.qdelay, 0U) << "at " << now;
    }
}

TEST(FeedbackGenerator, TheTagReachesItemsThatAreStillFree)
{
    CapturedLog& log = CapturedLog::Install();
    log.onlyLevel = VURO_LOG_LEVEL_VERBOSE;
    CFeedbackGenerator generator(2, nullptr);
    generator.SetTag("rx7");
    generator.OnDataReceived(40, 9, 3, LENGTH, 123459, 123999);
    const std::vector<std::string> texts = log.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0],
              "rx7 [trel] CFeedbackGenerator::OnDataReceived, sourceId=9, sequence=3, length=1000, "
              "nowTick=40, txTimestamp=12345, rxTimestamp=12399 this=" +
                  Address(&generator));
    for (const char* member : {"CQosNetworkPacketLossRatio::Notify", "CNetworkQDelay::Notify", "CRateMeter::measure"}) {
        const std::vector<std::string> lines = log.Containing(member);
        ASSERT_FALSE(lines.empty()) << member;
        EXPECT_EQ(lines[0].rfind("rx7 [trel] ", 0), 0U) << lines[0];
    }
    EXPECT_EQ(log.Containing("CNetworkQDelay::Notify, delay=54, tickNow=40, tickTx=12345, tickRx=12399").size(), 1U);
}

TEST(FeedbackGenerator, ItemsInCallerMemoryFollowTheirCount)
{
    const size_t bytes = CFeedbackGenerator::ITEM_COUNT_BYTES + 3 * sizeof(CFeedbackItem);
    auto memory = std::make_unique<std::max_align_t[]>(bytes / sizeof(std::max_align_t) + 1);
    std::memset(memory.get(), 0xA5, bytes);
    {
        CFeedbackGenerator generator(3, memory.get());
        uint64_t count = 0;
        std::memcpy(&count, memory.get(), sizeof count);
        EXPECT_EQ(count, 3U);
        EXPECT_EQ(&generator.Item(0),
                  reinterpret_cast<CFeedbackItem*>(reinterpret_cast<unsigned char*>(memory.get()) + 8));
        Source source{1};
        EXPECT_EQ(source.Send(generator, 0), 1);
        EXPECT_FALSE(generator.Item(0).IsFree());
        EXPECT_TRUE(generator.Item(2).IsFree());
    }
}

}  // namespace
}  // namespace DALKVURO::trel
