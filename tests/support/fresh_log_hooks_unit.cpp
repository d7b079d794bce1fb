// Tests install logging callbacks of their own. Under CTest each test has a
// process to itself; run directly, all of a program's tests share one. So that
// they pass either way and in any order, every test starts with the hooks a
// fresh process has, and they are put back when it ends, whatever it installed.
#include <gtest/gtest.h>

#include "frame/log.h"

namespace DALKVURO {
namespace {

class FreshLogHooks final : public ::testing::EmptyTestEventListener {
public:
    // No test has run yet, so the hooks are still the ones a process starts with.
    void OnTestProgramStart(const ::testing::UnitTest& /*unitTest*/) override
    {
        m_isEnabled = vuroLogIsEnabled.load(std::memory_order_acquire);
        m_trace = vuroLogTrace.load(std::memory_order_acquire);
    }
    void OnTestStart(const ::testing::TestInfo& /*test*/) override { PutBack(); }
    void OnTestEnd(const ::testing::TestInfo& /*test*/) override { PutBack(); }

private:
    void PutBack()
    {
        // The host's callbacks are forgotten too, so that none outlives its test.
        SetHostIsLogging(nullptr);
        SetHostTrace(nullptr);
        vuroLogIsEnabled.store(m_isEnabled, std::memory_order_release);
        vuroLogTrace.store(m_trace, std::memory_order_release);
    }

    LogIsEnabledHook m_isEnabled = nullptr;
    LogTraceHook m_trace = nullptr;
};

// GoogleTest owns and deletes the listeners it is given.
const bool g_appended = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLogHooks);
    return true;
}();

}  // namespace
}  // namespace DALKVURO
