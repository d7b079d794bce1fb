/*
 * Compares the exponent, logarithm and quotient tables, and the functions built around them, with
 * fixed values and with table-free shift-and-add arithmetic. The fixture makes sure the tables are
 * filled before each of its tests, while the fill test starts by emptying them. The tables are
 * shared by the whole test program, so a test that changes them has to put them back.
 */
#include "fec/code/gf_tables.h"

#include <gtest/gtest.h>

#include <array>

#include "fec/code/empty_gf_tables.h"
#include "fec/code/gf_reference.h"
#include "fec/code/gf_tables_init.h"

namespace DALKVURO {
namespace {

class GfTables : public ::testing::Test {
protected:
    void SetUp() override { InitGfTables(); }
};

TEST_F(GfTables, ExponentAndLogarithmTablesRunThroughTheField)
{
    // The powers of 2: after 128 comes 0x100, which 0x11D reduces to 0x1D.
    const std::array<uint8_t, 10> expStart{1, 2, 4, 8, 16, 32, 64, 128, 0x1D, 0x3A};
    for (size_t i = 0; i < expStart.size(); ++i) {
        EXPECT_EQ(GfExpTable[i], expStart[i]) << i;
    }
    EXPECT_EQ(GfExpTable[254], 0x8E);
    EXPECT_EQ(GfExpTable[255], 1);
    // 509 is 254 + 255: the powers are stored twice over, so the sum of two logarithms, at most
    // 508, is a valid index without a modulo.
    EXPECT_EQ(GfExpTable[509], 0x8E);
    // Zero has no logarithm; its entry is 255, outside the real range of 0 to 254.
    const std::array<uint32_t, 10> logStart{255, 0, 1, 25, 2, 50, 26, 198, 3, 223};
    for (size_t v = 0; v < logStart.size(); ++v) {
        EXPECT_EQ(GfLogTable[v], logStart[v]) << v;
    }
    for (int i = 0; i < 2 * GF_ORDER; ++i) {
        // SlowPoint(i) is 2^(i - 1), hence the + 1.
        ASSERT_EQ(GfExpTable[i], test::SlowPoint(i % GF_ORDER + 1)) << i;
    }
    for (int v = 1; v < GF_SIZE; ++v) {
        ASSERT_EQ(GfExpTable[GfLogTable[v]], v) << v;
    }
}

TEST_F(GfTables, ProductsAndQuotientsMatchShiftAndAddArithmetic)
{
    for (int a = 0; a < GF_SIZE; ++a) {
        for (int b = 0; b < GF_SIZE; ++b) {
            const auto x = static_cast<uint8_t>(a);
            const auto y = static_cast<uint8_t>(b);
            ASSERT_EQ(GfMultiply(x, y), test::SlowMultiply(x, y)) << a << " * " << b;
            const uint8_t quotient = b == 0 ? 0 : test::SlowMultiply(x, test::SlowInverse(y));
            ASSERT_EQ(GfQuotientTable[a * GF_SIZE + b], quotient) << a << " / " << b;
            ASSERT_EQ(GfDivide(x, y), quotient) << a << " / " << b;
        }
    }
    EXPECT_EQ(GfMultiply(2, 0x80), 0x1D);
    EXPECT_EQ(GfInverse(2), 0x8E);
    // 3 * 7 = 7 ^ 14 = 9.
    EXPECT_EQ(GfDivide(9, 3), 7);
    EXPECT_EQ(GfDivide(0, 5), 0);
    EXPECT_EQ(GfDivide(7, 0), 0);
}

TEST(GfTablesFill, TablesAreFilledOnceWhateverTheNumberOfCallers)
{
    test::EmptyGfTables();
    EXPECT_FALSE(GfTablesReady);
    EXPECT_EQ(InitGfTables(), 0);
    EXPECT_TRUE(GfTablesReady);
    EXPECT_EQ(GfExpTable[0], 1);  // the first call filled every table
    EXPECT_EQ(GfLogTable[2], 1U);
    EXPECT_EQ(GfMultiply(2, 0x80), 0x1D);
    EXPECT_EQ(GfInverse(2), 0x8E);
    // A second fill would rewrite the tables: make a visible mark that it must not undo.
    const uint8_t saved = GfExpTable[0];
    GfExpTable[0] = 0xAA;
    EXPECT_EQ(InitGfTables(), 0);
    EXPECT_EQ(GfExpTable[0], 0xAA);
    // Later tests in the same process read this table, so the mark must not stay.
    GfExpTable[0] = saved;
}

}  // namespace
}  // namespace DALKVURO
