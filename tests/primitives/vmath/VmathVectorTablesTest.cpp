// The tables of the vector kernels against their rules recomputed with
// MPFR, and the rows the recipe gives for checking.
#include <gtest/gtest.h>

#include <cstdint>

#include "primitives/vmath/sincos_vtables.h"
#include "tests/support/primitives/VmathSinCosModel.h"

namespace {

using nrx::vmath::kCosValueRows;
using nrx::vmath::kSinValueRows;
using nrx::vmath::kTurnReductionRows;
using nrx::vmath::SinCosValueRow;

// The words are float bit patterns held as integers, so this comparison tells -0.0 from +0.0 and
// accepts no rounding slack. A mismatch doesn't stop the test, and the row number comes from the
// caller's trace.
void expectRowEquals(const SinCosValueRow& got, const nrxtest::ModelValueRow& want) {
  EXPECT_EQ(got.w0, want.w0);
  EXPECT_EQ(got.w1, want.w1);
  EXPECT_EQ(got.w2, want.w2);
  EXPECT_EQ(got.w3, want.w3);
}

TEST(VectorTables, EveryEntryFollowsItsRule) {
  // One index serves two meanings: in the value tables j counts 256ths of a turn, in the reduction
  // table it is an exponent, each step doubling the entry.
  for (int j = 0; j < 256; ++j) {
    SCOPED_TRACE(::testing::Message() << "row " << j);
    expectRowEquals(kSinValueRows[j], nrxtest::modelSinValueRow(j));
    expectRowEquals(kCosValueRows[j], nrxtest::modelCosValueRow(j));
    const nrxtest::ModelReductionRow& w = nrxtest::modelReductionRow(j);
    EXPECT_EQ(kTurnReductionRows[j].hi, w.hi);
    EXPECT_EQ(kTurnReductionRows[j].mid, w.mid);
    EXPECT_EQ(kTurnReductionRows[j].lo, w.lo);
    EXPECT_EQ(kTurnReductionRows[j].zero, 0u);
  }
}

TEST(VectorTables, CheckRows) {
  struct Row {
    const SinCosValueRow* table;
    int j;
    uint32_t w[4];
  };
  // w1 holds the function's value and w2 the small remainder its rounding left; w0 and w3 add up
  // to the derivative, w3 being a signed power of two or zero. Cosine row 32: 0.2929 - 1.0 =
  // -0.7071, which is -sin of an eighth turn.
  const Row kRows[] = {
      {kCosValueRows, 0, {0x00000000, 0x3F800000, 0x00000000, 0x00000000}},
      {kCosValueRows, 1, {0x3BDBD541, 0x3F7FEC43, 0x3084CD0D, 0xBD000000}},
      {kCosValueRows, 2, {0x3C5C1342, 0x3F7FB10F, 0x31DE5B5F, 0xBD800000}},
      {kCosValueRows, 32, {0x3E95F61A, 0x3F3504F3, 0x324FE77A, 0xBF800000}},
      {kCosValueRows, 64, {0x00000000, 0x00000000, 0x00000000, 0xBF800000}},
      {kCosValueRows, 100, {0xBE099E65, 0xBF45E403, 0xB2B15174, 0xBF000000}},
      {kCosValueRows, 128, {0x00000000, 0xBF800000, 0x00000000, 0x00000000}},
      {kSinValueRows, 0, {0x00000000, 0x00000000, 0x00000000, 0x3F800000}},
      {kSinValueRows, 1, {0xB99DE7DF, 0x3CC90AB0, 0xB005C998, 0x3F800000}},
      {kSinValueRows, 64, {0x00000000, 0x3F800000, 0x00000000, 0x00000000}},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(::testing::Message() << (r.table == kSinValueRows ? "sine" : "cosine") << " row " << r.j);
    EXPECT_EQ(r.table[r.j].w0, r.w[0]);
    EXPECT_EQ(r.table[r.j].w1, r.w[1]);
    EXPECT_EQ(r.table[r.j].w2, r.w[2]);
    EXPECT_EQ(r.table[r.j].w3, r.w[3]);
  }
  struct Reduction {
    int e;
    uint32_t w[3];
  };
  // hi, mid and lo form one 96-bit fraction. Row 152 is row 150 shifted left by two, with the bits
  // pushed out at the top dropped; row 140 is row 150 shifted right by ten, truncated and not
  // rounded.
  const Reduction kReductions[] = {
      {57, {0x00000000, 0x00000000, 0x00000001}}, {127, {0x00000051, 0x7CC1B727, 0x220A94FE}},
      {140, {0x000A2F98, 0x36E4E441, 0x529FC275}}, {150, {0x28BE60DB, 0x9391054A, 0x7F09D5F4}},
      {152, {0xA2F9836E, 0x4E441529, 0xFC2757D1}}, {255, {0x9A6EE06D, 0xB14ACC9E, 0x21C820FF}},
  };
  for (const Reduction& r : kReductions) {
    EXPECT_EQ(kTurnReductionRows[r.e].hi, r.w[0]) << "row " << r.e;
    EXPECT_EQ(kTurnReductionRows[r.e].mid, r.w[1]) << "row " << r.e;
    EXPECT_EQ(kTurnReductionRows[r.e].lo, r.w[2]) << "row " << r.e;
  }
  // Row 150 starts with the bits 001, so a right shift by 93 leaves the 1 of row 57, and a shift
  // by 94 or more leaves nothing.
  for (int e = 0; e <= 56; ++e) {
    EXPECT_EQ(kTurnReductionRows[e].hi | kTurnReductionRows[e].mid | kTurnReductionRows[e].lo, 0u) << "row " << e;
  }
}

TEST(VectorTables, SineIsTheCosineAQuarterTurnOnWithPositiveZerosAndTiesUp) {
  for (int j = 0; j < 256; ++j) {
    SCOPED_TRACE(::testing::Message() << "row " << j);
    const SinCosValueRow& s = kSinValueRows[j];
    // Adding 192 modulo 256 steps back 64 rows, a quarter turn, without a negative index: sine row
    // 64 pairs with cosine row 0.
    const SinCosValueRow& c = kCosValueRows[(j + 192) % 256];
    EXPECT_EQ(s.w0, c.w0);
    EXPECT_EQ(s.w1, c.w1);
    EXPECT_EQ(s.w2, c.w2);
    EXPECT_EQ(s.w3, c.w3);
    for (const SinCosValueRow* row : {&s, &kCosValueRows[j]}) {
      for (uint32_t w : {row->w0, row->w1, row->w2, row->w3}) EXPECT_NE(w, 0x80000000u) << "a -0.0 entry";
    }
  }
  // |D| = sqrt(2)/2 lies between 0.5 and 1.0; the larger power is taken.
  for (int j : {32, 96, 160, 224}) {
    // 2^-0.5 is midway between the exponents -1 and 0, hence the tie. The mask drops the sign,
    // which varies among these four rows.
    EXPECT_EQ(kSinValueRows[j].w3 & 0x7FFFFFFFu, 0x3F800000u) << "sine row " << j;
    EXPECT_EQ(kCosValueRows[j].w3 & 0x7FFFFFFFu, 0x3F800000u) << "cosine row " << j;
  }
}

}  // namespace
