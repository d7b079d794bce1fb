// Counts every allocation of a test program, the shared library's included, and
// the bytes its allocations still hold, by replacing the global operator new in
// its plain and its aligned forms. The library's array and non-throwing forms come
// through them. Include this in one file of a program only: a second replacement
// would not link.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
inline std::atomic<long> g_liveBytes{0};

inline long AllocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

// The bytes asked for by the allocations not yet freed, the allocator's own
// overhead left out, so that the figure is the same under any allocator.
inline long LiveBytes()
{
    return g_liveBytes.load(std::memory_order_relaxed);
}

namespace detail {

// Written just before the bytes handed out: a delete without a size or an
// alignment still finds what to free and how much to take off the count.
struct BlockHeader {
    void* start;  // what malloc gave
    std::size_t size;
};

inline void* Allocate(std::size_t size, std::size_t alignment) noexcept
{
    const std::size_t asked = size == 0 ? 1 : size;
    void* start = std::malloc(asked + sizeof(BlockHeader) + alignment - 1);
    if (start == nullptr) {
        return nullptr;
    }
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(start) + sizeof(BlockHeader);
    void* memory = reinterpret_cast<void*>((first + alignment - 1) & ~(std::uintptr_t{alignment} - 1));
    const BlockHeader header{start, asked};
    std::memcpy(static_cast<unsigned char*>(memory) - sizeof(BlockHeader), &header, sizeof(BlockHeader));
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_liveBytes.fetch_add(static_cast<long>(asked), std::memory_order_relaxed);
    return memory;
}

inline void Release(void* memory) noexcept
{
    if (memory == nullptr) {
        return;
    }
    // Found through the address as a number: a compiler that sees the new and the
    // delete of one object would take bytes before it for a fault.
    const auto* place =
        reinterpret_cast<const unsigned char*>(reinterpret_cast<std::uintptr_t>(memory) - sizeof(BlockHeader));
    BlockHeader header;
    std::memcpy(&header, place, sizeof(BlockHeader));
    g_liveBytes.fetch_sub(static_cast<long>(header.size), std::memory_order_relaxed);
    std::free(header.start);
}

}  // namespace detail
}  // namespace vuro_test

#if VURO_COUNT_ALLOCATIONS
void* operator new(std::size_t size)
{
    if (void* memory = vuro_test::detail::Allocate(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* memory = vuro_test::detail::Allocate(size, static_cast<std::size_t>(alignment))) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    vuro_test::detail::Release(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept
{
    vuro_test::detail::Release(memory);
}

void operator delete(void* memory, std::align_val_t /*alignment*/) noexcept
{
    vuro_test::detail::Release(memory);
}

void operator delete(void* memory, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept
{
    vuro_test::detail::Release(memory);
}
#endif
