// Collects the lines the library writes, with their levels, for tests that judge
// log output. The hooks installed in one test are put back when it ends
// (tests/support/fresh_log_hooks_unit.cpp), so they do not leak into another.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frame/log.h"

namespace DALKVURO::testing {

struct CapturedLog {
    std::vector<std::pair<int32_t, std::string>> lines;
    // Levels from this one up are accepted; the others are declined.
    int32_t lowestLevel = 0;
    int32_t onlyLevel = -1;

    static CapturedLog& Instance()
    {
        static CapturedLog log;
        return log;
    }

    // Installs the hooks and forgets what was seen; accepts every level.
    static CapturedLog& Install()
    {
        CapturedLog& log = Instance();
        log = CapturedLog{};
        SetHostIsLogging([](int32_t level) {
            const CapturedLog& l = Instance();
            return l.onlyLevel >= 0 ? level == l.onlyLevel : level >= l.lowestLevel;
        });
        SetHostTrace([](int32_t level, const char* text) { Instance().lines.emplace_back(level, text); });
        return log;
    }

    // An address as the library's lines print it.
    static std::string AddressText(const void* address)
    {
        std::ostringstream os;
        os << address;
        return os.str();
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& line : lines) {
            texts.push_back(line.second);
        }
        return texts;
    }

    // Lines whose text contains `part`.
    std::vector<std::string> Containing(const std::string& part) const
    {
        std::vector<std::string> found;
        for (const auto& line : lines) {
            if (line.second.find(part) != std::string::npos) {
                found.push_back(line.second);
            }
        }
        return found;
    }
};

}  // namespace DALKVURO::testing
