#include "fec/code/gf_kernels.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "fec/code/fec_codec.h"
#include "fec/code/gf_reference.h"
#include "fec/code/gf_tables_init.h"
#include "fec/code/gf_vector_tables.h"

namespace DALKVURO {

#if defined(VURO_TEST_EMULATED_KERNELS)
extern const GfKernels* const EmulatedAvx512GfniVbmiGfKernels;
extern const GfKernels* const EmulatedAvx2GfniGfKernels;
#endif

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

// Bytes that end where readable memory ends: on Linux just before a page mapped without
// access, so that a read past the end faults; elsewhere at the end of their allocation,
// which the address sanitizer watches. A source's start then lies at every alignment as
// its length varies.
class SourceBuffer {
public:
    SourceBuffer(size_t len, unsigned seed)
    {
        const std::vector<uint8_t> bytes = Pattern(len, seed);
#if defined(__linux__)
        const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        m_mapLen = (len + page - 1) / page * page + page;
        void* map = mmap(nullptr, m_mapLen, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            throw std::bad_alloc();
        }
        m_map = static_cast<uint8_t*>(map);
        uint8_t* guard = m_map + (m_mapLen - page);
        if (mprotect(guard, page, PROT_NONE) != 0) {
            munmap(m_map, m_mapLen);
            throw std::bad_alloc();
        }
        m_data = guard - len;
#else
        m_bytes.resize(len);
        m_data = m_bytes.data();
#endif
        std::copy(bytes.begin(), bytes.end(), m_data);
    }
    SourceBuffer(const SourceBuffer&) = delete;
    SourceBuffer& operator=(const SourceBuffer&) = delete;
    ~SourceBuffer()
    {
#if defined(__linux__)
        munmap(m_map, m_mapLen);
#endif
    }

    const uint8_t* Data() const
    {
        return m_data;
    }

private:
#if defined(__linux__)
    uint8_t* m_map = nullptr;
    size_t m_mapLen = 0;
#else
    std::vector<uint8_t> m_bytes;
#endif
    uint8_t* m_data = nullptr;
};

// Every kernel set that runs here, and the second builds of the AVX-512 and the AVX2
// with GFNI kernels, whose vector operations SIMDe supplies in portable code so that
// they run on any x86-64 processor.
std::vector<const GfKernels*> KernelsUnderTest()
{
    std::vector<const GfKernels*> kernels(RunnableGfKernels().begin(), RunnableGfKernels().end());
#if defined(VURO_TEST_EMULATED_KERNELS)
    kernels.push_back(EmulatedAvx512GfniVbmiGfKernels);
    kernels.push_back(EmulatedAvx2GfniGfKernels);
#endif
    return kernels;
}

std::string Label(const GfKernels* kernels)
{
#if defined(VURO_TEST_EMULATED_KERNELS)
    if (kernels == EmulatedAvx512GfniVbmiGfKernels || kernels == EmulatedAvx2GfniGfKernels) {
        return std::string(kernels->name) + " (emulated)";
    }
#endif
    return kernels->name;
}

class GfKernelSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitGfTables();
        ASSERT_EQ(RunnableGfKernels().front(), PortableGfKernels);
    }
};

constexpr size_t MAX_LENGTH = 1600;  // above the largest symbol of the scheme

TEST_F(GfKernelSets, MulAddMatchesThePortableKernelAtEveryLengthAndAlignment)
{
    constexpr size_t CANARY_BYTES = 8;  // before and after the destination, which the kernel must leave
    for (const GfKernels* kernels : KernelsUnderTest()) {
        for (size_t len = 0; len <= MAX_LENGTH; ++len) {
            for (size_t shift = 0; shift < 4; ++shift) {
                // Every constant, 0 and 1 among them, at lengths of every remainder.
                const uint8_t c = static_cast<uint8_t>(len * 37 + shift);
                const SourceBuffer src(len, static_cast<unsigned>(len));
                const std::vector<uint8_t> start = Pattern(CANARY_BYTES + shift + len + CANARY_BYTES, 99);
                std::vector<uint8_t> expected = start;
                std::vector<uint8_t> actual = start;
                PortableGfKernels->mulAdd(expected.data() + CANARY_BYTES + shift, src.Data(), c, len);
                kernels->mulAdd(actual.data() + CANARY_BYTES + shift, src.Data(), c, len);
                ASSERT_EQ(actual, expected) << Label(kernels) << " len=" << len << " shift=" << shift;
            }
        }
    }
}

