#include "fec/header/bit_map.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

#include "frame/bit_count.h"

namespace DALKVURO {
namespace {

// The maps' definition, bit by bit: bit b lies in byte b / 8 under 0x80 >> (b % 8).
bool BitOf(const uint8_t* map, size_t bit)
{
    return ((map[bit / 8] >> (7 - bit % 8)) & 1U) != 0;
}

// The readers take the maps a word at a time, with a short last word for the 14-byte
// present maps; they must agree with the definition at every end and for sparse,
// dense and empty maps.
TEST(BitMap, WordReadersAgreeWithTheBitByBitDefinition)
{
    std::mt19937_64 random(20261231);
    for (const size_t bytes : {size_t{14}, size_t{16}}) {
        for (int round = 0; round < 400; ++round) {
            std::array<uint8_t, 16> map{};
            const int density = round % 4;  // empty, sparse, dense, full
            for (size_t i = 0; i < bytes; ++i) {
                const auto r = static_cast<uint8_t>(random());
                map[i] = density == 0   ? 0
                         : density == 1 ? static_cast<uint8_t>(r & (r >> 3) & 0x41)
                         : density == 2 ? r
                                        : 0xFF;
            }
            int32_t highest = -1;
            uint32_t below = 0;
            for (size_t end = 0; end <= 8 * bytes + 9; ++end) {
                ASSERT_EQ(bitmap::CountBelow(map.data(), bytes, end), below) << bytes << " bytes, end " << end;
                if (end < 8 * bytes && BitOf(map.data(), end)) {
                    ++below;
                    highest = static_cast<int32_t>(end);
                }
            }
            EXPECT_EQ(bitmap::Highest(map.data(), bytes), highest);
            EXPECT_EQ(bitmap::IsClear(map.data(), bytes), highest < 0);
        }
    }
}

TEST(BitMap, CountBitsCountsEveryBit)
{
    std::mt19937_64 random(7);
    for (int round = 0; round < 1000; ++round) {
        const uint64_t v = round < 64 ? uint64_t{1} << round : random() & random();
        uint32_t expected = 0;
        for (uint32_t b = 0; b < 64; ++b) {
            expected += static_cast<uint32_t>((v >> b) & 1U);
        }
        EXPECT_EQ(CountBits(v), expected) << v;
    }
    EXPECT_EQ(CountBits(~uint64_t{0}), 64U);
}

}  // namespace
}  // namespace DALKVURO
