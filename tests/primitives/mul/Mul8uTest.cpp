// The 8-bit unsigned products against the exact product scaled by the
// integer oracle: every pair of inputs at every scale factor that changes
// a result, the edge lines, the shortcuts of the constant forms, every path
// and placement, and the statuses.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "tests/primitives/mul/IntMulTestUtil.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/Lengths.h"
#include "tests/support/primitives/ProductOracle.h"

namespace {

using intmultest::Form;
using multest::Vec;
using Fn8u = intmultest::IntFn<uint8_t, uint8_t, uint8_t>;

// The largest product is 255 x 255 = 65025, so only the scaling and the limit of 255 can alter a
// result.
uint8_t oracle(uint8_t a, uint8_t b, int sf) { return nrxtest::scaledProduct<uint8_t>(nrxtest::int128{a} * b, sf); }

// Adapts the four functions to one signature so that the tests can loop over them. An in-place
// lambda reads one operand from d, so the caller must load d first: with b for the vector form,
// with a for the constant form. The constant arrives in v, and b is then ignored.
std::vector<Fn8u> functions() {
  return {
      {"nrxsMul_8u_Sfs", Form::kTwo,
       [](const uint8_t* a, const uint8_t* b, uint8_t, uint8_t* d, int len, int sf) {
         return nrxsMul_8u_Sfs(a, b, d, len, sf);
       },
       oracle},
      {"nrxsMul_8u_ISfs", Form::kTwoInPlace,
       [](const uint8_t* a, const uint8_t*, uint8_t, uint8_t* d, int len, int sf) {
         return nrxsMul_8u_ISfs(a, d, len, sf);
       },
       oracle},
      {"nrxsMulC_8u_Sfs", Form::kConst,
       [](const uint8_t* a, const uint8_t*, uint8_t v, uint8_t* d, int len, int sf) {
         return nrxsMulC_8u_Sfs(a, v, d, len, sf);
       },
       oracle},
      {"nrxsMulC_8u_ISfs", Form::kConstInPlace,
       [](const uint8_t*, const uint8_t*, uint8_t v, uint8_t* d, int len, int sf) {
         return nrxsMulC_8u_ISfs(v, d, len, sf);
       },
       oracle},
  };
}

// From -8 down a nonzero product is at least 256 and saturates. From 17 up even 65025 / 131072 =
// 0.496 rounds to 0. The sweep runs past both limits, and the two int extremes catch a shift count
// or a negation that overflows.
std::vector<int> sweepScaleFactors() {
  std::vector<int> v;
  for (int sf = -10; sf <= 20; ++sf) v.push_back(sf);
  v.insert(v.end(), {INT_MIN, INT_MAX});
  return v;
}

// ---- Every pair --------------------------------------------------------------------

TEST(Mul8u, EveryPairAtEveryScaleFactor) {
  std::vector<uint8_t> a(65536);
  std::vector<uint8_t> b(65536);
  for (size_t i = 0; i < a.size(); ++i) {
    // The low byte of the index goes to a and the high byte to b, so index 515 (2 x 256 + 3) holds
    // the pair 3 and 2. All 65536 pairs occur once, and b is constant within each block of 256.
    a[i] = static_cast<uint8_t>(i);
    b[i] = static_cast<uint8_t>(i >> 8);
  }
  const int len = static_cast<int>(a.size());
  std::vector<uint8_t> out(a.size());
  for (int sf : sweepScaleFactors()) {
    SCOPED_TRACE(::testing::Message() << "sf " << sf);
    std::vector<uint8_t> want(a.size());
    for (size_t i = 0; i < a.size(); ++i) want[i] = oracle(a[i], b[i], sf);
    ASSERT_EQ(nrxsMul_8u_Sfs(a.data(), b.data(), out.data(), len, sf), nrxStatusOk);
    ASSERT_TRUE(nrxtest::bitEqual(out.data(), want.data(), a.size())) << "Mul_Sfs";
    out = b;
    ASSERT_EQ(nrxsMul_8u_ISfs(a.data(), out.data(), len, sf), nrxStatusOk);
    ASSERT_TRUE(nrxtest::bitEqual(out.data(), want.data(), a.size())) << "Mul_ISfs";
    // The product commutes, so the same expected values hold with the operands exchanged.
    out = a;
    ASSERT_EQ(nrxsMul_8u_ISfs(b.data(), out.data(), len, sf), nrxStatusOk);
    ASSERT_TRUE(nrxtest::bitEqual(out.data(), want.data(), a.size())) << "Mul_ISfs, operands swapped";
    // Each constant times every value.
    for (int v = 0; v <= 255; ++v) {
      const uint8_t val = static_cast<uint8_t>(v);
      const uint8_t* x = a.data();  // 0 .. 255
      // Start of the block in which b equals v while a runs from 0 to 255, which is the expected
      // output for the constant v.
      const size_t at = static_cast<size_t>(v) * 256;
      ASSERT_EQ(nrxsMulC_8u_Sfs(x, val, out.data(), 256, sf), nrxStatusOk);
      ASSERT_TRUE(nrxtest::bitEqual(out.data(), want.data() + at, 256)) << "MulC_Sfs, val " << v;
      // A fresh copy for each constant, because the call overwrites its operand.
      std::vector<uint8_t> io(x, x + 256);
      ASSERT_EQ(nrxsMulC_8u_ISfs(val, io.data(), 256, sf), nrxStatusOk);
      ASSERT_TRUE(nrxtest::bitEqual(io.data(), want.data() + at, 256)) << "MulC_ISfs, val " << v;
    }
  }
}

TEST(Mul8u, WideningProductOfEveryPair) {
  std::vector<uint8_t> a(65536);
  std::vector<uint8_t> b(65536);
  std::vector<uint16_t> want(65536);
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = static_cast<uint8_t>(i);
    b[i] = static_cast<uint8_t>(i >> 8);
    // At scale factor 0 the product passes through unchanged, as 65025 fits 16 bits without
    // saturation.
    want[i] = static_cast<uint16_t>(nrxtest::scaledProduct<uint16_t>(nrxtest::int128{a[i]} * b[i], 0));
  }
  // The last index holds 255 and 255, which confirms that the operand pattern reaches the largest
  // product.
  EXPECT_EQ(want.back(), 65025);
  for (size_t od : {0u, 1u, 2u, 8u}) {
    Vec<uint16_t> d(a.size(), od);
    ASSERT_EQ(nrxsMul_8u16u(a.data(), b.data(), d.ptr(), static_cast<int>(a.size())), nrxStatusOk);
    EXPECT_TRUE(nrxtest::bitEqual(d.ptr(), want.data(), want.size())) << "offset " << od;
  }
}

