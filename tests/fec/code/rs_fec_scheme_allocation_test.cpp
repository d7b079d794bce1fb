// Counts every allocation of the test program, to show that a cached codec is all
// that Encode and Decode need.
#include <gtest/gtest.h>

#include "fec/code/block_fixture.h"
#include "fec/code/rs_fec_scheme.h"
#include "support/allocation_counter.h"

namespace DALKVURO {
namespace {

// The first Encode warms the cache for 64 of 128 symbols; the second Encode and the Decode then
// run between two readings of the allocation counter. Everything they need, output buffers
// included, is therefore built before the first reading.
TEST(RsFecSchemeAllocation, EncodeAndDecodeAllocateNothingOnceTheCodecIsCached)
{
    if (!vuro_test::COUNTS_ALLOCATIONS) {
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    }
    CRsFecScheme scheme;
    test::Block block(64, 128, std::vector<size_t>(64, 1202));
    // One short source brings zero padding into the measured calls.
    block.sourceSymbols[5].size = 77;
    const FecParams params = block.Params();
    std::vector<test::SymbolBuffer> buffers(64, test::SymbolBuffer(1202));
    std::vector<FecSymbol> out;
    for (auto& buffer : buffers) {
        out.push_back({buffer.data(), 0, 0});
    }
    ASSERT_EQ(scheme.Encode(&params, block.sourceSymbols.data(), block.repairSymbols.data()), FEC_OK);
    std::vector<FecSymbol> received;
    // Only repair symbols are received, so all 64 sources must be rebuilt, and out[5] is source 5.
    for (int s = 64; s < 128; ++s) {
        received.push_back(block.Received(s));
    }

    const long before = vuro_test::AllocationCount();
    ASSERT_EQ(scheme.Encode(&params, block.sourceSymbols.data(), block.repairSymbols.data()), FEC_OK);
    ASSERT_EQ(scheme.Decode(&params, received.data(), out.data()), FEC_OK);
    // Read the counter before the next line, whose vectors allocate.
    EXPECT_EQ(vuro_test::AllocationCount(), before);
    EXPECT_EQ(std::vector<uint8_t>(buffers[5].data(), buffers[5].data() + 1202), block.Padded(5, 1202));
}

}  // namespace
}  // namespace DALKVURO
