// Counts every allocation of the test program, to show that a cached codec is all
// that Encode and Decode need.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "fec/code/block_fixture.h"
#include "fec/code/rs_fec_scheme.h"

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
// The library's default array and non-throwing forms come through these two.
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

namespace DALKVURO {
namespace {

TEST(RsFecSchemeAllocation, EncodeAndDecodeAllocateNothingOnceTheCodecIsCached)
{
    if (!VURO_COUNT_ALLOCATIONS) {
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    }
    CRsFecScheme scheme;
    test::Block block(64, 128, std::vector<size_t>(64, 1202));
    block.sourceSymbols[5].size = 77;
    const FecParams params = block.Params();
    std::vector<test::SymbolBuffer> buffers(64, test::SymbolBuffer(1202));
    std::vector<FecSymbol> out;
    for (auto& buffer : buffers) {
        out.push_back({buffer.data(), 0, 0});
    }
    ASSERT_EQ(scheme.Encode(&params, block.sourceSymbols.data(), block.repairSymbols.data()), FEC_OK);
    std::vector<FecSymbol> received;
    for (int s = 64; s < 128; ++s) {
        received.push_back(block.Received(s));
    }

    const long before = g_allocations.load();
    ASSERT_EQ(scheme.Encode(&params, block.sourceSymbols.data(), block.repairSymbols.data()), FEC_OK);
    ASSERT_EQ(scheme.Decode(&params, received.data(), out.data()), FEC_OK);
    EXPECT_EQ(g_allocations.load(), before);
    EXPECT_EQ(std::vector<uint8_t>(buffers[5].data(), buffers[5].data() + 1202), block.Padded(5, 1202));
}

}  // namespace
}  // namespace DALKVURO
