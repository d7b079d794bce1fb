// The two process-wide logging hooks and the macros every logging site uses.
//
// A site first asks `vuroLogIsEnabled` for its level. Only when the host says
// yes is the line composed, in a function of its own that is kept out of line,
// so a declined line costs one indirect call and the hot path carries no stream.
#pragma once

#include <atomic>
#include <cstdint>
#include <sstream>

#include "vuro/log.h"

namespace DALKVURO {

using LogIsEnabledHook = bool (*)(uint32_t level);
using LogTraceHook = void (*)(uint32_t level, const char* text);

// Point at defaults that decline everything until the host installs its callbacks.
extern std::atomic<LogIsEnabledHook> vuroLogIsEnabled;
extern std::atomic<LogTraceHook> vuroLogTrace;

// What the two exports do: store the host's callback, then route the hook to it.
void SetHostIsLogging(vuro_log_is_logging_func fn);
void SetHostTrace(vuro_log_trace_func fn);

inline bool LogIsEnabled(uint32_t level)
{
    return vuroLogIsEnabled.load(std::memory_order_acquire)(level);
}

// One line being composed; it is handed to the trace hook when it goes out of scope.
// Its stream uses the classic locale, so numbers read the same in every host.
class LogLine {
public:
    explicit LogLine(uint32_t level);
    ~LogLine();
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    std::ostream& Stream() { return m_stream; }

private:
    uint32_t m_level;
    std::ostringstream m_stream;
};

}  // namespace DALKVURO

#if defined(__GNUC__)
#define VURO_LOG_COLD __attribute__((noinline, cold))
#else
#define VURO_LOG_COLD
#endif

// Logs `body` (a chain of `<<` operands) at a numeric level.
#define VURO_LOG_AT(level, body)                                     \
    do {                                                             \
        const uint32_t vuroLogLevel_ = static_cast<uint32_t>(level); \
        if (::DALKVURO::LogIsEnabled(vuroLogLevel_)) {               \
            [&]() VURO_LOG_COLD {                                    \
                ::DALKVURO::LogLine vuroLogLine_(vuroLogLevel_);     \
                vuroLogLine_.Stream() << body;                       \
            }();                                                     \
        }                                                            \
    } while (0)

// Logs at a named level: VURO_LOG(WARNING, "value=" << value).
#define VURO_LOG(LEVEL, body) VURO_LOG_AT(VURO_LOG_LEVEL_##LEVEL, body)
