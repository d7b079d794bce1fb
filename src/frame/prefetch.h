// Asking for memory before it is read, where the compiler offers a way to say so.
#pragma once

namespace DALKVURO {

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
