// Counts every allocation of a test program, the shared library's included, by
// replacing the global operator new. The library's array and non-throwing forms
// come through it. Include this in one file of a program only: a second
// replacement would not link.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// The sanitizers bring allocators of their own, which a replacement here would fight.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VURO_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VURO_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef VURO_COUNT_ALLOCATIONS
#define VURO_COUNT_ALLOCATIONS 1
#endif

namespace vuro_test {

// False under a sanitizer, where nothing is counted.
constexpr bool COUNTS_ALLOCATIONS = VURO_COUNT_ALLOCATIONS != 0;

inline std::atomic<long> g_allocations{0};

inline long AllocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

}  // namespace vuro_test

#if VURO_COUNT_ALLOCATIONS
void* operator new(std::size_t size)
{
    vuro_test::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept
{
    std::free(memory);
}
#endif
