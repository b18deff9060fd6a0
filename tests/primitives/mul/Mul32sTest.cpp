// The 32-bit real vector products through double precision: the kernels
// against a scalar replica of the double path, the replica against the
// exact integer oracle wherever the double path is exact, the one known
// difference, independence of the caller's rounding mode and flush
// settings (which the call leaves as they were), placements and statuses.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/primitives/mul/IntMulTestUtil.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/ProductOracle.h"

namespace {

using intmultest::Form;
using multest::Vec;
using nrxtest::int128;

// Widening a to 128 bits before the multiplication keeps the product exact; scaledProduct then
// does the single rounding and the saturation.
int32_t oracle(int32_t a, int32_t b, int sf) { return nrxtest::scaledProduct<int32_t>(int128{a} * b, sf); }

// Both bounds are exact doubles, so a clamped value always fits int32_t. Converting an
// out-of-range double to int32_t would be undefined behaviour.
double clampD(double u) { return std::fmax(std::fmin(u, 2147483647.0), -2147483648.0); }

// t = a * 2^-sf (exact), u = t * b rounded to nearest, clamped, rounded to
// nearest even; run under round to nearest.
int32_t replica(int32_t a, int32_t b, int sf) {
  // The largest product magnitude is 2^62, from INT32_MIN squared. At 63 that is exactly one half,
  // which goes to the even 0, so nothing is left from here up.
  if (sf >= 63) return 0;
  // A nonzero product is at least 2^32 in magnitude at -32 and saturates by its sign. Leaving here
  // also keeps -sf below from overflowing for INT_MIN.
  if (sf <= -32) return oracle(a, b, sf);
  // Scaling a is exact, since 32 bits fit the 53-bit significand. The second product can need 62
  // bits and is rounded here, before nearbyint rounds again.
  const double u = static_cast<double>(a) * std::ldexp(1.0, -sf) * static_cast<double>(b);
  // Without scaling the product is an integer, or so large that the clamp decides, so truncation
  // drops nothing.
  if (sf == 0) return static_cast<int32_t>(std::trunc(clampD(u)));
  // nearbyint follows the current rounding mode, so ties go to even only under round to nearest.
  // The bounds are integers, so rounding after the clamp cannot leave the range.
  return static_cast<int32_t>(std::nearbyint(clampD(u)));
}

// 46341 is the smallest integer whose square (2147488281) passes INT32_MAX, and 65536 x 32768 is
// 2^31, one past it.
const std::vector<int32_t> kE32{INT32_MIN, INT32_MIN + 1, -2147483648 + 32768, -46341, -2, -1, 0, 1, 2, 46341,
                                32768,     65536,         INT32_MAX - 1,       INT32_MAX};

struct Operands {
  std::vector<int32_t> a, b;
};

// The 14 edge values give 196 pairs at the front, followed by 20000 random pairs from a fixed
// seed. The caller-mode test skips the edge pairs with a literal 196, so a change to kE32 must be
// carried over there.
Operands operands() {
  Operands o;
  for (int32_t x : kE32) {
    for (int32_t y : kE32) {
      o.a.push_back(x);
      o.b.push_back(y);
    }
  }
  std::mt19937 rng(2112);
  for (int i = 0; i < 20000; ++i) {
    // Products of every magnitude: operands of random widths.
    o.a.push_back(static_cast<int32_t>(rng()) >> (rng() % 31));
    // The arithmetic shift by 0 to 30 keeps the sign; a shift by 30 leaves -2 to 1.
    o.b.push_back(static_cast<int32_t>(rng()) >> (rng() % 31));
  }
  return o;
}

class Mul32s : public nrxtest::FpEnvTest {};

TEST_F(Mul32s, KernelsEqualTheReplicaAndTheReplicaTheOracleWhereExact) {
  const Operands o = operands();
  const int len = static_cast<int>(o.a.size());
  std::vector<int32_t> out(o.a.size());
  std::vector<int32_t> io(o.a.size());
  for (int sf : intmultest::scaleFactorsFrom(-40, 70)) {
    ASSERT_EQ(nrxsMul_32s_Sfs(o.a.data(), o.b.data(), out.data(), len, sf), nrxStatusOk);
    // The in-place form multiplies its destination by the source, so io has to be loaded with b
    // again for each scale factor.
    io = o.b;
    ASSERT_EQ(nrxsMul_32s_ISfs(o.a.data(), io.data(), len, sf), nrxStatusOk);
    for (size_t i = 0; i < o.a.size(); ++i) {
      const int32_t want = replica(o.a[i], o.b[i], sf);
      ASSERT_TRUE(out[i] == want && io[i] == want)
          << o.a[i] << " x " << o.b[i] << " sf " << sf << ": got " << out[i] << ", " << io[i] << ", want " << want;
      const int128 p = int128{o.a[i]} * o.b[i];
      // Below 2^53 the double product is exact. At 22 or less, a product of 2^53 or more scales to
      // at least 2^31 and saturates, so its rounding error cannot show. At 23 it would scale to
      // 2^30, inside the range.
      const bool exact = (p < (int128{1} << 53) && p > -(int128{1} << 53)) || sf <= 22;
      if (exact) {
        ASSERT_EQ(want, oracle(o.a[i], o.b[i], sf)) << o.a[i] << " x " << o.b[i] << " sf " << sf;
      }
    }
  }
}

TEST_F(Mul32s, EdgeLinesAndTheKnownDifference) {
  struct Line {
    int32_t a, b;
    int sf;
    int32_t want;
  };
  // The first product is 2^53 + 2^29 + 1. The double drops the final 1, leaving exactly 8388608.5
  // after scaling, and the tie goes to the even 8388608.
  for (const Line& l : std::vector<Line>{{20778757, 433481165, 30, 8388608},
                                         {65536, 32768, 0, INT32_MAX},
                                         {INT32_MAX, INT32_MAX, 62, 1},
                                         {INT32_MIN, 1 << 30, 62, 0},
                                         {1, 1, -31, INT32_MAX},
                                         {-1, 1, -31, INT32_MIN},
                                         {INT32_MIN, INT32_MIN, -32, INT32_MAX},
                                         {INT32_MIN, INT32_MIN, INT_MIN, INT32_MAX},
                                         {0, INT32_MIN, INT_MIN, 0},
                                         {INT32_MIN, INT32_MIN, 63, 0},
                                         {INT32_MIN, INT32_MIN, INT_MAX, 0}}) {
    for (int len : {1, 2, 6, 7, 8, 11}) {
      const std::vector<int32_t> a(static_cast<size_t>(len), l.a);
      const std::vector<int32_t> b(static_cast<size_t>(len), l.b);
      // No expected value is 99, so an element that was not written fails the comparison.
      std::vector<int32_t> d(a.size(), 99);
      ASSERT_EQ(nrxsMul_32s_Sfs(a.data(), b.data(), d.data(), len, l.sf), nrxStatusOk);
      for (int32_t v : d) ASSERT_EQ(v, l.want) << l.a << " x " << l.b << " sf " << l.sf << " len " << len;
    }
  }
  // The exact quotient lies just above 8388608.5, so a single rounding goes up.
  EXPECT_EQ(oracle(20778757, 433481165, 30), 8388609);  // the integer rule differs here
}

TEST_F(Mul32s, EveryCallerModeGivesTheSameValuesAndIsLeftIntact) {
  const Operands o = operands();
  const int len = 1000;
  std::vector<int32_t> out(len);
  const std::vector<int> sfs{0, 1, 5, 22, 30, 45, 62, -1, -17, -31};
  nrxtest::forEachSseMode([&](uint32_t mxcsr) {
    for (int sf : sfs) {
      // Created after the mode is set and checked before the test writes MXCSR itself, so the
      // check concerns the call alone.
      const nrxtest::FpEnvGuard guard;
      ASSERT_EQ(nrxsMul_32s_Sfs(o.a.data() + 196, o.b.data() + 196, out.data(), len, sf), nrxStatusOk);
      ASSERT_TRUE(guard.check(nrxtest::StickyFlags::kMaySet)) << "mxcsr " << mxcsr << " sf " << sf;
      nrxtest::writeMxcsr(0x1F80);  // the replica under round to nearest
      for (int i = 0; i < len; ++i) {
        const int32_t a = o.a[196 + i];
        const int32_t b = o.b[196 + i];
        // The plain kernel computes under the caller's mode but clamps and
        // truncates: clamp(p) whatever the mode.
        const int32_t want = sf == 0 ? oracle(a, b, 0) : replica(a, b, sf);
        ASSERT_EQ(out[static_cast<size_t>(i)], want) << a << " x " << b << " mxcsr " << mxcsr << " sf " << sf;
      }
      // Puts the mode under test back after the replica's round to nearest, ready for the next
      // scale factor.
      nrxtest::writeMxcsr(mxcsr);
    }
  });
}

TEST_F(Mul32s, EveryPlacementAndTheAliasedForms) {
  std::vector<int> lengths;
  for (int len = 1; len <= 12; ++len) lengths.push_back(len);
  for (int len : {19, 100}) lengths.push_back(len);
  // The pairs 62 and 63, and -31 and -32, sit on both sides of the replica's early returns.
  const std::vector<int> sfs{0, 1, 30, 62, 63, -5, -31, -32, INT_MIN, INT_MAX};
  using Fn = intmultest::IntFn<int32_t, int32_t, int32_t>;
  // Both lambdas share one signature and ignore the constant. The in-place one also ignores b,
  // because d carries that operand. The expected values come from the replica, since the oracle
  // can differ by the double rounding.
  for (const Fn& fn : std::vector<Fn>{
           {"nrxsMul_32s_Sfs", Form::kTwo,
            [](const int32_t* a, const int32_t* b, int32_t, int32_t* d, int len, int sf) {
              return nrxsMul_32s_Sfs(a, b, d, len, sf);
            },
            replica},
           {"nrxsMul_32s_ISfs", Form::kTwoInPlace,
            [](const int32_t* a, const int32_t*, int32_t, int32_t* d, int len, int sf) {
              return nrxsMul_32s_ISfs(a, d, len, sf);
            },
            replica}}) {
    SCOPED_TRACE(fn.name);
    intmultest::expectPlacementsAndAliasing(fn, lengths, intmultest::placements({0, 1, 2, 4, 8, 12}), sfs, kE32,
                                            kE32, 0);
    intmultest::expectNoAccessPastEitherEnd(fn, lengths, sfs, 0);
  }
}

TEST_F(Mul32s, PointersThenLength) {
  using nrxtest::kLen;
  Vec<int32_t> src(5, 4);
  Vec<int32_t> dst(5, 8);
  nrxtest::StatusTableOptions opt;
  opt.untouched = [&]() { return dst.buf.untouched(); };
  // Includes factors where the result is known to be zero or saturated, so argument checks are
  // exercised there too.
  for (int sf : {0, 1, 62, 63, -31, -32, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(::testing::Message() << "sf " << sf);
    const int32_t* s = src.ptr();
    nrxtest::expectStatusTable(nrxsMul_32s_Sfs, opt, s, s, dst.ptr(), kLen, sf);
    nrxtest::expectStatusTable(nrxsMul_32s_ISfs, opt, s, dst.ptr(), kLen, sf);
  }
}

}  // namespace
