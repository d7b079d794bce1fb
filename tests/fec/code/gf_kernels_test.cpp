#include "fec/code/gf_kernels.h"

#include <gtest/gtest.h>

#include <vector>

#include "fec/code/gf_reference.h"
#include "fec/code/gf_tables_init.h"
#include "fec/code/gf_vector_tables.h"

namespace DALKVURO {
namespace {

// What the processor's affine byte instruction computes: output bit i is the parity of
// byte 7 - i of the matrix ANDed with the input byte.
uint8_t ApplyAffine(uint64_t matrix, uint8_t x)
{
    unsigned result = 0;
    for (unsigned i = 0; i < 8; ++i) {
        const auto row = static_cast<unsigned>((matrix >> (8 * (7 - i))) & 0xFFU);
        result |= static_cast<unsigned>(__builtin_parity(row & x)) << i;
    }
    return static_cast<uint8_t>(result);
}

TEST(GfVectorTables, EveryConstantsTablesGiveItsProducts)
{
    for (unsigned c = 0; c < 256; ++c) {
        for (unsigned x = 0; x < 256; ++x) {
            const uint8_t expected = test::SlowMultiply(static_cast<uint8_t>(c), static_cast<uint8_t>(x));
            ASSERT_EQ(ApplyAffine(GfAffineMatrices[c], static_cast<uint8_t>(x)), expected) << c << " * " << x;
            ASSERT_EQ(GfNibbleMultiply(static_cast<uint8_t>(c), static_cast<uint8_t>(x)), expected) << c << " * " << x;
        }
    }
}

std::vector<uint8_t> Pattern(size_t len, unsigned seed)
{
    std::vector<uint8_t> bytes(len);
    uint32_t state = seed * 2654435761U + 1;
    for (uint8_t& byte : bytes) {
        state = state * 1103515245U + 12345U;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

class GfKernelSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitGfTables();
        ASSERT_EQ(RunnableGfKernels().front(), PortableGfKernels);
    }
};

// Offsets shift the buffers off every alignment; lengths straddle each vector and tile size.
const std::vector<size_t> LENGTHS{1, 15, 16, 17, 31, 33, 63, 64, 65, 127, 159, 161, 319, 321, 1202, 1600};

TEST_F(GfKernelSets, MulAddMatchesThePortableKernelAtEveryLengthAndAlignment)
{
    for (const GfKernels* kernels : RunnableGfKernels()) {
        for (const size_t len : LENGTHS) {
            for (size_t shift = 0; shift < 4; ++shift) {
                const uint8_t c = static_cast<uint8_t>(len * 37 + shift);
                const std::vector<uint8_t> src = Pattern(len + shift, static_cast<unsigned>(len));
                const std::vector<uint8_t> start = Pattern(len + shift + 8, 99);
                std::vector<uint8_t> expected = start;
                std::vector<uint8_t> actual = start;
                PortableGfKernels->mulAdd(expected.data() + shift, src.data() + shift, c, len);
                kernels->mulAdd(actual.data() + shift, src.data() + shift, c, len);
                ASSERT_EQ(actual, expected) << kernels->name << " len=" << len << " shift=" << shift;
            }
        }
    }
}

// Sources of unequal lengths sit at the very end of buffers of their exact size, so a
// read past a source's end lands outside its allocation (which the address sanitizer
// reports); destinations carry guard bytes.
TEST_F(GfKernelSets, MatrixProductMatchesThePortableKernelForEveryTileShape)
{
    constexpr size_t GUARD_BYTES = 24;
    for (const GfKernels* kernels : RunnableGfKernels()) {
        for (const int32_t rows : {1, 2, 3, 4, 5, 9}) {
            for (const size_t dstLen : LENGTHS) {
                const int32_t cols = 1 + static_cast<int32_t>((dstLen + rows) % 11);
                std::vector<std::vector<uint8_t>> sources;
                std::vector<const uint8_t*> src;
                std::vector<size_t> srcLen;
                for (int32_t j = 0; j < cols; ++j) {
                    const size_t len = j == 0 ? dstLen : (dstLen * static_cast<size_t>(j * 7 % 10)) / 10;
                    sources.push_back(Pattern(len, static_cast<unsigned>(j + rows)));
                    srcLen.push_back(len);
                }
                for (const auto& source : sources) {
                    src.push_back(source.data());
                }
                const std::vector<uint8_t> coefficient =
                    Pattern(static_cast<size_t>(rows * cols), static_cast<unsigned>(dstLen));
                std::vector<std::vector<uint8_t>> expected(rows, std::vector<uint8_t>(dstLen + GUARD_BYTES, 0xE7));
                std::vector<std::vector<uint8_t>> actual = expected;
                std::vector<uint8_t*> expectedDst;
                std::vector<uint8_t*> actualDst;
                for (int32_t r = 0; r < rows; ++r) {
                    expectedDst.push_back(expected[r].data() + 1);  // and off the allocation's alignment
                    actualDst.push_back(actual[r].data() + 1);
                }
                GfMatrixJob job;
                job.coefficient = coefficient.data();
                job.rows = rows;
                job.cols = cols;
                job.src = src.data();
                job.srcLen = srcLen.data();
                job.dst = expectedDst.data();
                job.dstLen = dstLen;
                PortableGfKernels->multiplyMatrix(job);
                job.dst = actualDst.data();
                kernels->multiplyMatrix(job);
                ASSERT_EQ(actual, expected) << kernels->name << " rows=" << rows << " len=" << dstLen;
            }
        }
    }
}

}  // namespace
}  // namespace DALKVURO
