/*
 * Looks codecs up in a map and builds missing ones, all under one lock; lookups leave the count
 * alone, so a scheme must add its reference first, or the 0 to 1 step would free codecs already
 * handed out.
 */
#include "fec/code/fec_codec_cache.h"

#include "fec/code/gf_tables_init.h"
#include "frame/mutex.h"

namespace DALKVURO {

std::map<uint32_t, FecCodec*> FecCodecMap;
uint32_t FecCodecRefCount = 0;

namespace {
uint32_t CodecKey(int32_t k, int32_t n)
{
    // For k = 10 and n = 14 the key is 0x000A000E; the mask keeps a negative n out of k's half.
    return (static_cast<uint32_t>(k) << 16) | (static_cast<uint32_t>(n) & 0xFFFFU);
}
}  // namespace

void ClearFecCodecCache()
{
    for (auto& entry : FecCodecMap) {
        FreeFecCodec(entry.second);
    }
    FecCodecMap.clear();
}

void FecCodecCacheAddRef()
{
    CVuroMutexGuard guard(FecCodecMutex);
    if (FecCodecRefCount == 0) {
        ClearFecCodecCache();
        FecCodecRefCount = 1;
    } else {
        ++FecCodecRefCount;
    }
}

void FecCodecCacheRelease()
{
    CVuroMutexGuard guard(FecCodecMutex);
    // Testing for 0 as well as 1 keeps an unmatched release from wrapping the unsigned count.
    if (FecCodecRefCount <= 1) {
        FecCodecRefCount = 0;
        ClearFecCodecCache();
    } else {
        --FecCodecRefCount;
    }
}

const FecCodec* GetCachedFecCodec(int32_t k, int32_t n)
{
    CVuroMutexGuard guard(FecCodecMutex);
    const uint32_t key = CodecKey(k, n);
    const auto found = FecCodecMap.find(key);
    if (found != FecCodecMap.end()) {
        return found->second;
    }
    FillGfTablesLocked();
    FecCodec* codec = BuildFecCodec(k, n);
    // A failed build is not cached, so the next call tries again.
    if (codec != nullptr) {
        FecCodecMap.emplace(key, codec);
    }
    return codec;
}

}  // namespace DALKVURO
