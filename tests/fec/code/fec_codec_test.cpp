/*
 * Checks the code matrix and its inverses against independent arithmetic. Repair rows are compared
 * with fixed coefficients and with LagrangeWeight, which works by the slow reference functions.
 * The inverse from bld_dec_mat is checked by fixed values and by multiplying it back to the
 * identity, and it then serves as the reference for BuildRecoveryRows, which yields just the rows
 * of the lost sources. Codecs are held in CodecPtr, so a failed assertion still frees them.
 */
#include "fec/code/fec_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "fec/code/gf_reference.h"
#include "fec/code/gf_tables_init.h"

namespace DALKVURO {
namespace {

struct CodecDeleter {
    void operator()(FecCodec* codec) const { FreeFecCodec(codec); }
};
using CodecPtr = std::unique_ptr<FecCodec, CodecDeleter>;

CodecPtr MakeCodec(int32_t k, int32_t n)
{
    return CodecPtr(CreateFecCodec(k, n));
}

std::vector<uint8_t> RowOf(const FecCodec& codec, int32_t r)
{
    // The braces hold two pointers, which cannot become bytes, so this picks the vector's range
    // constructor and copies the k coefficients of row r.
    return {codec.Row(r), codec.Row(r) + codec.k};
}

// Weight of source c in symbol r, straight from the Lagrange form over the points 0, 1, 2, 4, ...
uint8_t LagrangeWeight(int32_t k, int32_t r, int32_t c)
{
    static const std::array<uint8_t, 256> point = [] {
        std::array<uint8_t, 256> points{};
        for (int i = 0; i < 256; ++i) {
            points[i] = test::SlowPoint(i);
        }
        return points;
    }();
    // Subtraction in this field is XOR. For k = 2, symbol 2 has point 2 and the sources have
    // points 0 and 1, so its weights are (2 ^ 1) / (0 ^ 1) = 3 and (2 ^ 0) / (1 ^ 0) = 2, the row
    // {3, 2} expected below.
    uint8_t numerator = 1;
    uint8_t denominator = 1;
    for (int32_t m = 0; m < k; ++m) {
        if (m != c) {
            numerator = test::SlowMultiply(numerator, point[r] ^ point[m]);
            denominator = test::SlowMultiply(denominator, point[c] ^ point[m]);
        }
    }
    return test::SlowMultiply(numerator, test::SlowInverse(denominator));
}

TEST(FecCodec, RepairRowsAreTheKnownWireCoefficients)
{
    struct Case {
        int32_t k, n;
        std::vector<std::vector<uint8_t>> repairRows;
    };
    // With k = 1 the Lagrange product has no factors and is 1, so each repair symbol is a copy of
    // the one source.
    const std::vector<Case> cases{
        {2, 4, {{3, 2}, {5, 4}}},
        {3, 5, {{15, 8, 6}, {45, 48, 28}}},
        {4, 6, {{119, 64, 56, 14}, {199, 167, 13, 108}}},
        {1, 3, {{1}, {1}}},
    };
    for (const Case& c : cases) {
        const CodecPtr codec = MakeCodec(c.k, c.n);
        ASSERT_NE(codec, nullptr);
        for (size_t r = 0; r < c.repairRows.size(); ++r) {
            EXPECT_EQ(RowOf(*codec, c.k + static_cast<int32_t>(r)), c.repairRows[r]) << c.k << "," << c.n;
        }
    }
}

TEST(FecCodec, MatrixIsTheIdentityOverThePolynomialThroughTheSourcePoints)
{
    for (const auto& [k, n] : std::vector<std::pair<int32_t, int32_t>>{{5, 5}, {10, 14}, {64, 128}, {200, 255}}) {
        const CodecPtr codec = MakeCodec(k, n);
        ASSERT_NE(codec, nullptr);
        for (int32_t r = 0; r < n; ++r) {
            for (int32_t c = 0; c < k; ++c) {
                const uint8_t expected = r < k ? static_cast<uint8_t>(r == c) : LagrangeWeight(k, r, c);
                ASSERT_EQ(codec->Row(r)[c], expected) << "k=" << k << " n=" << n << " r=" << r << " c=" << c;
            }
        }
    }
    // A repair row depends on k and its index only.
    const CodecPtr shorter = MakeCodec(10, 12);
    const CodecPtr longer = MakeCodec(10, 14);
    EXPECT_EQ(RowOf(*shorter, 11), RowOf(*longer, 11));
}

TEST(FecCodec, BuildsOnlyWithinOneToTwoHundredFiftyFiveSymbols)
{
    // The rule is 1 <= k <= n <= 255; 255 of 255 is the upper edge, a block without repairs.
    EXPECT_EQ(MakeCodec(0, 5), nullptr);
    EXPECT_EQ(MakeCodec(5, 4), nullptr);
    EXPECT_EQ(MakeCodec(256, 256), nullptr);
    EXPECT_EQ(MakeCodec(-1, 5), nullptr);
    EXPECT_NE(MakeCodec(255, 255), nullptr);
    EXPECT_NE(MakeCodec(64, 128), nullptr);
}

TEST(FecCodec, DecodeMatrixMapsReceivedSymbolsBackInTheCallersOrder)
{
    const CodecPtr codec = MakeCodec(2, 4);
    struct Case {
        std::array<int32_t, 2> index;
        std::array<uint8_t, 4> matrix;
    };
    // Column i belongs to the i-th received symbol and row j rebuilds source j. For {0, 2}, source
    // 1 is 143 times source 0 plus 142 times symbol 2; naming the same symbols as {2, 0} swaps the
    // columns to 142, 143.
    for (const Case& c :
         {Case{{2, 3}, {245, 244, 143, 142}}, Case{{0, 2}, {1, 0, 143, 142}}, Case{{2, 0}, {0, 1, 142, 143}}}) {
        std::array<int32_t, 2> index = c.index;
        std::array<uint8_t, 4> matrix{};
        ASSERT_EQ(bld_dec_mat(codec.get(), matrix.data(), index.data()), 0);
        EXPECT_EQ(matrix, c.matrix);
        EXPECT_EQ(index, c.index);
    }
}

TEST(FecCodec, DecodeMatrixRefusesIndexesThatDoNotDetermineTheBlock)
{
    const CodecPtr codec = MakeCodec(3, 6);
    struct Case {
        std::array<int32_t, 3> index;
        int result;
    };
    // A repeated source gives -3, while a repeated repair or an index outside 0 to 5 gives -1; 6
    // is the first index past the end.
    for (const Case& c : {Case{{1, 1, 4}, -3}, Case{{0, 6, 2}, -1}, Case{{4, 4, 1}, -1}, Case{{0, -1, 2}, -1},
                          Case{{0, 4, 2}, 0}, Case{{5, 3, 4}, 0}, Case{{2, 0, 5}, 0}}) {
        std::array<int32_t, 3> index = c.index;
        std::array<uint8_t, 9> matrix{};
        ASSERT_EQ(bld_dec_mat(codec.get(), matrix.data(), index.data()), c.result) << index[0] << index[1];
        if (c.result != 0) {
            continue;
        }
        // The result times the named rows is the identity.
        std::array<uint8_t, 9> named{};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                named[i * 3 + j] = codec->Row(c.index[i])[j];
            }
        }
        std::array<uint8_t, 9> product{};
        MultiplyGfMatrices(matrix.data(), 3, 3, named.data(), product.data());
        EXPECT_EQ(product, (std::array<uint8_t, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    }
}

TEST(FecCodec, GeneralInversionRefusesASingularMatrix)
{
    // No codec is built in this test, so nothing else in it fills the field tables.
    InitGfTables();
    std::array<uint8_t, 4> singular{3, 6, 1, 2};  // second row times 3 is the first
    EXPECT_EQ(InvertGfMatrix(singular.data(), 2), -1);
    std::array<uint8_t, 4> swapped{0, 1, 1, 0};  // needs a row exchange
    EXPECT_EQ(InvertGfMatrix(swapped.data(), 2), 0);
    EXPECT_EQ(swapped, (std::array<uint8_t, 4>{0, 1, 1, 0}));
}

// Every choice of k received symbols out of n, the source ones and the repair ones in
// every mix, in a scrambled order: the Lagrange rows agree with the inverted matrix.
TEST(FecCodec, RecoveryRowsAgreeWithTheDecodeMatrixForEveryErasurePattern)
{
    for (const auto& [k, n] : std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {2, 4}, {3, 6}, {4, 8}, {5, 9}}) {
        const CodecPtr codec = MakeCodec(k, n);
        // Bit s of the mask says that symbol s arrived, so the masks with k bits set are the
        // possible sets: 126 of the 512 for k = 5 and n = 9.
        for (uint32_t chosen = 0; chosen < (1U << n); ++chosen) {
            if (__builtin_popcount(chosen) != k) {
                continue;
            }
            std::vector<int32_t> index;
            for (int32_t s = n - 1; s >= 0; --s) {  // descending: the order is not the index order
                if ((chosen & (1U << s)) != 0) {
                    index.push_back(s);
                }
            }
            std::vector<uint16_t> shortIndex(index.begin(), index.end());
            std::vector<uint8_t> lost;
            for (int32_t s = 0; s < k; ++s) {
                if ((chosen & (1U << s)) == 0) {
                    lost.push_back(static_cast<uint8_t>(s));
                }
            }
            std::vector<uint8_t> inverse(static_cast<size_t>(k * k));
            ASSERT_EQ(bld_dec_mat(codec.get(), inverse.data(), index.data()), 0);
            // The spare byte keeps the buffer non-empty when no source was lost.
            std::vector<uint8_t> rows(lost.size() * static_cast<size_t>(k) + 1);
            ASSERT_EQ(BuildRecoveryRows(codec.get(), shortIndex.data(), lost.data(), static_cast<int32_t>(lost.size()),
                                        rows.data()),
                      0);
            for (size_t m = 0; m < lost.size(); ++m) {
                for (int32_t i = 0; i < k; ++i) {
                    // Row m must be the inverse's row for source lost[m]. For k = 2 with symbols
                    // {2, 0} received, source 1 is lost and the single row is 142, 143.
                    ASSERT_EQ(rows[m * k + i], inverse[lost[m] * k + i]) << "k=" << k << " chosen=" << chosen;
                }
            }
        }
    }
}

TEST(FecCodec, RecoveryRowsRefuseWhatTheDecodeMatrixRefuses)
{
    const CodecPtr codec = MakeCodec(3, 6);
    const std::array<uint8_t, 3> lost{0, 1, 2};
    std::array<uint8_t, 9> rows{};
    struct Case {
        std::array<uint16_t, 3> index;
        int result;
    };
    for (const Case& c :
         {Case{{1, 1, 4}, -3}, Case{{4, 4, 1}, -1}, Case{{4, 4, 4}, -1}, Case{{0, 6, 2}, -1}, Case{{2, 2, 2}, -3}}) {
        // The count of 1 asks for the first entry of lost alone, so the refusals come from the
        // index list and not from the size of the request.
        EXPECT_EQ(BuildRecoveryRows(codec.get(), c.index.data(), lost.data(), 1, rows.data()), c.result)
            << c.index[0] << c.index[1] << c.index[2];
    }
}

}  // namespace
}  // namespace DALKVURO
