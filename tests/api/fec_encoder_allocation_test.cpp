// Counts every allocation of the test program, the shared library's included,
// to show that a warm encoder allocates nothing per packet or per block.
#include <gtest/gtest.h>

#include <vector>

#include "support/allocation_counter.h"
#include "vuro/fec_encoder.h"

namespace {

void CountRepair(void* ctx, const uint8_t* /*packet*/, size_t length, uint32_t /*seq*/, uint32_t /*timestamp*/)
{
    *static_cast<size_t*>(ctx) += length;
}

TEST(ApiFecEncoderAllocation, AWarmEncoderAllocatesNothing)
{
    if (!vuro_test::COUNTS_ALLOCATIONS) {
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
    const long atStart = vuro_test::AllocationCount();
    blocks(4);
    const long before = vuro_test::AllocationCount();
    EXPECT_GT(before, atStart);  // the slots' buffers: the library's allocations are counted
    const size_t sentBefore = repairBytes;
    blocks(50);
    EXPECT_EQ(vuro_test::AllocationCount() - before, 0);
    EXPECT_GT(repairBytes, sentBefore);
    deleteCVuroRSRecoveryEncoder(encoder);
}

}  // namespace
