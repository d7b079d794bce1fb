// The header's message form: "DALKVURO::CRsFecHeader::<method>:<code> <body>",
// always at the error level. The codes are stable message numbers that hosts
// match on; each body ends with its own line feed or two.
#pragma once

#include "frame/log.h"

#define FEC_HEADER_LOG(method, code, body) VURO_LOG(ERROR, "DALKVURO::CRsFecHeader::" method ":" #code " " << body)

// Shared by both versions' readers.
#define FEC_HEADER_SYMBOL_COUNT_MESSAGE(processed, counter)                                                         \
    "The number of processed symbols (=" << (processed)                                                             \
                                         << ") is different from the source symbol counter (=" << unsigned{counter} \
                                         << ")\n"
