#include "vuro/trel/feedback_generator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "vuro/log.h"
#include "vuro/trel_bridge.h"

extern "C" uint32_t vuro_c99_first_feedback_rate(uint32_t length);

namespace {

using DALKVURO::trel::IQoSFeedbackGenerator;
using DALKVURO::trel::NetworkMetricFeedback;

constexpr auto POLICY = DALKVURO::trel::ADJUSTMENT_POLICY_DELAY_BASED;

// Sources whose ids differ, each sending one packet at `now`; the answers in order.
std::vector<int32_t> NewSources(IQoSFeedbackGenerator* generator, uint32_t count, uint32_t now)
{
    std::vector<int32_t> answers;
    for (uint32_t id = 100; id < 100 + count; ++id) {
        answers.push_back(generator->OnDataReceived(now, id, 1, 1000, 10, 20));
    }
    return answers;
}

TEST(ApiFeedbackGenerator, CreateTracksTheSourcesAskedForOrEight)
{
    IQoSFeedbackGenerator* eight = DALKVURO::trel::CreateFeedbackGenerator(0, POLICY);
    const std::vector<int32_t> answers = NewSources(eight, 9, 0);
    EXPECT_EQ(answers.front(), 1);
    EXPECT_EQ(answers[7], 0);
    EXPECT_EQ(answers[8], 2);
    DALKVURO::trel::DestroyFeedbackGenerator(eight);

    IQoSFeedbackGenerator* three = DALKVURO::trel::CreateFeedbackGenerator(3, POLICY);
    EXPECT_EQ(NewSources(three, 4, 0).back(), 2);
    DALKVURO::trel::DestroyFeedbackGenerator(three);
    DALKVURO::trel::DestroyFeedbackGenerator(nullptr);
}

// Both memories come from the host's allocator; ASan watches every byte.
TEST(ApiFeedbackGenerator, RunsInTheHostsMemory)
{
    EXPECT_EQ(DALKVURO::trel::InitFeedbackGenerator(nullptr, nullptr, 3, POLICY), nullptr);
    for (const auto& [asked, tracked] : {std::pair<unsigned, unsigned>{3, 3}, {0, 8}}) {
        void* generatorMemory = std::malloc(DALKVURO::trel::GetFeedbackGeneratorSize());
        const size_t itemBytes = 8 + tracked * size_t{DALKVURO::trel::GetFeedbackItemSize()};
        void* itemMemory = std::malloc(itemBytes);
        ASSERT_NE(generatorMemory, nullptr);
        ASSERT_NE(itemMemory, nullptr);

        IQoSFeedbackGenerator* generator =
            DALKVURO::trel::InitFeedbackGenerator(generatorMemory, itemMemory, asked, POLICY);
        EXPECT_EQ(static_cast<void*>(generator), generatorMemory);
        uint64_t count = 0;
        std::memcpy(&count, itemMemory, sizeof count);
        EXPECT_EQ(count, tracked);

        generator->SetTag("host memory");
        const std::vector<int32_t> answers = NewSources(generator, tracked + 1, 0);
        EXPECT_EQ(answers.back(), 2);
        NetworkMetricFeedback feedback{0, 0, 0.0f};
        generator->GetNetworkMetricFeedback(0, &feedback);
        EXPECT_EQ(feedback.receiveRate, 1000U * tracked);
        DALKVURO::trel::DeinitFeedbackGenerator(generator);
        std::free(itemMemory);
        std::free(generatorMemory);
    }

    // Without item memory the generator keeps its items itself and frees them.
    void* generatorMemory = std::malloc(DALKVURO::trel::GetFeedbackGeneratorSize());
    IQoSFeedbackGenerator* generator = DALKVURO::trel::InitFeedbackGenerator(generatorMemory, nullptr, 2, POLICY);
    EXPECT_EQ(NewSources(generator, 3, 0).back(), 2);
    DALKVURO::trel::DeinitFeedbackGenerator(generator);
    std::free(generatorMemory);
}

struct Bridge {
    VuroTrelFeedbackGenerator* handle = vuro_trel_feedback_generator_new();
    ~Bridge() { vuro_trel_feedback_generator_destroy(handle); }
    int Receive(uint32_t now, uint32_t source, uint16_t seq, uint32_t length, uint32_t tx, uint32_t rx,
                NetworkMetricFeedback* out)
    {
        return vuro_trel_feedback_generator_on_rtp_received(handle, now, source, seq, length, tx, rx, out);
    }
};

std::vector<std::pair<int32_t, std::string>> g_lines;

TEST(ApiFeedbackGeneratorBridge, AnswersFeedbackDueAndFillsOutOnlyThen)
{
    g_lines.clear();
    vuro_log_set_is_logging_func([](int32_t level) { return level == VURO_LOG_LEVEL_DEBUG; });
    vuro_log_set_trace_func([](int32_t level, const char* text) { g_lines.emplace_back(level, text); });

    Bridge bridge;
    NetworkMetricFeedback out{1, 2, 3.0f};
    EXPECT_EQ(bridge.Receive(1000, 77, 65535, 1200, 10009, 10509, &out), 1);
    EXPECT_EQ(out.receiveRate, 1200U);
    EXPECT_EQ(out.qdelay, 0U);
    EXPECT_EQ(out.lossRatio, 0.0f);  // the bridge's own record starts at 0
    ASSERT_EQ(g_lines.size(), 2U);
    EXPECT_EQ(g_lines[0].second,
              "[vuro_trel_rtcp_handler_on_rtp_received] - , now=1000, source_id=77, vuro_seq=65535, length=1200, "
              "timestamp_tx=10009, timestamp_rx=10509");
    EXPECT_EQ(g_lines[1].second,
              "[vuro_trel_rtcp_handler_on_rtp_received] - FEEDBACK_ACTION - , source_id=77, receive_rate=1200, "
              "qdelay=0, loss_ratio=0");

    g_lines.clear();
    out = NetworkMetricFeedback{1, 2, 3.0f};
    EXPECT_EQ(bridge.Receive(1010, 77, 0, 1200, 10109, 10609, &out), 0);
    EXPECT_EQ(out.receiveRate, 1U);
    EXPECT_EQ(out.qdelay, 2U);
    EXPECT_EQ(g_lines.size(), 1U);

    for (uint32_t source = 1; source <= 7; ++source) {
        bridge.Receive(1020, source, 0, 100, 0, 0, &out);
    }
    g_lines.clear();
    EXPECT_EQ(bridge.Receive(1030, 9, 0, 100, 0, 0, &out), 2);  // a ninth source
    EXPECT_EQ(out.receiveRate, 1U);
    ASSERT_EQ(g_lines.size(), 1U);
    EXPECT_EQ(g_lines[0].first, VURO_LOG_LEVEL_DEBUG);

    EXPECT_EQ(vuro_c99_first_feedback_rate(900), 900U);
}

// A stream whose rate, loss and queue are known, across the wrap of the tick,
// the sequence number and both 0.1 ms clocks.
TEST(ApiFeedbackGeneratorBridge, FeedbackMatchesAKnownStreamAcrossEveryWrap)
{
    constexpr uint32_t PACKET_INTERVAL_MS = 20;
    constexpr uint32_t LENGTH = 1200;
    constexpr uint32_t LOSS_EVERY = 10;  // every tenth packet is lost: 10 %
    constexpr uint32_t QUEUE_FROM_MS = 4000;
    constexpr uint32_t QUEUE_MS = 40;
    constexpr uint32_t BASE_DELAY_MS = 30;
    constexpr double RECEIVED_RATE = LENGTH * 1000.0 / PACKET_INTERVAL_MS * (1.0 - 1.0 / LOSS_EVERY);

    const uint32_t start = 0xFFFFFFFFU - 2000;  // the tick wraps after 2 s
    uint16_t seq = 65500;                       // the sequence number after 0.7 s
    uint32_t tx = 0xFFFFFFFFU - 60000;          // the send clock after 6 s
    const uint32_t clockOffset = 0x7F000000U;   // the receive clock after about 7 s

    Bridge bridge;
    int feedbacks = 0;
    uint32_t lastFeedback = 0;
    bool queuedSinceLastFeedback = false;
    bool emptySinceLastFeedback = false;
    for (uint32_t elapsed = 0; elapsed < 12000; elapsed += PACKET_INTERVAL_MS) {
        const uint32_t now = start + elapsed;
        const uint32_t queue = elapsed >= QUEUE_FROM_MS ? QUEUE_MS : 0;
        const uint32_t rx = tx + clockOffset + (BASE_DELAY_MS + queue) * 10;
        const bool lost = seq % LOSS_EVERY == 0;
        if (!lost) {
            (queue != 0 ? queuedSinceLastFeedback : emptySinceLastFeedback) = true;
            NetworkMetricFeedback out{0, 0, -1.0f};
            if (bridge.Receive(now, 0x5EED, seq, LENGTH, tx, rx, &out) == 1) {
                ++feedbacks;
                // At the first packet 250 ms on, or earlier; a lost packet may delay it.
                EXPECT_LE(elapsed - lastFeedback, 250 + 2 * PACKET_INTERVAL_MS);
                lastFeedback = elapsed;
                if (elapsed >= 1500) {  // the one-second windows are full
                    // A bucket that began before the window is left out whole, so
                    // the meter reads low by up to one bucket (100 ms and a packet);
                    // holding both its ends, the window may hold one packet more.
                    EXPECT_LE(out.receiveRate, RECEIVED_RATE + LENGTH) << "at " << elapsed;
                    EXPECT_GE(out.receiveRate, 0.86 * RECEIVED_RATE) << "at " << elapsed;
                    EXPECT_NEAR(out.lossRatio, 0.1, 0.03) << "at " << elapsed;
                }
                if (!queuedSinceLastFeedback) {
                    EXPECT_EQ(out.qdelay, 0U) << "at " << elapsed;
                } else if (!emptySinceLastFeedback) {
                    EXPECT_EQ(out.qdelay, QUEUE_MS * 10) << "at " << elapsed;
                }
                queuedSinceLastFeedback = false;
                emptySinceLastFeedback = false;
            }
        }
        ++seq;
        tx += PACKET_INTERVAL_MS * 10;
    }
    EXPECT_GE(feedbacks, 12000 / (250 + 2 * PACKET_INTERVAL_MS));
}

}  // namespace
