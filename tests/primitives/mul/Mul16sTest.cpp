// The 16-bit signed products against the exact product scaled by the
// integer oracle: the scheme's tables, every input against the edge values
// at every scale factor that changes a result, the constant shortcuts,
// every path and placement, and the statuses.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "primitives/mul/Mul16sKernels.h"
#include "tests/primitives/mul/IntMulTestUtil.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/Lengths.h"
#include "tests/support/primitives/ProductOracle.h"

namespace {

using intmultest::Form;
using multest::Vec;
using Fn16s = intmultest::IntFn<int16_t, int16_t, int16_t>;

using intmultest::kE16;

// Widening one factor to 128 bits first leaves the product exact, so only the scaling rounds or
// saturates. A positive sf divides by 2^sf with ties to even, and a negative one multiplies: 3 * 5
// at sf 1 is 7.5, which becomes 8.
int16_t oracle(int16_t a, int16_t b, int sf) { return nrxtest::scaledProduct<int16_t>(nrxtest::int128{a} * b, sf); }
// Takes the scale factor but ignores it, so the functions without one share the oracle signature
// of the others.
int16_t oracleAt0(int16_t a, int16_t b, int) { return oracle(a, b, 0); }

// The seven functions; those without a scale factor ignore sf and are
// checked against scale factor 0.
std::vector<Fn16s> functions() {
  // Each lambda fits one library function to the common signature and drops the arguments that
  // function lacks. In the two-vector in-place forms d holds the second operand on entry. In the
  // constant in-place forms d holds the vector itself, so a is unused there.
  return {
      {"nrxsMul_16s", Form::kTwo,
       [](const int16_t* a, const int16_t* b, int16_t, int16_t* d, int len, int) { return nrxsMul_16s(a, b, d, len); },
       oracleAt0},
      {"nrxsMul_16s_I", Form::kTwoInPlace,
       [](const int16_t* a, const int16_t*, int16_t, int16_t* d, int len, int) { return nrxsMul_16s_I(a, d, len); },
       oracleAt0},
      {"nrxsMul_16s_Sfs", Form::kTwo,
       [](const int16_t* a, const int16_t* b, int16_t, int16_t* d, int len, int sf) {
         return nrxsMul_16s_Sfs(a, b, d, len, sf);
       },
       oracle},
      {"nrxsMul_16s_ISfs", Form::kTwoInPlace,
       [](const int16_t* a, const int16_t*, int16_t, int16_t* d, int len, int sf) {
         return nrxsMul_16s_ISfs(a, d, len, sf);
       },
       oracle},
      {"nrxsMulC_16s_I", Form::kConstInPlace,
       [](const int16_t*, const int16_t*, int16_t v, int16_t* d, int len, int) { return nrxsMulC_16s_I(v, d, len); },
       oracleAt0},
      {"nrxsMulC_16s_Sfs", Form::kConst,
       [](const int16_t* a, const int16_t*, int16_t v, int16_t* d, int len, int sf) {
         return nrxsMulC_16s_Sfs(a, v, d, len, sf);
       },
       oracle},
      {"nrxsMulC_16s_ISfs", Form::kConstInPlace,
       [](const int16_t*, const int16_t*, int16_t v, int16_t* d, int len, int sf) {
         return nrxsMulC_16s_ISfs(v, d, len, sf);
       },
       oracle},
  };
}

// The 65536 values in ascending order, so element i is i - 32768 and element 0 is the minimum.
std::vector<int16_t> everyValue() {
  std::vector<int16_t> v;
  // The counter is an int because an int16_t can never exceed 32767, and the loop would not end.
  for (int x = -32768; x <= 32767; ++x) v.push_back(static_cast<int16_t>(x));
  return v;
}

// ---- The scheme's tables ------------------------------------------------------

struct Row {
  int16_t a;
  int16_t b;
  // Positive divides the product by 2^sf, negative multiplies it by 2^-sf.
  int sf;
  int16_t expected;
};

// The rounding table (p formed as a product), the threshold table and the
// edge lines of the scheme.
const std::vector<Row>& schemeRows() {
  // Built once, on the first call, and shared by the oracle's test and the library's. Two rows
  // traced: 256 * 384 = 98304 over 65536 is 1.5, a tie that goes to the even 2. 1 * -1 at -15 is
  // exactly -32768, while 1 * 1 at -15 is 32768 and saturates to 32767.
  static const std::vector<Row> kRows{
      // Rounding at and near the ties.
      {1, 1, 1, 0}, {1, 3, 1, 2}, {1, 5, 1, 2}, {1, 7, 1, 4}, {-1, 1, 1, 0}, {-1, 3, 1, -2}, {-1, 5, 1, -2},
      {1, 2, 2, 0}, {2, 3, 2, 2}, {2, 5, 2, 2}, {-1, 2, 2, 0}, {-2, 3, 2, -2}, {1, 3, 2, 1}, {-1, 3, 2, -1},
      {1, 5, 2, 1}, {-1, 5, 2, -1},
      // The thresholds: 30 rounds, 31 fills zeros, -15 shifts, -16 bounds.
      {-32768, -32768, 30, 1}, {32767, 32767, 30, 1}, {32767, -32768, 30, -1}, {16384, 16384, 30, 0},
      {1, 1, 30, 0}, {1, -1, 30, 0}, {0, 5, 30, 0},
      {-32768, -32768, 31, 0}, {32767, 32767, 31, 0}, {32767, -32768, 31, 0}, {16384, 16384, 31, 0},
      {1, 1, 31, 0}, {1, -1, 31, 0}, {0, 5, 31, 0},
      {-32768, -32768, -15, 32767}, {32767, 32767, -15, 32767}, {32767, -32768, -15, -32768},
      {16384, 16384, -15, 32767}, {1, 1, -15, 32767}, {1, -1, -15, -32768}, {0, 5, -15, 0},
      {-32768, -32768, -16, 32767}, {32767, 32767, -16, 32767}, {32767, -32768, -16, -32768},
      {16384, 16384, -16, 32767}, {1, 1, -16, 32767}, {1, -1, -16, -32768}, {0, 5, -16, 0},
      // Edge lines.
      {-32768, -32768, 0, 32767}, {-32768, -1, 0, 32767}, {181, 181, 0, 32761}, {182, 182, 0, 32767},
      {-181, 181, 0, -32761}, {3, 5, 1, 8}, {-3, 5, 1, -8}, {-32768, -32768, 1, 32767}, {16384, 1, -1, 32767},
      {-16384, 1, -1, -32768}, {16383, 1, -1, 32766}, {-32768, -32768, 16, 16384}, {32767, 32767, 16, 16383},
      {256, 128, 16, 0}, {256, 384, 16, 2}, {-256, 128, 16, 0},
      {1, 1, INT_MAX, 0}, {-32768, -32768, INT_MAX, 0}, {1, 1, INT_MIN, 32767}, {1, -1, INT_MIN, -32768},
      {0, -1, INT_MIN, 0},
      // val 1 at -16 bounds by sign.
      {5, 1, -16, 32767}, {-5, 1, -16, -32768}, {0, 1, -16, 0},
  };
  return kRows;
}

// The expected values are written out as literals, so this checks the oracle without the library.
// The other tests lean on the oracle, so a failure here puts their expectations in doubt too.
TEST(IntProductOracle, AgreesWithTheSchemesTables) {
  for (const Row& r : schemeRows()) {
    EXPECT_EQ(oracle(r.a, r.b, r.sf), r.expected) << r.a << " * " << r.b << " at " << r.sf;
  }
  // The complex square of the largest corner, whose imaginary part needs 32 bits.
  const nrx16sc c = nrxtest::scaledComplexSquare(nrx16sc{-32768, -32768}, 31);
  // The real part is the difference of two equal squares, 2^30 - 2^30.
  EXPECT_EQ(c.re, 0);
  // The imaginary part is 2 * 2^30 = 2^31, and over 2^31 that is 1. A signed 32-bit sum would wrap
  // to -2^31 and give -1 instead.
  EXPECT_EQ(c.im, 1);
}

TEST(Mul16s, TheSchemesTablesThroughTheVectorAndConstantForms) {
  for (const Row& r : schemeRows()) {
    SCOPED_TRACE(::testing::Message() << r.a << " * " << r.b << " at " << r.sf);
    // The arrays repeat one row throughout, so each element must equal the row's expected value
    // whatever its position or the loop that handled it.
    for (int len : {1, 9, 40}) {
      const std::vector<int16_t> a(static_cast<size_t>(len), r.a);
      const std::vector<int16_t> b(static_cast<size_t>(len), r.b);
      const std::vector<int16_t> want(static_cast<size_t>(len), r.expected);
      Vec<int16_t> d(static_cast<size_t>(len), 0);
      ASSERT_EQ(nrxsMul_16s_Sfs(a.data(), b.data(), d.ptr(), len, r.sf), nrxStatusOk);
      EXPECT_EQ(d.get(), want) << "Mul, len " << len;
      ASSERT_EQ(nrxsMulC_16s_Sfs(a.data(), r.b, d.ptr(), len, r.sf), nrxStatusOk);
      EXPECT_EQ(d.get(), want) << "MulC, len " << len;
    }
  }
}

// ---- Every input against the edge values -----------------------------------------

TEST(Mul16s, EveryInputTimesEachEdgeValueAtEveryScaleFactor) {
  const std::vector<int16_t> x = everyValue();
  const size_t n = x.size();
  const int len = static_cast<int>(n);
  std::vector<int16_t> out(n);
  for (int16_t e : kE16) {
    const std::vector<int16_t> ev(n, e);
    // The arguments reach past both thresholds. A 16-bit product is at most 2^30 in magnitude, so
    // from 31 up the results are zero, and from -16 down any nonzero product saturates by its
    // sign.
    for (int sf : intmultest::scaleFactorsFrom(-18, 33)) {
      std::vector<int16_t> want(n);
      // Computed once for each edge value and scale factor. The same vector serves the two-vector
      // and the constant forms, since ev holds e in each element.
      for (size_t i = 0; i < n; ++i) want[i] = oracle(x[i], e, sf);
      SCOPED_TRACE(::testing::Message() << "e " << e << ", sf " << sf);
      ASSERT_EQ(nrxsMul_16s_Sfs(x.data(), ev.data(), out.data(), len, sf), nrxStatusOk);
      ASSERT_TRUE(nrxtest::bitEqual(out.data(), want.data(), n)) << "Mul_Sfs";
      // The in-place form multiplies its destination by the source, so the second operand has to
      // be loaded again. Otherwise the previous call's results would become an operand.
      out = ev;
      ASSERT_EQ(nrxsMul_16s_ISfs(x.data(), out.data(), len, sf), nrxStatusOk);
      ASSERT_TRUE(nrxtest::bitEqual(out.data(), want.data(), n)) << "Mul_ISfs";
      ASSERT_EQ(nrxsMulC_16s_Sfs(x.data(), e, out.data(), len, sf), nrxStatusOk);
      ASSERT_TRUE(nrxtest::bitEqual(out.data(), want.data(), n)) << "MulC_Sfs";
      // Here the destination is the vector operand and e the constant, so x goes in rather than
      // ev.
      out = x;
      ASSERT_EQ(nrxsMulC_16s_ISfs(e, out.data(), len, sf), nrxStatusOk);
      ASSERT_TRUE(nrxtest::bitEqual(out.data(), want.data(), n)) << "MulC_ISfs";
      // The functions without a scale factor can be held against want only when it was computed at
      // 0.
      if (sf == 0) {
        ASSERT_EQ(nrxsMul_16s(x.data(), ev.data(), out.data(), len), nrxStatusOk);
        ASSERT_TRUE(nrxtest::bitEqual(out.data(), want.data(), n)) << "Mul";
        out = ev;
        ASSERT_EQ(nrxsMul_16s_I(x.data(), out.data(), len), nrxStatusOk);
        ASSERT_TRUE(nrxtest::bitEqual(out.data(), want.data(), n)) << "Mul_I";
        out = x;
        ASSERT_EQ(nrxsMulC_16s_I(e, out.data(), len), nrxStatusOk);
        ASSERT_TRUE(nrxtest::bitEqual(out.data(), want.data(), n)) << "MulC_I";
      }
    }
  }
}

// The quantiser's call: signs times magnitudes, exact.
TEST(Mul16s, SignsTimesMagnitudesAreTheSignedMagnitudes) {
  std::vector<int16_t> signs;
  std::vector<int16_t> magnitudes;
  std::vector<int16_t> want;
  // The magnitude stops at 32767, so both signed products fit and none saturates. Zero appears
  // twice, once with each sign, and must give 0 both times.
  for (int m = 0; m <= 32767; ++m) {
    for (int s : {1, -1}) {
      signs.push_back(static_cast<int16_t>(s));
      magnitudes.push_back(static_cast<int16_t>(m));
      want.push_back(static_cast<int16_t>(s * m));
    }
  }
  for (size_t offset : {0u, 2u, 6u, 1u}) {
    Vec<int16_t> d(want.size(), offset);
    ASSERT_EQ(nrxsMul_16s(signs.data(), magnitudes.data(), d.ptr(), static_cast<int>(want.size())), nrxStatusOk);
    EXPECT_EQ(d.get(), want);
  }
}

TEST(Mul16s, AnArrayTimesItselfInPlaceIsItsSquare) {
  std::vector<int16_t> v{-32768, 182, 181, -181, 3, 0, -1};
  const std::vector<int16_t> want{32767, 32767, 32761, 32761, 9, 0, 1};
  for (int len : {7, 30}) {
    // The call overwrites its input, so both arrays are built afresh for each length. The index
    // wraps around the seven sample values. They straddle the limit: 181 squared is 32761 and
    // fits, 182 squared is 33124 and saturates.
    std::vector<int16_t> io;
    std::vector<int16_t> w;
    for (int i = 0; i < len; ++i) {
      io.push_back(v[static_cast<size_t>(i) % v.size()]);
      w.push_back(want[static_cast<size_t>(i) % v.size()]);
    }
    // Source and destination are the same pointer, so an element's two factors must both be read
    // before its product is stored.
    ASSERT_EQ(nrxsMul_16s_I(io.data(), io.data(), len), nrxStatusOk);
    EXPECT_EQ(io, w) << "len " << len;
  }
}

// ---- The constant shortcuts ------------------------------------------------------

TEST(Mul16s, ConstantShortcuts) {
  const std::vector<int16_t> x{5, 7, -5, -32768, 0, 32767, 3, -3, 1};
  const int len = static_cast<int>(x.size());
  // 99 is neither an input nor an expected result in this test, so an element the function failed
  // to write shows up in the comparison.
  std::vector<int16_t> d(x.size(), 99);
  // val 0: zeros at every scale factor, in and out of place.
  for (int sf : {-20, 0, 40, INT_MIN, INT_MAX}) {
    d.assign(x.size(), 99);
    ASSERT_EQ(nrxsMulC_16s_Sfs(x.data(), 0, d.data(), len, sf), nrxStatusOk);
    EXPECT_EQ(d, std::vector<int16_t>(x.size(), 0)) << "sf " << sf;
    // Starts from the nonzero inputs, so the zeros must come from the call and not from the fill
    // before it.
    d = x;
    ASSERT_EQ(nrxsMulC_16s_ISfs(0, d.data(), len, sf), nrxStatusOk);
    EXPECT_EQ(d, std::vector<int16_t>(x.size(), 0)) << "sf " << sf;
  }
  d = x;
  ASSERT_EQ(nrxsMulC_16s_I(0, d.data(), len), nrxStatusOk);
  EXPECT_EQ(d, std::vector<int16_t>(x.size(), 0));
  // val 1 at scale factor 0: a copy, or the array as it was.
  d.assign(x.size(), 99);
  ASSERT_EQ(nrxsMulC_16s_Sfs(x.data(), 1, d.data(), len, 0), nrxStatusOk);
  EXPECT_EQ(d, x);
  // The unary plus turns each captureless lambda into a plain function pointer. Two lambdas have
  // different types, and the braced list needs a single one.
  for (auto inPlace : {+[](int16_t* p, int n) { return nrxsMulC_16s_ISfs(1, p, n, 0); },
                       +[](int16_t* p, int n) { return nrxsMulC_16s_I(1, p, n); }}) {
    d = x;
    ASSERT_EQ(inPlace(d.data(), len), nrxStatusOk);
    EXPECT_EQ(d, x);
  }
  // val 1 at scale factor 1 halves with ties to even.
  const std::vector<int16_t> halves{2, 4, -2, -16384, 0, 16384, 2, -2, 0};
  d.assign(x.size(), 99);
  // The ties go to the even neighbour: 5 gives 2.5 and then 2, 7 gives 3.5 and then 4, 32767 gives
  // 16383.5 and then 16384, and 1 gives 0.5 and then 0.
  ASSERT_EQ(nrxsMulC_16s_Sfs(x.data(), 1, d.data(), len, 1), nrxStatusOk);
  EXPECT_EQ(d, halves);
  d = x;
  ASSERT_EQ(nrxsMulC_16s_ISfs(1, d.data(), len, 1), nrxStatusOk);
  EXPECT_EQ(d, halves);
  // val -1 at scale factor 0 saturates the one value without a negation.
  d = x;
  ASSERT_EQ(nrxsMulC_16s_ISfs(-1, d.data(), len, 0), nrxStatusOk);
  // The extra parentheses keep the macro from splitting the braced list at its commas. -32768
  // negates to 32768, which is out of range and becomes 32767, while 32767 negates to -32767
  // unchanged.
  EXPECT_EQ(d, (std::vector<int16_t>{-5, -7, 5, 32767, 0, -32767, -3, 3, -1}));
}

// The kernel no public function calls gives what the one called instead
// gives.
TEST(Mul16s, TheUncalledConstantHalvingKernelMatchesTheRoundingKernelAtOne) {
  const std::vector<int16_t> x = everyValue();
  const int len = static_cast<int>(x.size());
  std::vector<int16_t> got(x.size());
  std::vector<int16_t> want(x.size());
  for (int16_t e : kE16) {
    for (size_t offset : {0u, 2u, 1u}) {
      Vec<int16_t> s(x, offset);
      // Called directly, without the public function in front. This kernel has its halving built
      // in and takes no scale factor, while the other is passed 1.
      ownsMulC_16s_1Sfs(s.ptr(), e, got.data(), len);
      ownsMulC_16s_PosSfs(s.ptr(), e, want.data(), len, 1);
      ASSERT_EQ(got, want) << "val " << e;
      // Ties the pair to the oracle as well, at the input -32768, so that the check is more than
      // two kernels agreeing with each other.
      ASSERT_EQ(got[0], oracle(x[0], e, 1));
    }
  }
}

// ---- Paths, placements, aliasing, bounds, statuses ----------------------------------

const std::vector<int> kKindScaleFactors{0, 1, 2, 13, 30, 31, -1, -7, -15, -16, INT_MIN, INT_MAX};

std::vector<int> lengths16s() {
  return nrxtest::lengthsAround({6, 8, 15, 16, 22, 23, 24, 31, 39}, 17, {100, 1001});
}

TEST(Mul16s, EveryPathAndPlacementGivesTheSameValues) {
  const auto where = intmultest::placements({0, 1, 2, 4, 8, 12});
  for (const Fn16s& fn : functions()) {
    SCOPED_TRACE(fn.name);
    for (int16_t val : {int16_t{-3}, int16_t{-32768}, int16_t{181}}) {
      intmultest::expectPlacementsAndAliasing(fn, lengths16s(), where, kKindScaleFactors, kE16, kE16, val);
      // Functions without a constant ignore val, so further passes would repeat the same work.
      if (!intmultest::hasConstant(fn.form)) break;
    }
  }
}

TEST(Mul16s, NoAccessPastEitherEndOfAnyArray) {
  std::vector<int> lengths;
  for (int len = 1; len <= 48; ++len) lengths.push_back(len);
  for (const Fn16s& fn : functions()) {
    // The scale factors cover the different ranges: none, rounding at 1 and 5, multiplying at -3,
    // bounding by sign at -16 and zeros at 31.
    intmultest::expectNoAccessPastEitherEnd(fn, lengths, {0, 1, 5, -3, -16, 31}, int16_t{-7});
  }
}

TEST(Mul16s, PointersInArgumentOrderThenLengthAndNothingWritten) {
  Vec<int16_t> a(std::vector<int16_t>{1, 2, 3, 4, 5}, 2);
  Vec<int16_t> b(std::vector<int16_t>{5, 4, 3, 2, 1}, 4);
  Vec<int16_t> d(5, 6);
  nrxtest::StatusTableOptions opt;
  // Both snapshots must be taken before the first call, as they are what the sources are compared
  // with afterwards.
  const std::vector<uint8_t> aBefore = a.buf.snapshot();
  const std::vector<uint8_t> bBefore = b.buf.snapshot();
  // The lambda refers to the arrays and snapshots by reference, so they must outlive opt. It
  // checks the destination first and then the sources, and keeps the first failure with its
  // message.
  opt.untouched = [&]() -> ::testing::AssertionResult {
    ::testing::AssertionResult r = d.buf.untouched();
    if (r) r = a.buf.unchangedSince(aBefore);
    if (r) r = b.buf.unchangedSince(bBefore);
    return r;
  };
  const int16_t* ca = a.ptr();
  const int16_t* cb = b.ptr();
  using nrxtest::kLen;
  for (int sf : {0, 1, 5, 31, -3, -16, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(::testing::Message() << "sf " << sf);
    nrxtest::expectStatusTable(nrxsMul_16s_Sfs, opt, ca, cb, d.ptr(), kLen, sf);
    nrxtest::expectStatusTable(nrxsMulC_16s_Sfs, opt, ca, int16_t{3}, d.ptr(), kLen, sf);
    // 0 and 1 are the constants with shortcuts. A shortcut taken ahead of the argument checks
    // would write or report success on a bad call, so they get the same table as 3.
    for (int16_t val : {0, 1, 3}) {
      nrxtest::expectStatusTable(nrxsMulC_16s_Sfs, opt, ca, val, d.ptr(), kLen, sf);
    }
  }
  nrxtest::expectStatusTable(nrxsMul_16s, opt, ca, cb, d.ptr(), kLen);
  // The in-place forms write into d, which must stay untouched.
  for (int16_t val : {0, 1, 3}) {
    nrxtest::expectStatusTable(nrxsMulC_16s_I, opt, val, d.ptr(), kLen);
    nrxtest::expectStatusTable(nrxsMulC_16s_ISfs, opt, val, d.ptr(), kLen, 0);
    nrxtest::expectStatusTable(nrxsMulC_16s_ISfs, opt, val, d.ptr(), kLen, 40);
  }
  nrxtest::expectStatusTable(nrxsMul_16s_I, opt, ca, d.ptr(), kLen);
  // 40 lies in the range where results are zeros and -20 in the one where they saturate by sign.
  // Bad arguments must be refused there too, before anything is filled in.
  nrxtest::expectStatusTable(nrxsMul_16s_ISfs, opt, ca, d.ptr(), kLen, 40);
  nrxtest::expectStatusTable(nrxsMul_16s_ISfs, opt, ca, d.ptr(), kLen, -20);
}

}  // namespace