// ---- Edge lines ---------------------------------------------------------------------

struct Row {
  uint8_t a;
  uint8_t b;
  int sf;
  uint8_t expected;
};

TEST(Mul8u, EdgeLines) {
  // Several rows sit next to a rounding tie. At 15, 128 x 128 is exactly 0.5 and goes to 0, while
  // 128 x 129 is 0.504 and goes to 1. At 16, 181 x 181 = 32761 is just under half of 65536 and 145
  // x 226 = 32770 just over.
  const std::vector<Row> rows{
      {16, 16, 0, 255},   {15, 17, 0, 255},   {254, 1, 0, 254},  {0, 255, 0, 0},     {1, 1, 1, 0},
      {1, 3, 1, 2},       {7, 1, 1, 4},       {255, 255, 1, 255}, {128, 128, 15, 0}, {128, 129, 15, 1},
      {255, 255, 15, 2},  {255, 255, 16, 1},  {181, 181, 16, 0}, {145, 226, 16, 1},  {255, 255, 17, 0},
      {127, 1, -1, 254},  {128, 1, -1, 255},  {1, 1, -7, 128},   {1, 2, -7, 255},    {1, 1, -8, 255},
      {0, 200, -8, 0},    {1, 1, INT_MIN, 255}, {200, 0, INT_MIN, 0}, {255, 255, INT_MAX, 0},
      // val 1 at scale factor 1 halves with ties to even.
      {1, 1, 1, 0},       {3, 1, 1, 2},       {5, 1, 1, 2},      {255, 1, 1, 128},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << int{r.a} << " * " << int{r.b} << " at " << r.sf);
    // The oracle is held to the handwritten value first, so a wrong oracle is told apart from a
    // wrong kernel.
    EXPECT_EQ(oracle(r.a, r.b, r.sf), r.expected) << "oracle";
    for (const Fn8u& fn : functions()) {
      for (int len : {1, 20, 64}) {
        const std::vector<uint8_t> a(static_cast<size_t>(len), r.a);
        const std::vector<uint8_t> b(static_cast<size_t>(len), r.b);
        const std::vector<uint8_t> want(static_cast<size_t>(len), r.expected);
        // The in-place vector form needs b in the destination because a is passed as its source;
        // the in-place constant form needs a there.
        std::vector<uint8_t> d = fn.form == Form::kTwoInPlace ? b : a;
        // The second operand is passed both as a vector and as the constant, and each form picks
        // the one it uses.
        ASSERT_EQ(fn.call(a.data(), b.data(), r.b, d.data(), len, r.sf), nrxStatusOk);
        EXPECT_EQ(d, want) << fn.name << ", len " << len;
      }
    }
  }
}

