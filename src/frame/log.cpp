#include "frame/log.h"

#include <string>

namespace DALKVURO {
namespace {

bool DeclineEveryLevel(uint32_t /*level*/)
{
    return false;
}
void DropLine(uint32_t /*level*/, const char* /*text*/) {}

std::atomic<vuro_log_is_logging_func> g_hostIsLogging{nullptr};
std::atomic<vuro_log_trace_func> g_hostTrace{nullptr};

// The host knows levels 0 to 4; anything else it is given as DEBUG.
int32_t HostLevel(uint32_t level)
{
    return level <= VURO_LOG_LEVEL_ERROR ? static_cast<int32_t>(level) : VURO_LOG_LEVEL_DEBUG;
}

bool AskHost(uint32_t level)
{
    const vuro_log_is_logging_func fn = g_hostIsLogging.load(std::memory_order_acquire);
    return fn != nullptr && fn(HostLevel(level));
}

void TraceToHost(uint32_t level, const char* text)
{
    const vuro_log_trace_func fn = g_hostTrace.load(std::memory_order_acquire);
    if (fn != nullptr) {
        fn(HostLevel(level), text);
    }
}

}  // namespace

std::atomic<LogIsEnabledHook> vuroLogIsEnabled{&DeclineEveryLevel};
std::atomic<LogTraceHook> vuroLogTrace{&DropLine};

LogLine::LogLine(uint32_t level) : m_level(level)
{
    m_stream.imbue(std::locale::classic());
}

LogLine::~LogLine()
{
    // The text handed out is ours and lives until the hook returns.
    const std::string text = m_stream.str();
    vuroLogTrace.load(std::memory_order_acquire)(m_level, text.c_str());
}

// The callback is stored before the hook is switched, so a site that already
// calls the adapter always finds one in place.
void SetHostIsLogging(vuro_log_is_logging_func fn)
{
    g_hostIsLogging.store(fn, std::memory_order_release);
    vuroLogIsEnabled.store(&AskHost, std::memory_order_release);
}

void SetHostTrace(vuro_log_trace_func fn)
{
    g_hostTrace.store(fn, std::memory_order_release);
    vuroLogTrace.store(&TraceToHost, std::memory_order_release);
}

}  // namespace DALKVURO
