// The constant tables of the generic kernels and of the reduction, every
// entry against its rule recomputed with MPFR; the listed rows check the
// rule itself.
#include <gtest/gtest.h>

#include <cstdint>

#include "primitives/vmath/VmathTableData.h"
#include "tests/support/primitives/VmathReference.h"

namespace {

using nrxtest::doubleBits;

// Bit patterns are compared because == holds between 0.0 and -0.0: a table with 0.0 in place of
// the -0.0 that row 16 carries in t3 would otherwise pass.
TEST(VmathTableData, ValueTableEqualsItsRule) {
  for (int j = 0; j < 64; ++j) {
    SCOPED_TRACE(::testing::Message() << "row " << j);
    const nrxtest::GenericRowRule rule = nrxtest::genericValueRowRule(j);
    const nrx::vmath::GenericRow& row = nrx::vmath::kGenericValueTable[j];
    EXPECT_EQ(doubleBits(row.t0), doubleBits(rule.t0));
    EXPECT_EQ(doubleBits(row.t1), doubleBits(rule.t1));
    EXPECT_EQ(doubleBits(row.t2), doubleBits(rule.t2));
    EXPECT_EQ(doubleBits(row.t3), doubleBits(rule.t3));
  }
}

// Anchors the rule to fixed constants, since the comparison of table and rule alone would not
// notice an error common to both.
TEST(VmathTableData, ValueTableRuleGivesTheListedRows) {
  struct Listed {
    int j;
    uint64_t t0, t1, t2, t3;
  };
  // In these rows t1 is the sine of j/64 of a turn, t2 a small correction to it, and t0 + t3 the
  // cosine. Row 8, an eighth of a turn: t3 = 0.5 and t0 = 0.2071 add up to 0.7071. Row 40 lies
  // half a turn further on, so all four signs flip.
  const Listed rows[] = {
      {1, 0xBF73B92E176D6D31, 0x3FB917A6BC29B42C, 0xBC3E2718E0000000, 0x3FF0000000000000},
      {8, 0x3FCA827999FCEF32, 0x3FE6A09E667F3BCD, 0xBC8BDD3420000000, 0x3FE0000000000000},
      {15, 0xBF9BA1650F592F50, 0x3FEFD88DA3D12526, 0xBC887DF640000000, 0x3FC0000000000000},
      {17, 0x3F9BA1650F592F50, 0x3FEFD88DA3D12526, 0xBC887DF640000000, 0xBFC0000000000000},
      {40, 0xBFCA827999FCEF32, 0xBFE6A09E667F3BCD, 0x3C8BDD3420000000, 0xBFE0000000000000},
      {63, 0xBF73B92E176D6D31, 0xBFB917A6BC29B42C, 0x3C3E2718E0000000, 0x3FF0000000000000},
      // The whole quarter turns, with their signed zeros.
      {0, 0x0000000000000000, 0x0000000000000000, 0x0000000000000000, 0x3FF0000000000000},
      {16, 0x0000000000000000, 0x3FF0000000000000, 0x0000000000000000, 0x8000000000000000},
      {32, 0x0000000000000000, 0x0000000000000000, 0x0000000000000000, 0xBFF0000000000000},
      {48, 0x8000000000000000, 0xBFF0000000000000, 0x0000000000000000, 0x8000000000000000},
  };
  for (const Listed& l : rows) {
    SCOPED_TRACE(::testing::Message() << "row " << l.j);
    const nrxtest::GenericRowRule rule = nrxtest::genericValueRowRule(l.j);
    EXPECT_EQ(doubleBits(rule.t0), l.t0);
    EXPECT_EQ(doubleBits(rule.t1), l.t1);
    EXPECT_EQ(doubleBits(rule.t2), l.t2);
    EXPECT_EQ(doubleBits(rule.t3), l.t3);
  }
  // The powers of two by rows.
  struct Range {
    int first;
    int last;
    double t3;
  };
  // Both ends are inclusive, and rows j and 64 - j share a value. t3 is the power of two nearest
  // the cosine: row 12 has cosine 0.3827, nearer 0.5 than 0.25, while row 13 with 0.2903 takes
  // 0.25.
  const Range ranges[] = {{0, 7, 1.0},     {57, 63, 1.0},    {8, 12, 0.5},     {52, 56, 0.5},   {13, 14, 0.25},
                          {50, 51, 0.25},  {15, 15, 0.125},  {49, 49, 0.125},  {16, 16, -0.0},  {48, 48, -0.0},
                          {17, 17, -0.125}, {47, 47, -0.125}, {18, 19, -0.25},  {45, 46, -0.25}, {20, 24, -0.5},
                          {40, 44, -0.5},  {25, 39, -1.0}};
  int covered = 0;
  for (const Range& r : ranges) {
    for (int j = r.first; j <= r.last; ++j, ++covered) {
      EXPECT_EQ(doubleBits(nrxtest::genericValueRowRule(j).t3), doubleBits(r.t3)) << "row " << j;
    }
  }
  // A range dropped or cut short by mistake would leave rows unchecked without failing the loop;
  // the count of 64 exposes it.
  EXPECT_EQ(covered, 64);
}

TEST(VmathTableData, FourOverPiPiecesEqualTheirRule) {
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(doubleBits(nrx::vmath::kFourOverPiPieces[i]), doubleBits(nrxtest::fourOverPiPieceRule(i))) << i;
  }
  struct Listed {
    int i;
    uint64_t bits;
  };
  // Piece 1 holds the leading bits of 4/pi, 1.45F306 in hex, scaled by 2^200, and piece 2 goes on
  // with the bits after them. The low 28 bits of each listed piece are zero, so its product with a
  // factor of at most 25 bits fits a double exactly.
  const Listed listed[] = {{0, 0},
                           {1, 0x4C745F3060000000},
                           {2, 0x4AEB939100000000},
                           {8, 0x4189041FE0000000},
                           {9, 0x3FE458EAE0000000},
                           {10, 0x3E67AEF150000000},
                           {47, 0x046580CC00000000},
                           {49, 0x016AEAFC20000000}};
  for (const Listed& l : listed) EXPECT_EQ(doubleBits(nrxtest::fourOverPiPieceRule(l.i)), l.bits) << l.i;
}

}  // namespace
