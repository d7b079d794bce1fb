// The frame of every quality-of-service log line: the object's tag, " [trel] ",
// the body, and the object's address. Used inside member functions of classes
// that hold their tag in `m_tag`.
#pragma once

#include "frame/log.h"

#define TREL_LOG(LEVEL, body) VURO_LOG(LEVEL, m_tag << " [trel] " << body << " this=" << static_cast<const void*>(this))
