// Counts every allocation of the test program, the shared library's included,
// to show that a warm encoder allocates nothing per packet or per block.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "vuro/fec_encoder.h"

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

namespace {
std::atomic<long> g_allocations{0};
}

#if VURO_COUNT_ALLOCATIONS
void* operator new(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, size_t /*size*/) noexcept
{
    std::free(memory);
}
#endif

namespace {

void CountRepair(void* ctx, const uint8_t* /*packet*/, size_t length, uint32_t /*seq*/, uint32_t /*timestamp*/)
{
    *static_cast<size_t*>(ctx) += length;
}

TEST(ApiFecEncoderAllocation, AWarmEncoderAllocatesNothing)
{
    if (!VURO_COUNT_ALLOCATIONS) {
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    }
    size_t repairBytes = 0;
    CVuroRSRecoveryEncoder* encoder =
        newCVuroRSRecoveryEncoderWithoutGetFecLevel(&repairBytes, CountRepair, 40, 8, false, 1);
    // 1490-byte packets are split; 40 of them overflow a block and leave some for the next.
    const std::vector<uint8_t> payload(1490, 0x5A);
    const size_t sizes[] = {1200, 1490, 60};
    uint16_t seq = 0;
    auto blocks = [&](int count) {
        for (int b = 0; b < count; ++b) {
            for (int i = 0; i < 40; ++i) {
                CVuroRSRecoveryEncoder_addMediaPacket(encoder, 9, seq++, payload.data(), sizes[(b + i) % 3], false);
            }
        }
    };
    const long atStart = g_allocations.load();
    blocks(4);
    const long before = g_allocations.load();
    EXPECT_GT(before, atStart);  // the slots' buffers: the library's allocations are counted
    const size_t sentBefore = repairBytes;
    blocks(50);
    EXPECT_EQ(g_allocations.load() - before, 0);
    EXPECT_GT(repairBytes, sentBefore);
    deleteCVuroRSRecoveryEncoder(encoder);
}

}  // namespace
