// Memory as the processor moves it: in cache lines. Buffers that start on a line,
// and asking for a line before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace DALKVURO {

// Bytes of a cache line on the processors that matter here.
constexpr size_t CACHE_LINE_BYTES = 64;

struct CacheLineBytesDelete {
    void operator()(uint8_t* bytes) const { ::operator delete (bytes, std::align_val_t{CACHE_LINE_BYTES}); }
};
using AlignedBytes = std::unique_ptr<uint8_t[], CacheLineBytesDelete>;

// count bytes, not initialised, from the start of a cache line.
inline AlignedBytes NewAlignedBytes(size_t count)
{
    return AlignedBytes(static_cast<uint8_t*>(::operator new (count, std::align_val_t{CACHE_LINE_BYTES})));
}

// Starts bringing the cache line that holds `address` in for reading; nothing
// where the compiler has no such hint.
inline void PrefetchForReading(const void* address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    static_cast<void>(address);
#endif
}

}  // namespace DALKVURO
