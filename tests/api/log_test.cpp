/*
 * Calls one logging setter from C and the other from C++.
 */
#include "vuro/log.h"

#include <gtest/gtest.h>

extern "C" int vuro_c99_headers_link(void);

namespace {

TEST(ApiLog, TheSettersAreReachableFromC)
{
    EXPECT_EQ(vuro_c99_headers_link(), 1);
    vuro_log_set_trace_func(nullptr);
}

}  // namespace