// One matrix job run by a kernel and by the portable kernel on the same sources, which
// end where readable memory ends. Each destination sits at an odd offset between
// canaries that the kernel must leave as they are.
class MatrixProduct {
public:
    MatrixProduct(std::vector<uint8_t> coefficient, int32_t rows, const std::vector<size_t>& srcLen, size_t dstLen)
        : m_coefficient(std::move(coefficient)), m_rows(rows), m_srcLen(srcLen), m_dstLen(dstLen)
    {
        for (size_t j = 0; j < srcLen.size(); ++j) {
            m_sources.push_back(std::make_unique<SourceBuffer>(srcLen[j], static_cast<unsigned>(j + 7 * dstLen)));
        }
        m_expected = Run(PortableGfKernels);
    }

    // An empty string when the kernel wrote what the portable one did, and nothing else.
    std::string Mismatch(const GfKernels* kernels) const
    {
        const std::vector<std::vector<uint8_t>> actual = Run(kernels);
        for (int32_t r = 0; r < m_rows; ++r) {
            for (size_t i = 0; i < m_expected[r].size(); ++i) {
                if (actual[r][i] != m_expected[r][i]) {
                    const auto at = static_cast<ptrdiff_t>(i) - static_cast<ptrdiff_t>(CANARY_BYTES);
                    return Label(kernels) + ": row " + std::to_string(r) + ", byte " + std::to_string(at) + " of " +
                           std::to_string(m_dstLen);
                }
            }
        }
        return {};
    }

private:
    static constexpr size_t CANARY_BYTES = 17;  // before and after each destination

    std::vector<std::vector<uint8_t>> Run(const GfKernels* kernels) const
    {
        std::vector<const uint8_t*> src;
        for (const auto& source : m_sources) {
            src.push_back(source->Data());
        }
        std::vector<std::vector<uint8_t>> out;
        std::vector<uint8_t*> dst;
        for (int32_t r = 0; r < m_rows; ++r) {
            out.push_back(Pattern(CANARY_BYTES + m_dstLen + CANARY_BYTES, static_cast<unsigned>(1000 + r)));
        }
        for (auto& row : out) {
            dst.push_back(row.data() + CANARY_BYTES);
        }
        GfMatrixJob job;
        job.coefficient = m_coefficient.data();
        job.rows = m_rows;
        job.cols = static_cast<int32_t>(src.size());
        job.src = src.data();
        job.srcLen = m_srcLen.data();
        job.dst = dst.data();
        job.dstLen = m_dstLen;
        kernels->multiplyMatrix(job);
        return out;
    }

    std::vector<uint8_t> m_coefficient;
    int32_t m_rows;
    std::vector<size_t> m_srcLen;
    size_t m_dstLen;
    std::vector<std::unique_ptr<SourceBuffer>> m_sources;
    std::vector<std::vector<uint8_t>> m_expected;
};

// Lengths that straddle each vector and tile size.
const std::vector<size_t> LENGTHS{1, 15, 16, 17, 31, 33, 63, 64, 65, 127, 159, 161, 319, 321, 1202, 1600};

TEST_F(GfKernelSets, MatrixProductMatchesThePortableKernelForEveryTileShape)
{
    for (const int32_t rows : {1, 2, 3, 4, 5, 9}) {
        for (const size_t dstLen : LENGTHS) {
            const int32_t cols = 1 + static_cast<int32_t>((dstLen + rows) % 11);
            std::vector<size_t> srcLen;
            for (int32_t j = 0; j < cols; ++j) {
                srcLen.push_back(j == 0 ? dstLen : (dstLen * static_cast<size_t>(j * 7 % 10)) / 10);
            }
            const MatrixProduct product(Pattern(static_cast<size_t>(rows * cols), static_cast<unsigned>(dstLen)), rows,
                                        srcLen, dstLen);
            for (const GfKernels* kernels : KernelsUnderTest()) {
                ASSERT_EQ(product.Mismatch(kernels), "") << "rows=" << rows;
            }
        }
    }
}

