// The process-wide cache of codecs: one per (k, n), built the first time a scheme
// asks for it and shared by every scheme of the process.
//
// The cache counts the live schemes. It forgets its codecs when the first scheme
// is created and when the last one is destroyed, so a codec handed out stays valid
// for as long as the scheme that asked for it lives. Every lookup, insertion and
// count change, and the one-time filling of the field tables, runs under
// FecCodecMutex; codecs are never changed once inserted and are read without it.
#pragma once

#include <cstdint>
#include <map>

#include "fec/code/fec_codec.h"

namespace DALKVURO {

// Keyed by (k << 16) | (n & 0xFFFF). Destroying the map at unload does not free the
// codecs it still points to: only emptying the cache does.
extern std::map<uint32_t, FecCodec*> FecCodecMap;
// Number of live FEC schemes.
extern uint32_t FecCodecRefCount;

// A new scheme exists; the first one starts from an empty cache.
void FecCodecCacheAddRef();
// A scheme is gone; when none is left, every cached codec is freed.
void FecCodecCacheRelease();
// The codec for (k, n), built and inserted on first use; null, with the map
// unchanged, unless 1 <= k <= n <= 255 or when memory runs out.
const FecCodec* GetCachedFecCodec(int32_t k, int32_t n);
// Frees every cached codec and empties the map, leaving the count. The caller holds
// FecCodecMutex and no scheme may be using a codec.
void ClearFecCodecCache();

}  // namespace DALKVURO
