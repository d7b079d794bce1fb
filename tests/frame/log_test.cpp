#include "frame/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The hooks start from their defaults in every test: CTest starts a process per
// test, and in one process they are put back after each test
// (tests/support/fresh_log_hooks_unit.cpp).
namespace DALKVURO {
namespace {

struct Seen {
    std::vector<int32_t> asked;
    std::vector<std::pair<int32_t, std::string>> lines;
    bool answer = true;
};
Seen g_seen;

bool IsLogging(int32_t level)
{
    g_seen.asked.push_back(level);
    return g_seen.answer;
}

void Trace(int32_t level, const char* text)
{
    g_seen.lines.emplace_back(level, text);
}

int g_composed = 0;
int Composed()
{
    ++g_composed;
    return 7;
}

void ResetSeen()
{
    g_seen = Seen{};
    g_composed = 0;
}

TEST(Log, NothingIsComposedBeforeTheHostInstallsItsCallbacks)
{
    ResetSeen();
    VURO_LOG(ERROR, "value=" << Composed());
    EXPECT_EQ(g_composed, 0);
}

TEST(Log, WithOnlyTheTraceCallbackNothingIsDelivered)
{
    ResetSeen();
    SetHostTrace(&Trace);
    VURO_LOG(ERROR, "value=" << Composed());
    EXPECT_EQ(g_composed, 0);
    EXPECT_TRUE(g_seen.lines.empty());
}

TEST(Log, WithOnlyTheIsLoggingCallbackLinesAreComposedAndDropped)
{
    ResetSeen();
    SetHostIsLogging(&IsLogging);
    VURO_LOG(INFO, "value=" << Composed());
    EXPECT_EQ(g_composed, 1);
    EXPECT_EQ(g_seen.asked, std::vector<int32_t>{2});
    EXPECT_TRUE(g_seen.lines.empty());
}

TEST(Log, DeclinedLevelsAreNotComposed)
{
    ResetSeen();
    SetHostIsLogging(&IsLogging);
    SetHostTrace(&Trace);
    g_seen.answer = false;
    VURO_LOG(WARNING, "value=" << Composed());
    EXPECT_EQ(g_composed, 0);
    EXPECT_TRUE(g_seen.lines.empty());
}

TEST(Log, LevelsOutsideZeroToFourReachTheHostAsDebug)
{
    ResetSeen();
    SetHostIsLogging(&IsLogging);
    SetHostTrace(&Trace);
    for (const uint32_t level : {0U, 4U, 5U, 0xFFFFFFFFU}) {
        VURO_LOG_AT(level, "level " << level);
    }
    const std::vector<int32_t> expected{0, 4, 1, 1};
    EXPECT_EQ(g_seen.asked, expected);
    ASSERT_EQ(g_seen.lines.size(), 4U);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_seen.lines[i].first, expected[i]);
    }
    EXPECT_EQ(g_seen.lines[3].second, "level 4294967295");
}

TEST(Log, NumbersAndBytesAreWrittenInDecimalWithDefaultFloatFormat)
{
    ResetSeen();
    SetHostIsLogging(&IsLogging);
    SetHostTrace(&Trace);
    const uint8_t byte = 65;
    const int32_t negative = -12;
    const float ratio = 0.1234567F;
    VURO_LOG(DEBUG, "byte=" << static_cast<unsigned>(byte) << ", n=" << negative << ", ratio=" << ratio
                            << ", big=" << 1234567.0F);
    ASSERT_EQ(g_seen.lines.size(), 1U);
    EXPECT_EQ(g_seen.lines[0].second, "byte=65, n=-12, ratio=0.123457, big=1.23457e+06");
}

TEST(Log, NullCallbacksAreSafeAndTurnLoggingOff)
{
    ResetSeen();
    SetHostIsLogging(nullptr);
    SetHostTrace(nullptr);
    VURO_LOG(ERROR, "value=" << Composed());
    EXPECT_EQ(g_composed, 0);
    SetHostIsLogging(&IsLogging);
    VURO_LOG(ERROR, "value=" << Composed());  // composed, then dropped by the null trace callback
    EXPECT_EQ(g_composed, 1);
}

}  // namespace
}  // namespace DALKVURO
