// The frame of every quality-of-service log line: the object's tag, " [trel] ",
// the body, and the object's address. Used inside member functions of classes
// that hold their tag in `m_tag`.
#pragma once

#include "frame/log.h"

// For a line written on behalf of an object by code outside its members.
#define TREL_LOG_FOR(level, tag, object, body) \
    VURO_LOG_AT(level, (tag) << " [trel] " << body << " this=" << static_cast<const void*>(object))

// At a level chosen at run time.
#define TREL_LOG_AT(level, body) TREL_LOG_FOR(level, m_tag, this, body)

#define TREL_LOG(LEVEL, body) TREL_LOG_AT(VURO_LOG_LEVEL_##LEVEL, body)
