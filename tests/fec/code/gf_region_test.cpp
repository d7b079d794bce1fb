/*
 * Checks the region operations byte by byte against SlowMultiply, which uses no tables. Each test
 * builds repeatable source and destination bytes, runs the library call and compares the
 * destination with a result worked out separately. The tests also pin how the two operations treat
 * length: multiply-add works to the exact byte, XOR only in blocks of 32.
 */
#include "fec/code/gf_region.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fec/code/gf_reference.h"
#include "fec/code/gf_tables_init.h"

namespace DALKVURO {
namespace {

constexpr size_t GUARD_BYTES = 16;
constexpr uint8_t GUARD = 0xE7;

std::vector<uint8_t> Pattern(size_t len, unsigned seed)
{
    // The odd factor 131 runs through all 256 byte values, and i >> 8 shifts the sequence so that
    // it does not simply repeat every 256 bytes.
    std::vector<uint8_t> bytes(len);
    for (size_t i = 0; i < len; ++i) {
        bytes[i] = static_cast<uint8_t>((i * 131 + seed * 17 + (i >> 8)) & 0xFF);
    }
    return bytes;
}

TEST(GfRegion, MulAddUpdatesEveryByteOfTheRegionAndNothingBeyond)
{
    InitGfTables();
    // 5000 is longer than any symbol: the operation holds for every length.
    for (const int32_t len : {1, 31, 32, 33, 70, 1600, 1632, 5000}) {
        for (const uint8_t c : {uint8_t{1}, uint8_t{2}, uint8_t{0x8E}, uint8_t{0xFF}}) {
            const std::vector<uint8_t> src = Pattern(static_cast<size_t>(len), c);
            std::vector<uint8_t> dst = Pattern(static_cast<size_t>(len) + GUARD_BYTES, 7);
            for (size_t g = 0; g < GUARD_BYTES; ++g) {
                dst[static_cast<size_t>(len) + g] = GUARD;
            }
            // Copied after the guard is in place, so comparing whole vectors also catches a write
            // past len.
            std::vector<uint8_t> expected = dst;
            for (int32_t i = 0; i < len; ++i) {
                expected[i] ^= test::SlowMultiply(c, src[i]);
            }
            GfRegionMulAdd(dst.data(), src.data(), c, len);
            ASSERT_EQ(dst, expected) << "len=" << len << " c=" << unsigned{c};
        }
    }
}

TEST(GfRegion, MulAddByZeroOrOverNoBytesLeavesTheDestination)
{
    InitGfTables();
    const std::vector<uint8_t> src = Pattern(64, 1);
    const std::vector<uint8_t> before = Pattern(64, 2);
    std::vector<uint8_t> dst = before;
    GfRegionMulAdd(dst.data(), src.data(), 0, 64);
    GfRegionMulAdd(dst.data(), src.data(), 5, 0);
    // The length is signed, and a negative one must count as no bytes.
    GfRegionMulAdd(dst.data(), src.data(), 5, -3);
    EXPECT_EQ(dst, before);
}

TEST(GfRegion, XorCoversOnlyWholeBlocksOf32Bytes)
{
    const std::vector<uint8_t> src(70, 0xFF);
    std::vector<uint8_t> dst(70, 0x0F);
    GfRegionXor(dst.data(), src.data(), 31);
    EXPECT_EQ(dst, std::vector<uint8_t>(70, 0x0F));
    // 70 bytes hold two whole blocks: bytes 0 to 63 become 0x0F ^ 0xFF = 0xF0 and the last 6 stay.
    GfRegionXor(dst.data(), src.data(), 70);
    for (size_t i = 0; i < dst.size(); ++i) {
        EXPECT_EQ(dst[i], i < 64 ? 0xF0 : 0x0F) << i;
    }
}

}  // namespace
}  // namespace DALKVURO
