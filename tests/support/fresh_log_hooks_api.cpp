// Tests install logging callbacks of their own. Under CTest each test has a
// process to itself; run directly, all of a program's tests share one. So that
// they pass either way and in any order, every test starts with no callbacks
// installed, which declines every level and delivers nothing as a fresh
// process does, and is left that way when it ends, whatever it installed.
#include <gtest/gtest.h>

#include "vuro/log.h"

namespace {

void PutBack()
{
    vuro_log_set_is_logging_func(nullptr);
    vuro_log_set_trace_func(nullptr);
}

class FreshLogHooks final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& /*test*/) override { PutBack(); }
    void OnTestEnd(const ::testing::TestInfo& /*test*/) override { PutBack(); }
};

// GoogleTest owns and deletes the listeners it is given.
const bool g_appended = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLogHooks);
    return true;
}();

}  // namespace
