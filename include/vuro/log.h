/*
 * Logging. libvuro keeps no log of its own: every diagnostic line is offered to
 * the host through two callbacks.
 *
 * Call order: install both callbacks once, before or after creating objects.
 * Until the is-logging callback is installed nothing is composed, and until the
 * trace callback is installed nothing is delivered. A callback can be replaced
 * at any time; there is no way to uninstall one, but installing NULL is safe and
 * turns that side off (NULL is-logging answers "no" for every level).
 *
 * Threads: the callbacks run on whichever thread made the library call that
 * logs, inside that call, and may run on several threads at once.
 */
#ifndef VURO_LOG_H
#define VURO_LOG_H

#include <stdbool.h>
#include <stdint.h>

#include "vuro/export.h"

VURO_EXTERN_C_BEGIN

/* The levels a line is offered at. A value outside 0..4 reaches the host as 1. */
typedef enum VURO_LOG_LEVEL {
    VURO_LOG_LEVEL_VERBOSE = 0, /* per-call detail, metric and event lines */
    VURO_LOG_LEVEL_DEBUG = 1,   /* decision details, bridge input */
    VURO_LOG_LEVEL_INFO = 2,    /* state changes, periodic status */
    VURO_LOG_LEVEL_WARNING = 3, /* anomalies the library survives */
    VURO_LOG_LEVEL_ERROR = 4    /* rejected input, failed calls */
} VURO_LOG_LEVEL;

/* Answers whether lines of this level are wanted; true lets the line be composed. */
typedef bool (*vuro_log_is_logging_func)(int32_t level);

/* Receives one finished line. The text is NUL-terminated, has no trailing line
 * feed unless the line itself ends in one, and is valid only during the call. */
typedef void (*vuro_log_trace_func)(int32_t level, const char* message);

/* Installs (or replaces) the is-logging callback. */
VURO_API void vuro_log_set_is_logging_func(vuro_log_is_logging_func fn);

/* Installs (or replaces) the trace callback. */
VURO_API void vuro_log_set_trace_func(vuro_log_trace_func fn);

VURO_EXTERN_C_END

#endif /* VURO_LOG_H */