TEST(Mul8u, ConstantShortcuts) {
  const std::vector<uint8_t> x{0, 1, 3, 5, 200, 255, 17, 128, 9};
  const int len = static_cast<int>(x.size());
  std::vector<uint8_t> d;
  // A zero constant must give zeros at each of these, even where a nonzero product would saturate.
  for (int sf : {INT_MIN, -9, -8, -1, 0, 1, 16, 17, INT_MAX}) {
    // The filler 7 differs from the expected 0, so skipped elements are noticed.
    d.assign(x.size(), 7);
    ASSERT_EQ(nrxsMulC_8u_Sfs(x.data(), 0, d.data(), len, sf), nrxStatusOk);
    EXPECT_EQ(d, std::vector<uint8_t>(x.size(), 0)) << "sf " << sf;
    d = x;
    ASSERT_EQ(nrxsMulC_8u_ISfs(0, d.data(), len, sf), nrxStatusOk);
    EXPECT_EQ(d, std::vector<uint8_t>(x.size(), 0)) << "sf " << sf;
  }
  // A constant of 1 without scaling must reproduce the source, both into another array and in
  // place.
  d.assign(x.size(), 7);
  ASSERT_EQ(nrxsMulC_8u_Sfs(x.data(), 1, d.data(), len, 0), nrxStatusOk);
  EXPECT_EQ(d, x);
  d = x;
  ASSERT_EQ(nrxsMulC_8u_ISfs(1, d.data(), len, 0), nrxStatusOk);
  EXPECT_EQ(d, x);
  // At -8 and below only whether an element is 0 counts.
  for (int sf : {-8, -100, INT_MIN}) {
    // The smallest nonzero product, 1 x 3, already becomes 768 at -8. Constants 3 and 200
    // therefore share this expected vector, whose single 0 comes from the zero element.
    const std::vector<uint8_t> want{0, 255, 255, 255, 255, 255, 255, 255, 255};
    d.assign(x.size(), 7);
    ASSERT_EQ(nrxsMulC_8u_Sfs(x.data(), 3, d.data(), len, sf), nrxStatusOk);
    EXPECT_EQ(d, want);
    d = x;
    ASSERT_EQ(nrxsMulC_8u_ISfs(200, d.data(), len, sf), nrxStatusOk);
    EXPECT_EQ(d, want);
  }
}

// ---- Paths, placements, aliasing, bounds, statuses ----------------------------------

const std::vector<int> kKindScaleFactors{0, 1, 2, 9, 16, 17, -1, -4, -7, -8, INT_MIN, INT_MAX};
// Neighbours around the limits: 15 x 17 = 255 fits and 16 x 16 = 256 does not; 127 doubles to 254
// and 128 to 256; the squares of 181 and 182 lie on either side of 32768, the tie at 16.
const std::vector<uint8_t> kEdges8u{0, 1, 2, 15, 16, 17, 127, 128, 129, 181, 182, 254, 255};

std::vector<int> lengths8u() {
  return nrxtest::lengthsAround({6, 15, 16, 30, 31, 38, 39, 46, 47, 63}, 17, {100, 1001});
}

