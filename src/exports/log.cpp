/*
 * Passes the host's two logging callbacks on to the library's logger.
 */
#include "frame/log.h"
#include "vuro/log.h"

void vuro_log_set_is_logging_func(vuro_log_is_logging_func fn)
{
    DALKVURO::SetHostIsLogging(fn);
}

void vuro_log_set_trace_func(vuro_log_trace_func fn)
{
    DALKVURO::SetHostTrace(fn);
}