// Blocks whose sources all end where the destinations do, as equal packets make them,
// whatever part of a tile or vector the end falls on; and a job with no source at all,
// which writes zeros.
TEST_F(GfKernelSets, MatrixProductMatchesThePortableKernelForSourcesOfOneLength)
{
    struct Shape {
        int32_t rows;
        int32_t cols;
        size_t len;
    };
    for (const Shape& shape : std::vector<Shape>{{2, 0, 1202},
                                                 {4, 10, 1202},
                                                 {8, 32, 1202},
                                                 {16, 64, 1202},
                                                 {5, 7, 1216},
                                                 {3, 3, 64},
                                                 {1, 2, 33},
                                                 {4, 10, 1600}}) {
        const MatrixProduct product(Pattern(static_cast<size_t>(shape.rows * shape.cols), 7), shape.rows,
                                    std::vector<size_t>(static_cast<size_t>(shape.cols), shape.len), shape.len);
        for (const GfKernels* kernels : KernelsUnderTest()) {
            ASSERT_EQ(product.Mismatch(kernels), "") << "rows=" << shape.rows << " cols=" << shape.cols;
        }
    }
}

// The products that the scheme asks for: the repair rows of a block, and the rows that
// rebuild its lost source symbols from the received ones, over symbols of unequal
// lengths. A stride keeps the large blocks quick where the kernel is emulated.
TEST_F(GfKernelSets, MatrixProductMatchesThePortableKernelForEncodeAndDecodeRows)
{
    struct Shape {
        int32_t k;
        int32_t repairs;
        int32_t lost;  // 0: the encode rows; else that many source symbols rebuilt
        size_t lengthStride;
    };
    const std::vector<Shape> shapes{
        // k, repairs, lost, length stride
        {1, 1, 0, 1},    {3, 2, 0, 7},      {10, 4, 0, 23},     {10, 4, 4, 23},     {17, 7, 0, 61},
        {17, 7, 5, 61},  {32, 8, 0, 101},   {32, 8, 3, 101},    {64, 16, 0, 199},   {64, 16, 16, 199},
        {5, 64, 0, 331}, {64, 64, 0, 1201}, {64, 64, 37, 1201}, {64, 64, 64, 1201},
    };
    for (const Shape& shape : shapes) {
        std::unique_ptr<FecCodec, void (*)(FecCodec*)> codec(CreateFecCodec(shape.k, shape.k + shape.repairs),
                                                             FreeFecCodec);
        ASSERT_NE(codec, nullptr);
        std::vector<uint8_t> coefficient;
        int32_t rows = shape.repairs;
        if (shape.lost == 0) {
            coefficient.assign(codec->Row(shape.k), codec->Row(shape.k) + static_cast<size_t>(shape.repairs) * shape.k);
        } else {
            // Every third source symbol is lost (the next one still there where the
            // count wraps round), and the first repair symbols stand in for them.
            std::vector<uint8_t> lost;
            std::vector<bool> isLost(shape.k, false);
            int32_t j = 0;
            for (int32_t m = 0; m < shape.lost; ++m) {
                while (isLost[j]) {
                    j = (j + 1) % shape.k;
                }
                isLost[j] = true;
                lost.push_back(static_cast<uint8_t>(j));
                j = (j + 3) % shape.k;
            }
            std::vector<uint16_t> index;
            for (int32_t i = 0; i < shape.k; ++i) {
                if (!isLost[i]) {
                    index.push_back(static_cast<uint16_t>(i));
                }
            }
            for (int32_t r = 0; r < shape.lost; ++r) {
                index.push_back(static_cast<uint16_t>(shape.k + r));
            }
            rows = shape.lost;
            coefficient.resize(static_cast<size_t>(rows) * shape.k);
            ASSERT_EQ(BuildRecoveryRows(codec.get(), index.data(), lost.data(), rows, coefficient.data()), 0);
        }
        for (size_t dstLen = 0; dstLen <= MAX_LENGTH; dstLen += shape.lengthStride) {
            std::vector<size_t> srcLen;
            for (int32_t j = 0; j < shape.k; ++j) {
                // Whole symbols, symbols that end inside the last tile, and empty ones.
                srcLen.push_back(j % 3 == 0 ? dstLen : dstLen * static_cast<size_t>(j * 37 % 101) / 100);
            }
            const MatrixProduct product(coefficient, rows, srcLen, dstLen);
            for (const GfKernels* kernels : KernelsUnderTest()) {
                ASSERT_EQ(product.Mismatch(kernels), "")
                    << "k=" << shape.k << " repairs=" << shape.repairs << " lost=" << shape.lost;
            }
        }
    }
}

