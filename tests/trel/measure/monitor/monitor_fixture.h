// What the monitor tests share: a sink that records what it is told, the log
// lines of the test, and feedback built in milliseconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/log.h"
#include "vuro/trel/network_monitor.hpp"

namespace DALKVURO::trel::testing {

struct SeenReport {
    uint32_t now;
    uint32_t state;
    NetworkMonitorReport report;
    INetworkMonitor* monitor;
};

class RecordingSink : public INetworkMonitorSink {
public:
    void OnNetworkMonitorReport(uint32_t now, uint32_t state, const NetworkMonitorReport* report,
                                INetworkMonitor* monitor) override
    {
        seen.push_back({now, state, *report, monitor});
    }
    uint32_t LastState() const { return seen.empty() ? 0xDEADBEEF : seen.back().state; }

    std::vector<SeenReport> seen;
};

struct LogLineSeen {
    int32_t level;
    std::string text;
};

// The hooks installed here stay for the test, and are put back when it ends
// (tests/support/fresh_log_hooks_unit.cpp).
inline std::vector<LogLineSeen>& CaptureLog()
{
    static std::vector<LogLineSeen> lines;
    SetHostIsLogging([](int32_t) { return true; });
    SetHostTrace([](int32_t level, const char* text) { lines.push_back({level, text}); });
    lines.clear();
    return lines;
}

// The lines that contain `part`.
inline std::vector<LogLineSeen> LinesWith(const std::vector<LogLineSeen>& lines, const std::string& part)
{
    std::vector<LogLineSeen> found;
    for (const LogLineSeen& line : lines) {
        if (line.text.find(part) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

constexpr uint32_t SOME_RECEIVE_RATE = 125000;

// A feedback with its delays given in milliseconds.
inline NetworkMonitorFeedback FeedbackMs(uint32_t qdelayMs, uint32_t rttMs, float lossRate,
                                         uint32_t receiveRate = SOME_RECEIVE_RATE)
{
    return {receiveRate, qdelayMs * 10, lossRate, 130000, 120, rttMs * 10};
}

}  // namespace DALKVURO::trel::testing
