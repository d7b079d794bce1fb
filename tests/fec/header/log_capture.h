// Collects the library's log lines during one test. The hooks installed here are
// put back when the test ends (tests/support/fresh_log_hooks_unit.cpp), so they
// touch no other test.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "frame/log.h"

namespace DALKVURO::testing {

inline std::vector<std::pair<int32_t, std::string>>& CapturedLines()
{
    static std::vector<std::pair<int32_t, std::string>> lines;
    return lines;
}

// Installs hooks that accept every level and keep every line.
inline void CaptureLog()
{
    CapturedLines().clear();
    SetHostIsLogging([](int32_t) { return true; });
    SetHostTrace([](int32_t level, const char* text) { CapturedLines().emplace_back(level, text); });
}

// The lines that contain `needle`.
inline size_t CountLines(const std::string& needle)
{
    size_t count = 0;
    for (const auto& line : CapturedLines()) {
        count += line.second.find(needle) != std::string::npos ? 1 : 0;
    }
    return count;
}

}  // namespace DALKVURO::testing