TEST(Mul8u, EveryPathAndPlacementGivesTheSameValues) {
  const auto where = intmultest::placements(nrxtest::allOffsets16());
  for (const Fn8u& fn : functions()) {
    SCOPED_TRACE(fn.name);
    for (uint8_t val : {uint8_t{3}, uint8_t{255}, uint8_t{1}}) {
      intmultest::expectPlacementsAndAliasing(fn, lengths8u(), where, kKindScaleFactors, kEdges8u, kEdges8u, val);
      // Forms without a constant ignore val, so further values would repeat the same run.
      if (!intmultest::hasConstant(fn.form)) break;
    }
  }
}

TEST(Mul8u, WideningProductAtEveryPathAndPlacement) {
  // The function has no scale factor, so the lambda drops that argument and the list {0} makes a
  // single pass. In the expected value the operands promote to int, so a * b cannot wrap before
  // the cast.
  const intmultest::IntFn<uint8_t, uint8_t, uint16_t> fn{
      "nrxsMul_8u16u", Form::kTwo,
      [](const uint8_t* a, const uint8_t* b, uint8_t, uint16_t* d, int len, int) { return nrxsMul_8u16u(a, b, d, len); },
      [](uint8_t a, uint8_t b, int) { return static_cast<uint16_t>(a * b); }};
  intmultest::expectPlacementsAndAliasing(fn, lengths8u(), intmultest::placements(nrxtest::allOffsets16()), {0},
                                          kEdges8u, kEdges8u, uint8_t{0});
  std::vector<int> lengths;
  for (int len = 1; len <= 80; ++len) lengths.push_back(len);
  intmultest::expectNoAccessPastEitherEnd(fn, lengths, {0}, uint8_t{0});
}

TEST(Mul8u, NoAccessPastEitherEndOfAnyArray) {
  std::vector<int> lengths;
  for (int len = 1; len <= 80; ++len) lengths.push_back(len);
  for (const Fn8u& fn : functions()) {
    // 7 is neither 0 nor 1, the constants that ConstantShortcuts covers separately.
    intmultest::expectNoAccessPastEitherEnd(fn, lengths, {0, 1, 5, -3, -8}, uint8_t{7});
  }
}

TEST(Mul8u, PointersInArgumentOrderThenLengthAndNothingWritten) {
  Vec<uint8_t> a(std::vector<uint8_t>{1, 2, 3, 4, 5}, 1);
  Vec<uint8_t> b(std::vector<uint8_t>{5, 4, 3, 2, 1}, 3);
  Vec<uint8_t> d(5, 6);
  Vec<uint16_t> w(5, 2);
  // The snapshots are taken before the first call, so the check can also detect a write to a
  // source array.
  const std::vector<uint8_t> aBefore = a.buf.snapshot();
  const std::vector<uint8_t> bBefore = b.buf.snapshot();
  nrxtest::StatusTableOptions opt;
  // Each buffer is examined only while the earlier ones passed, so the message returned belongs to
  // the first buffer that changed.
  opt.untouched = [&]() -> ::testing::AssertionResult {
    ::testing::AssertionResult r = d.buf.untouched();
    if (r) r = w.buf.untouched();
    if (r) r = a.buf.unchangedSince(aBefore);
    if (r) r = b.buf.unchangedSince(bBefore);
    return r;
  };
  const uint8_t* ca = a.ptr();
  const uint8_t* cb = b.ptr();
  using nrxtest::kLen;
  for (int sf : {0, 1, 5, 17, -3, -8, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(::testing::Message() << "sf " << sf);
    nrxtest::expectStatusTable(nrxsMul_8u_Sfs, opt, ca, cb, d.ptr(), kLen, sf);
    nrxtest::expectStatusTable(nrxsMul_8u_ISfs, opt, ca, d.ptr(), kLen, sf);
    // 0 and 1 are included so that a shortcut for these constants cannot bypass the argument
    // checks.
    for (uint8_t val : {0, 1, 3}) {
      nrxtest::expectStatusTable(nrxsMulC_8u_Sfs, opt, ca, val, d.ptr(), kLen, sf);
      nrxtest::expectStatusTable(nrxsMulC_8u_ISfs, opt, val, d.ptr(), kLen, sf);
    }
  }
  // Outside the loop because this function takes no scale factor.
  nrxtest::expectStatusTable(nrxsMul_8u16u, opt, ca, cb, w.ptr(), kLen);
}

}  // namespace
