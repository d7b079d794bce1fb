#include "vuro/trel/network_monitor.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace DALKVURO::trel;

struct StateSink : INetworkMonitorSink {
    void OnNetworkMonitorReport(uint32_t, uint32_t state, const NetworkMonitorReport*, INetworkMonitor*) override
    {
        states.push_back(state);
    }
    std::vector<uint32_t> states;
};

// Five clean feedbacks over a long queue: only the loss-based monitor raises on
// the fifth, and a reported send failure makes only the TCP monitor lower.
std::vector<uint32_t> Behaviour(INetworkMonitor* monitor)
{
    StateSink sink;
    EXPECT_TRUE(monitor->AddSink(&sink));
    monitor->OnSendFail();
    const NetworkMonitorFeedback feedback = {125000, 2000, 0.0F, 125000, 100, 500};
    for (uint32_t i = 0; i < 5; ++i) {
        monitor->NotifyFeedback(100 * i, &feedback);
    }
    EXPECT_TRUE(monitor->RemoveSink(&sink));
    return sink.states;
}

TEST(ApiNetworkMonitor, TheFactoryPicksTheMonitorByPathAndPolicy)
{
    const std::vector<uint32_t> delayBased = {0, 0, 0, 0, 0};
    const std::vector<uint32_t> lossBased = {0, 0, 0, 0, BANDWIDTH_UP};
    const std::vector<uint32_t> tcp = {BANDWIDTH_DOWN, 0, 0, 0, 0};
    const struct {
        ConnectionType type;
        int policy;
        const std::vector<uint32_t>* states;
    } rows[] = {
        {CONNECTION_TYPE_UDP, ADJUSTMENT_POLICY_DELAY_BASED, &delayBased},
        {CONNECTION_TYPE_UDP, 7, &delayBased},
        {CONNECTION_TYPE_UDP, ADJUSTMENT_POLICY_LOSS_BASED, &lossBased},
        {CONNECTION_TYPE_TCP, ADJUSTMENT_POLICY_LOSS_BASED, &tcp},
        {CONNECTION_TYPE_TCP, ADJUSTMENT_POLICY_DELAY_BASED, &tcp},
    };
    for (const auto& row : rows) {
        INetworkMonitor* monitor = CreateNetworkMonitor(row.type, static_cast<AdjustmentPolicy>(row.policy));
        ASSERT_NE(monitor, nullptr);
        EXPECT_EQ(Behaviour(monitor), *row.states) << row.type << " " << row.policy;
        DestroyNetworkMonitor(monitor);
    }
}

TEST(ApiNetworkMonitor, AnUnknownPathGetsNoMonitorAndNullDestroysNothing)
{
    // A type the library does not know, as a host's number meets it at run time: as a
    // constant the compiler would reject the conversion.
    int unknownType = 2;
    EXPECT_EQ(CreateNetworkMonitor(static_cast<ConnectionType>(unknownType), ADJUSTMENT_POLICY_DELAY_BASED), nullptr);
    DestroyNetworkMonitor(nullptr);
}

TEST(ApiNetworkMonitor, OptionsAndTagAreReachedThroughTheInterface)
{
    INetworkMonitor* monitor = CreateNetworkMonitor(CONNECTION_TYPE_UDP, ADJUSTMENT_POLICY_LOSS_BASED);
    monitor->SetTag("host");
    const int32_t count = 1;
    EXPECT_EQ(monitor->SetOption(0, &count, sizeof(count)), 0);  // one clean feedback ends loss congestion
    EXPECT_EQ(monitor->SetOption(8, &count, sizeof(count)), -1);
    StateSink sink;
    monitor->AddSink(&sink);
    const NetworkMonitorFeedback feedback = {125000, 100, 0.0F, 125000, 100, 500};
    monitor->NotifyFeedback(0, &feedback);
    EXPECT_EQ(sink.states, std::vector<uint32_t>{BANDWIDTH_UP});
    DestroyNetworkMonitor(monitor);
}

}  // namespace