// Recovery rows for many mixes of received sources and repairs, in a scrambled order,
// the blocks from one symbol to the largest, with at most and more than 64 received
// symbols, and few or very many symbols not received. Every set writes the rows that
// the portable code writes, and not one byte after them.
TEST_F(GfKernelSets, RecoveryRowsMatchThePortableOnesForEveryMixOfReceivedSymbols)
{
    const std::vector<std::pair<int32_t, int32_t>> blocks{{1, 1},   {1, 2},     {3, 6},    {10, 14},  {17, 24},
                                                          {32, 40}, {63, 80},   {64, 80},  {64, 255}, {65, 80},
                                                          {5, 255}, {100, 255}, {254, 255}};
    constexpr size_t CANARY_BYTES = 64;
    constexpr uint8_t CANARY = 0xA5;
    uint32_t state = 7;
    auto next = [&state](uint32_t below) {
        state = state * 1103515245U + 12345U;
        return (state >> 8) % below;
    };
    for (const auto& [k, n] : blocks) {
        std::unique_ptr<FecCodec, void (*)(FecCodec*)> codec(CreateFecCodec(k, n), FreeFecCodec);
        ASSERT_NE(codec, nullptr);
        for (int trial = 0; trial < 6; ++trial) {
            // k distinct symbols of n, shuffled: trial 0 takes every source.
            std::vector<uint16_t> symbols(static_cast<size_t>(n));
            for (int32_t s = 0; s < n; ++s) {
                symbols[s] = static_cast<uint16_t>(s);
            }
            if (trial > 0) {
                for (int32_t s = n - 1; s > 0; --s) {
                    std::swap(symbols[s], symbols[next(static_cast<uint32_t>(s) + 1)]);
                }
            }
            const std::vector<uint16_t> index(symbols.begin(), symbols.begin() + k);
            std::vector<uint8_t> lost;
            for (int32_t j = 0; j < k; ++j) {
                if (std::find(index.begin(), index.end(), j) == index.end()) {
                    lost.push_back(static_cast<uint8_t>(j));
                }
            }
            const auto lostCount = static_cast<int32_t>(lost.size());
            const size_t rowBytes = lost.size() * static_cast<size_t>(k);
            std::vector<uint8_t> expected(rowBytes + CANARY_BYTES, CANARY);
            ASSERT_EQ(BuildRecoveryRows(codec.get(), index.data(), lost.data(), lostCount, expected.data(),
                                        *PortableGfKernels),
                      0);
            for (const GfKernels* kernels : KernelsUnderTest()) {
                std::vector<uint8_t> rows(rowBytes + CANARY_BYTES, CANARY);
                ASSERT_EQ(BuildRecoveryRows(codec.get(), index.data(), lost.data(), lostCount, rows.data(), *kernels),
                          0);
                ASSERT_EQ(rows, expected) << Label(kernels) << " k=" << k << " n=" << n << " lost=" << lostCount;
            }
        }
    }
}

}  // namespace
}  // namespace DALKVURO
