// The 32-bit real and complex products, by a constant and by a vector,
// against the exact values in __int128 scaled by the integer oracle (so
// the replaced imaginary sum is checked against 2^63 itself): every pair
// and quadruple of the edge set, random values, the edge lines, the real
// shortcuts, the redirects, placements and guards, and the statuses.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/primitives/mul/IntMulTestUtil.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/ProductOracle.h"

namespace {

using intmultest::Form;
using intmultest::sameComplex;
using multest::Vec;
using nrxtest::int128;

// 46341 is the first integer whose square passes INT32_MAX (2147488281 against 2147483647), so
// products in this set fall on both sides of the 32-bit range. The extremes give the largest
// magnitude, 2^62 from INT32_MIN times itself.
const std::vector<int32_t> kE32{INT32_MIN, INT32_MIN + 1, -2147483648 + 32768, -46341, -2, -1, 0, 1, 2, 46341,
                                32768,     65536,         INT32_MAX - 1,       INT32_MAX};

// The first factor is widened before the multiplication, so the product is exact. In 32-bit
// arithmetic INT32_MIN times INT32_MIN would overflow, which is undefined for signed integers.
int32_t realOracle(int32_t s, int32_t v, int sf) { return nrxtest::scaledProduct<int32_t>(int128{s} * v, sf); }
nrx32sc complexOracle(nrx32sc s, nrx32sc v, int sf) { return nrxtest::scaledComplexProduct(s, v, sf); }
nrx32sc realByComplexOracle(int32_t r, nrx32sc b, int sf) {
  // A real factor never mixes the two parts, so each is scaled and saturated as a separate real
  // product, with no sum that could reach 2^63.
  return nrx32sc{nrxtest::scaledProduct<int32_t>(int128{r} * b.re, sf),
                 nrxtest::scaledProduct<int32_t>(int128{r} * b.im, sf)};
}
// The 14 edge values and 200 random ones form one source array, which is multiplied by 34
// constants at 115 scale factors. Three call shapes run on the same data: separate arrays, the
// in-place function, and the two-array function with one array as source and destination.
TEST(MulC32s, EveryEdgePairAndRandomValuesEqualTheOracle) {
  std::vector<int32_t> s = kE32;
  // The fixed seed, with a generator whose sequence the C++ standard defines, makes a failing
  // value come back on the next run.
  std::mt19937 rng(2111);
  for (int i = 0; i < 200; ++i) s.push_back(static_cast<int32_t>(rng()));
  std::vector<int32_t> vals = kE32;
  for (int i = 0; i < 20; ++i) vals.push_back(static_cast<int32_t>(rng()));
  const int len = static_cast<int>(s.size());
  std::vector<int32_t> out(s.size());
  for (int32_t val : vals) {
    for (int sf : intmultest::scaleFactorsFrom(-40, 70)) {
      ASSERT_EQ(nrxsMulC_32s_Sfs(s.data(), val, out.data(), len, sf), nrxStatusOk);
      // A fresh copy is needed for each scale factor, because the in-place call overwrites its
      // operand with the result.
      std::vector<int32_t> io = s;
      ASSERT_EQ(nrxsMulC_32s_ISfs(val, io.data(), len, sf), nrxStatusOk);
      std::vector<int32_t> alias = s;
      ASSERT_EQ(nrxsMulC_32s_Sfs(alias.data(), val, alias.data(), len, sf), nrxStatusOk);
      for (size_t i = 0; i < s.size(); ++i) {
        const int32_t want = realOracle(s[i], val, sf);
        ASSERT_TRUE(out[i] == want && io[i] == want && alias[i] == want)
            << s[i] << " x " << val << " sf " << sf << ": got " << out[i] << ", " << io[i] << ", " << alias[i]
            << ", want " << want;
      }
    }
  }
}

// The source array holds 196 edge elements followed by 100 random ones. Each constant is applied
// to the whole array in one call, so edge quadruples come from pairing the array with the
// constants rather than from nested loops.
TEST(MulC32sc, EveryEdgeQuadrupleAndRandomValuesEqualTheOracle) {
  std::vector<nrx32sc> s;
  for (int32_t re : kE32) {
    for (int32_t im : kE32) s.push_back(nrx32sc{re, im});
  }
  std::mt19937 rng(2112);
  for (int i = 0; i < 100; ++i) s.push_back(nrx32sc{static_cast<int32_t>(rng()), static_cast<int32_t>(rng())});
  std::vector<nrx32sc> vals = s;
  // This cuts the copy back to the edge elements, which works only because they were pushed before
  // the random ones. With 14 values in kE32 it keeps 196 of 296. Pushing random elements first
  // would silently lose edge quadruples.
  vals.resize(kE32.size() * kE32.size());  // every quadruple of edge values
  for (int i = 0; i < 8; ++i) {
    const int32_t x = static_cast<int32_t>(rng());
    // An imaginary part of INT32_MIN has no 32-bit negation, so a product that turned the
    // subtraction in the real part into an addition by negating it would go wrong here. The random
    // real part tries that case away from the edge values.
    vals.push_back(nrx32sc{x, INT32_MIN});
    vals.push_back(nrx32sc{x, static_cast<int32_t>(rng())});
  }
  const int len = static_cast<int>(s.size());
  std::vector<nrx32sc> out(s.size());
  std::vector<nrx32sc> io(s.size());
  for (const nrx32sc& val : vals) {
    for (int sf : intmultest::scaleFactorsFrom(-40, 70)) {
      ASSERT_EQ(nrxsMulC_32sc_Sfs(s.data(), val, out.data(), len, sf), nrxStatusOk);
      io = s;
      ASSERT_EQ(nrxsMulC_32sc_ISfs(val, io.data(), len, sf), nrxStatusOk);
      for (size_t i = 0; i < s.size(); ++i) {
        const nrx32sc want = complexOracle(s[i], val, sf);
        ASSERT_TRUE(sameComplex(out[i], want) && sameComplex(io[i], want))
            << "(" << s[i].re << ", " << s[i].im << ") x (" << val.re << ", " << val.im << ") sf " << sf
            << ": got (" << out[i].re << ", " << out[i].im << "), want (" << want.re << ", " << want.im << ")";
      }
    }
  }
}

// INT32_MIN squared is 2^62. Scaling by 31 leaves 2^31, which saturates to INT32_MAX, while 32
// leaves 2^30, which fits. Scaling by 62 gives 1, and 63 gives exactly one half, which rounds to
// the even value 0. A negative factor multiplies, so 3 times -1 at INT_MIN saturates to INT32_MIN,
// yet a zero product stays 0 at -100.
TEST(MulC32s, EdgeLinesAndShortcuts) {
  struct RealLine {
    int32_t s, val;
    int sf;
    int32_t want;
  };
  const int32_t m = INT32_MIN;
  for (const RealLine& l : std::vector<RealLine>{{m, m, 0, INT32_MAX},
                                                 {m, m, 31, INT32_MAX},
                                                 {m, m, 32, 1073741824},
                                                 {m, m, 61, 2},
                                                 {m, m, 62, 1},
                                                 {m, m, 63, 0},
                                                 {5, 0, -100, 0},
                                                 {5, 0, 100, 0},
                                                 {-7, 1, 0, -7},
                                                 {3, -1, INT_MIN, INT32_MIN}}) {
    for (int len : {1, 2, 3, 4, 5, 7}) {
      const std::vector<int32_t> s(static_cast<size_t>(len), l.s);
      // The filler 99 is not a wanted value in the table, so an element the call failed to write
      // is caught even on the lines that expect 0.
      std::vector<int32_t> d(s.size(), 99);
      std::vector<int32_t> io = s;
      ASSERT_EQ(nrxsMulC_32s_Sfs(s.data(), l.val, d.data(), len, l.sf), nrxStatusOk);
      ASSERT_EQ(nrxsMulC_32s_ISfs(l.val, io.data(), len, l.sf), nrxStatusOk);
      for (size_t i = 0; i < s.size(); ++i) {
        ASSERT_TRUE(d[i] == l.want && io[i] == l.want) << l.s << " x " << l.val << " sf " << l.sf;
      }
    }
  }
}

// Squaring m gives a real part of 2^62 - 2^62 = 0 and an imaginary part of 2^62 + 2^62 = 2^63, one
// more than a signed 64-bit integer holds. Scaling by 33 leaves 2^30, by 63 leaves 1, and by 64
// leaves one half, which rounds to 0.
TEST(MulC32sc, EdgeLines) {
  struct Line {
    nrx32sc s, val;
    int sf;
    nrx32sc want;
  };
  const nrx32sc m{INT32_MIN, INT32_MIN};
  // Against m this gives the real part 2^62 - 2^31 - 2^62 = -2^31, which just fits, and the
  // imaginary part 2^63 - 2^31, which stays inside 64 bits. It is the near neighbour of the m
  // times m case: at a scale of 63 the parts round to 0 and 1.
  const nrx32sc v{-2147483647, INT32_MIN};
  for (const Line& l : std::vector<Line>{{m, m, 0, {0, INT32_MAX}},
                                         {m, m, 32, {0, INT32_MAX}},
                                         {m, m, 33, {0, 1073741824}},
                                         {m, m, 63, {0, 1}},
                                         {m, m, 64, {0, 0}},
                                         {m, m, -1, {0, INT32_MAX}},
                                         {m, m, INT_MIN, {0, INT32_MAX}},
                                         {m, v, 0, {INT32_MIN, INT32_MAX}},
                                         {m, v, 63, {0, 1}},
                                         {{3, 5}, {0, 0}, 0, {0, 0}},
                                         {{3, 5}, {1, 0}, 0, {3, 5}}}) {
    for (int len : {1, 2, 3, 5, 7}) {
      const std::vector<nrx32sc> s(static_cast<size_t>(len), l.s);
      std::vector<nrx32sc> d(s.size());
      std::vector<nrx32sc> io = s;
      ASSERT_EQ(nrxsMulC_32sc_Sfs(s.data(), l.val, d.data(), len, l.sf), nrxStatusOk);
      ASSERT_EQ(nrxsMulC_32sc_ISfs(l.val, io.data(), len, l.sf), nrxStatusOk);
      for (size_t i = 0; i < s.size(); ++i) {
        ASSERT_TRUE(sameComplex(d[i], l.want) && sameComplex(io[i], l.want))
            << "sf " << l.sf << ": got (" << d[i].re << ", " << d[i].im << ")";
      }
    }
  }
}

TEST(MulC32, EveryPlacementGivesTheSameValues) {
  // Up to 9 elements every head of the aligned block loop (four for an
  // aligned destination) meets too short a vector, one block and a rest.
  std::vector<int> lengths{1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 100};
  // The values sit around the points where results become uniform. From 63 up, a real product, at
  // most 2^62 in size, rounds to 0; an imaginary sum can reach 2^63 and needs 64. From -31 down, a
  // nonzero product reaches or passes a 32-bit limit, as 1 times 2^31 does.
  const std::vector<int> sfs{0, 1, 2, 31, 32, 62, 63, 64, -1, -31, -32, INT_MIN, INT_MAX};
  // These are byte offsets. 1 and 2 are not multiples of the 4-byte parts, so the calls also run
  // on pointers that no step by whole elements could bring to alignment.
  const std::vector<size_t> offsets{0, 1, 2, 4, 8, 12};
  using FnR = intmultest::IntFn<int32_t, int32_t, int32_t>;
  using FnC = intmultest::IntFn<nrx32sc, nrx32sc, nrx32sc>;
  for (int32_t val : {INT32_MIN, 0, 1, -46341, 123456789}) {
    for (const FnR& fn : std::vector<FnR>{
             {"nrxsMulC_32s_Sfs", Form::kConst,
              [](const int32_t* a, const int32_t*, int32_t v, int32_t* d, int len, int sf) {
                return nrxsMulC_32s_Sfs(a, v, d, len, sf);
              },
              realOracle},
             {"nrxsMulC_32s_ISfs", Form::kConstInPlace,
              [](const int32_t*, const int32_t*, int32_t v, int32_t* d, int len, int sf) {
                // The in-place call has no source pointer. The helper has already copied the first
                // operand into the destination, as kConstInPlace asks, so passing a wrong form
                // here would multiply whatever the buffer held.
                return nrxsMulC_32s_ISfs(v, d, len, sf);
              },
              realOracle}}) {
      // The helper's own failure text gives the function, length, scale factor and offsets but not
      // the constant, so the trace adds it. A fatal assertion in the helper returns only from the
      // helper, and the loop goes on to the next function.
      SCOPED_TRACE(::testing::Message() << fn.name << " val " << val);
      // The second edge list fills an operand that constant forms do not read; their expected
      // values come from val instead.
      intmultest::expectPlacementsAndAliasing(fn, lengths, intmultest::placements(offsets), sfs, kE32, kE32, val);
    }
  }
  std::vector<nrx32sc> edges;
  for (int32_t re : {INT32_MIN, -1, 0, 1, INT32_MAX}) {
    for (int32_t im : {INT32_MIN, 0, 7, INT32_MAX}) edges.push_back(nrx32sc{re, im});
  }
  for (const nrx32sc val : {nrx32sc{INT32_MIN, INT32_MIN}, nrx32sc{5, INT32_MIN}, nrx32sc{1, 0}, nrx32sc{-3, 9}}) {
    for (const FnC& fn : std::vector<FnC>{
             {"nrxsMulC_32sc_Sfs", Form::kConst,
              [](const nrx32sc* a, const nrx32sc*, nrx32sc v, nrx32sc* d, int len, int sf) {
                return nrxsMulC_32sc_Sfs(a, v, d, len, sf);
              },
              complexOracle},
             {"nrxsMulC_32sc_ISfs", Form::kConstInPlace,
              [](const nrx32sc*, const nrx32sc*, nrx32sc v, nrx32sc* d, int len, int sf) {
                return nrxsMulC_32sc_ISfs(v, d, len, sf);
              },
              complexOracle}}) {
      SCOPED_TRACE(::testing::Message() << fn.name << " val (" << val.re << ", " << val.im << ")");
      intmultest::expectPlacementsAndAliasing(fn, lengths, intmultest::placements(offsets), sfs, edges, edges, val);
      intmultest::expectNoAccessPastEitherEnd(fn, lengths, sfs, val);
    }
  }
}

// The all-minimum element whose imaginary sum wraps to -2^63, at an even
// and at an odd index of a pass of two elements and as the odd last one,
// between neighbours whose sums need no replacement: its own part alone
// becomes 2^63 - 1, by the constant and by the vector products alike.
TEST(Int32Complex, TheWrappedSumIsReplacedInItsOwnLaneOnly) {
  const nrx32sc m{INT32_MIN, INT32_MIN};
  // Against m the imaginary sum of an element is -2^31 times (re + im). The first neighbour gives
  // 2^31 and the third 2^62 + 2^31, so none of them reaches 2^63. A replacement that spilled into
  // another lane would therefore change a result that ought to stay as it is.
  const std::vector<nrx32sc> neighbours{{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}, {-1, INT32_MIN},
                                        {INT32_MIN, 0},         {0, 0},                  {3, -5}};
  // A wrapped sum of -2^63 left in place would give INT32_MIN instead of INT32_MAX at 0, and -1
  // instead of 1 at 63. Using 2^63 - 1 instead gives the same result as the exact 2^63 at these
  // factors: at 33 both round to 2^30, and at 64 both round to 0.
  const std::vector<int> sfs{0, 1, 2, 32, 33, 63, 64, -1, -31, -32, INT_MIN};
  for (int len : {1, 2, 3, 4, 5, 9}) {
    for (int at = 0; at < len; ++at) {
      std::vector<nrx32sc> a(static_cast<size_t>(len));
      std::vector<nrx32sc> b(a.size());
      for (size_t i = 0; i < a.size(); ++i) {
        a[i] = neighbours[i % neighbours.size()];
        // The shift by one gives the two vectors different neighbours at the same index, so the
        // vector products are not plain squares there. Only position at holds m in both.
        b[i] = neighbours[(i + 1) % neighbours.size()];
      }
      a[static_cast<size_t>(at)] = m;
      b[static_cast<size_t>(at)] = m;
      for (int sf : sfs) {
        std::vector<nrx32sc> byVal(a.size());
        std::vector<nrx32sc> byValIo = a;
        std::vector<nrx32sc> byVec(a.size());
        // The in-place vector product reads its second operand from the destination, so this copy
        // starts from b, while the in-place constant product starts from a.
        std::vector<nrx32sc> byVecIo = b;
        ASSERT_EQ(nrxsMulC_32sc_Sfs(a.data(), m, byVal.data(), len, sf), nrxStatusOk);
        ASSERT_EQ(nrxsMulC_32sc_ISfs(m, byValIo.data(), len, sf), nrxStatusOk);
        ASSERT_EQ(nrxsMul_32sc_Sfs(a.data(), b.data(), byVec.data(), len, sf), nrxStatusOk);
        ASSERT_EQ(nrxsMul_32sc_ISfs(a.data(), byVecIo.data(), len, sf), nrxStatusOk);
        for (size_t i = 0; i < a.size(); ++i) {
          const nrx32sc wantVal = complexOracle(a[i], m, sf);
          const nrx32sc wantVec = complexOracle(a[i], b[i], sf);
          ASSERT_TRUE(sameComplex(byVal[i], wantVal) && sameComplex(byValIo[i], wantVal) && sameComplex(byVec[i], wantVec) &&
                      sameComplex(byVecIo[i], wantVec))
              << "len " << len << ", all-minimum element " << at << ", element " << i << ", sf " << sf
              << ": got (" << byVal[i].re << ", " << byVal[i].im << "), (" << byVec[i].re << ", " << byVec[i].im
              << ")";
        }
      }
    }
  }
}

// The same calls are repeated for constants 0 and 1 and for factors where results turn to zero or
// saturate, because the statuses must not depend on the path the values select.
TEST(MulC32, PointersThenLengthAndTheRedirect) {
  using nrxtest::kLen;
  Vec<nrx32sc> src(5, 4);
  Vec<nrx32sc> dst(5, 8);
  nrxtest::StatusTableOptions opt;
  // The real and complex calls write into the same dst, so one predicate covers them. It captures
  // dst by reference, and dst must outlive the calls that use opt.
  opt.untouched = [&]() { return dst.buf.untouched(); };
  // The complex buffers are viewed as arrays of 32-bit parts, so the real functions can share them
  // and the untouched check above.
  int32_t* s32 = reinterpret_cast<int32_t*>(src.ptr());
  int32_t* d32 = reinterpret_cast<int32_t*>(dst.ptr());
  for (int sf : {0, 1, 62, 63, 64, -31, -32, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(::testing::Message() << "sf " << sf);
    for (int32_t val : {0, 1, 7}) {
      nrxtest::expectStatusTable(nrxsMulC_32s_Sfs, opt, static_cast<const int32_t*>(s32), val, d32, kLen, sf);
      nrxtest::expectStatusTable(nrxsMulC_32s_ISfs, opt, val, d32, kLen, sf);
    }
    for (const nrx32sc val : {nrx32sc{0, 0}, nrx32sc{1, 0}, nrx32sc{INT32_MIN, INT32_MIN}}) {
      nrxtest::expectStatusTable(nrxsMulC_32sc_Sfs, opt, static_cast<const nrx32sc*>(src.ptr()), val, dst.ptr(),
                                 kLen, sf);
      nrxtest::expectStatusTable(nrxsMulC_32sc_ISfs, opt, val, dst.ptr(), kLen, sf);
      EXPECT_EQ(nrxsMulC_32sc_Sfs(nullptr, val, nullptr, 5, sf), nrxStatusNullPointer);
      // The pointers are valid here, so the zero length alone decides the status, also when source
      // and destination are one array.
      EXPECT_EQ(nrxsMulC_32sc_Sfs(dst.ptr(), val, dst.ptr(), 0, sf), nrxStatusBadLength);
    }
  }
}

// The 38416 edge quadruples and 5000 random pairs are laid out as two long vectors, so one call
// per scale factor covers them. The real-by-complex products reuse the same data, taking their
// real operand from the first vector.
TEST(Mul32sc, EveryEdgeQuadrupleAndRandomValuesEqualTheOracle) {
  std::vector<nrx32sc> a;
  std::vector<nrx32sc> b;
  for (int32_t ar : kE32) {
    for (int32_t ai : kE32) {
      for (int32_t br : kE32) {
        for (int32_t bi : kE32) {
          a.push_back(nrx32sc{ar, ai});
          b.push_back(nrx32sc{br, bi});
        }
      }
    }
  }
  std::mt19937 rng(2115);
  for (int i = 0; i < 5000; ++i) {
    a.push_back(nrx32sc{static_cast<int32_t>(rng()), static_cast<int32_t>(rng())});
    b.push_back(nrx32sc{static_cast<int32_t>(rng()), static_cast<int32_t>(rng())});
  }
  std::vector<int32_t> r(a.size());
  for (size_t i = 0; i < a.size(); ++i) r[i] = a[i].re;
  const int len = static_cast<int>(a.size());
  std::vector<nrx32sc> out(a.size());
  std::vector<nrx32sc> ba(a.size());
  std::vector<nrx32sc> io(a.size());
  std::vector<nrx32sc> rc(a.size());
  std::vector<nrx32sc> rcIo(a.size());
  for (int sf : intmultest::scaleFactorsFrom(-40, 70)) {
    ASSERT_EQ(nrxsMul_32sc_Sfs(a.data(), b.data(), out.data(), len, sf), nrxStatusOk);
    // The exact complex product is commutative and is rounded only after the sum, so swapping the
    // operands must give identical results. This catches code that treats the two sources
    // differently.
    ASSERT_EQ(nrxsMul_32sc_Sfs(b.data(), a.data(), ba.data(), len, sf), nrxStatusOk);
    io = b;
    ASSERT_EQ(nrxsMul_32sc_ISfs(a.data(), io.data(), len, sf), nrxStatusOk);
    ASSERT_EQ(nrxsMul_32s32sc_Sfs(r.data(), b.data(), rc.data(), len, sf), nrxStatusOk);
    rcIo = b;
    ASSERT_EQ(nrxsMul_32s32sc_ISfs(r.data(), rcIo.data(), len, sf), nrxStatusOk);
    for (size_t i = 0; i < a.size(); ++i) {
      const nrx32sc want = complexOracle(a[i], b[i], sf);
      ASSERT_TRUE(sameComplex(out[i], want) && sameComplex(ba[i], want) && sameComplex(io[i], want))
          << "(" << a[i].re << ", " << a[i].im << ") x (" << b[i].re << ", " << b[i].im << ") sf " << sf
          << ": got (" << out[i].re << ", " << out[i].im << "), want (" << want.re << ", " << want.im << ")";
      const nrx32sc wantRc = realByComplexOracle(r[i], b[i], sf);
      ASSERT_TRUE(sameComplex(rc[i], wantRc) && sameComplex(rcIo[i], wantRc)) << r[i] << " x (" << b[i].re << ", " << b[i].im
                                                                 << ") sf " << sf;
    }
  }
}

TEST(Mul32sc, EdgeLines) {
  struct Line {
    nrx32sc a, b;
    int sf;
    nrx32sc want;
  };
  const nrx32sc m{INT32_MIN, INT32_MIN};
  std::vector<Line> lines{{m, m, 0, {0, INT32_MAX}},  {m, m, 32, {0, INT32_MAX}}, {m, m, 33, {0, 1 << 30}},
                          {m, m, 63, {0, 1}},         {m, m, -7, {0, INT32_MAX}}, {m, m, INT_MIN, {0, INT32_MAX}}};
  // Above 63 even the largest imaginary sum, 2^63, scales to at most one half and rounds to 0.
  for (int sf : {64, 65, 100, INT_MAX}) lines.push_back({m, m, sf, {0, 0}});
  for (const Line& l : lines) {
    for (int len : {1, 2, 3}) {
      const std::vector<nrx32sc> a(static_cast<size_t>(len), l.a);
      const std::vector<nrx32sc> b(static_cast<size_t>(len), l.b);
      std::vector<nrx32sc> d(a.size());
      std::vector<nrx32sc> sq = a;
      ASSERT_EQ(nrxsMul_32sc_Sfs(a.data(), b.data(), d.data(), len, l.sf), nrxStatusOk);
      // One array is both source and destination, so each element is squared. That matches the
      // wanted value only while a and b are equal on each line of the table; a line with different
      // operands would need a separate check.
      ASSERT_EQ(nrxsMul_32sc_ISfs(sq.data(), sq.data(), len, l.sf), nrxStatusOk);
      for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(sameComplex(d[i], l.want) && sameComplex(sq[i], l.want)) << "sf " << l.sf << ": got (" << d[i].re << ", "
                                                                << d[i].im << ")";
      }
    }
  }
  struct RcLine {
    int32_t r;
    nrx32sc b;
    int sf;
    nrx32sc want;
  };
  // The small lines fix the rounding of ties to even for both signs: 1.5 becomes 2, 2.5 also
  // becomes 2, and 3.5 becomes 4. In the first line the real part is 2^62 scaled to 1, while the
  // imaginary part, -2^31 scaled by 62, vanishes.
  for (const RcLine& l : std::vector<RcLine>{{INT32_MIN, {INT32_MIN, 1}, 62, {1, 0}},
                                             {INT32_MIN, {INT32_MIN, 1}, 63, {0, 0}},
                                             {3, {1, -1}, 1, {2, -2}},
                                             {5, {1, -1}, 1, {2, -2}},
                                             {7, {1, -1}, 1, {4, -4}}}) {
    nrx32sc d{};
    nrx32sc io = l.b;
    ASSERT_EQ(nrxsMul_32s32sc_Sfs(&l.r, &l.b, &d, 1, l.sf), nrxStatusOk);
    ASSERT_EQ(nrxsMul_32s32sc_ISfs(&l.r, &io, 1, l.sf), nrxStatusOk);
    EXPECT_TRUE(sameComplex(d, l.want) && sameComplex(io, l.want)) << l.r << " sf " << l.sf << ": got (" << d.re << ", " << d.im
                                                     << ")";
  }
}

// The two-operand forms take their expected values from the b array, so the constant passed along
// is only a placeholder. Since complex-by-complex has one type throughout, the helper also tries
// each source as the destination and one array for all pointers.
TEST(Mul32sc, EveryPlacementAndTheAliasedForms) {
  std::vector<int> lengths{1, 2, 3, 4, 5, 6, 7, 8, 9, 100};
  const std::vector<int> sfs{0, 1, 2, 31, 32, 62, 63, 64, -1, -31, -32, INT_MIN, INT_MAX};
  const std::vector<size_t> offsets{0, 1, 2, 4, 8, 12};
  std::vector<nrx32sc> edges;
  for (int32_t re : {INT32_MIN, -1, 0, 1, INT32_MAX}) {
    for (int32_t im : {INT32_MIN, 0, 7, INT32_MAX}) edges.push_back(nrx32sc{re, im});
  }
  using FnC = intmultest::IntFn<nrx32sc, nrx32sc, nrx32sc>;
  for (const FnC& fn : std::vector<FnC>{
           {"nrxsMul_32sc_Sfs", Form::kTwo,
            [](const nrx32sc* a, const nrx32sc* b, nrx32sc, nrx32sc* d, int len, int sf) {
              return nrxsMul_32sc_Sfs(a, b, d, len, sf);
            },
            complexOracle},
           {"nrxsMul_32sc_ISfs", Form::kTwoInPlace,
            [](const nrx32sc* a, const nrx32sc*, nrx32sc, nrx32sc* d, int len, int sf) {
              // The second operand is already in d when the call starts, since kTwoInPlace makes
              // the helper load b there.
              return nrxsMul_32sc_ISfs(a, d, len, sf);
            },
            complexOracle}}) {
    SCOPED_TRACE(fn.name);
    intmultest::expectPlacementsAndAliasing(fn, lengths, intmultest::placements(offsets), sfs, edges, edges,
                                            nrx32sc{});
    intmultest::expectNoAccessPastEitherEnd(fn, lengths, sfs, nrx32sc{});
  }
  using FnRc = intmultest::IntFn<int32_t, nrx32sc, nrx32sc>;
  // The real source differs in type from the destination, so the helper's compile-time checks
  // leave only one aliased case: the two-source form with its complex source as destination. The
  // in-place form is covered by the placement and page-guard checks.
  for (const FnRc& fn : std::vector<FnRc>{
           {"nrxsMul_32s32sc_Sfs", Form::kTwo,
            [](const int32_t* a, const nrx32sc* b, nrx32sc, nrx32sc* d, int len, int sf) {
              return nrxsMul_32s32sc_Sfs(a, b, d, len, sf);
            },
            realByComplexOracle},
           {"nrxsMul_32s32sc_ISfs", Form::kTwoInPlace,
            [](const int32_t* a, const nrx32sc*, nrx32sc, nrx32sc* d, int len, int sf) {
              return nrxsMul_32s32sc_ISfs(a, d, len, sf);
            },
            realByComplexOracle}}) {
    SCOPED_TRACE(fn.name);
    // The edge lists follow the operand types: plain integers for the real source, and the 20
    // complex pairs for the other.
    intmultest::expectPlacementsAndAliasing(fn, lengths, intmultest::placements(offsets), sfs, kE32, edges,
                                            nrx32sc{});
    intmultest::expectNoAccessPastEitherEnd(fn, lengths, sfs, nrx32sc{});
  }
}

TEST(Mul32sc, PointersThenLengthAndTheRedirects) {
  using nrxtest::kLen;
  Vec<nrx32sc> src(5, 4);
  Vec<nrx32sc> dst(5, 8);
  nrxtest::StatusTableOptions opt;
  opt.untouched = [&]() { return dst.buf.untouched(); };
  const int32_t* r = reinterpret_cast<const int32_t*>(src.ptr());
  for (int sf : {0, 1, 62, 63, 64, -31, -32, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(::testing::Message() << "sf " << sf);
    const nrx32sc* s = src.ptr();
    // The same array serves as both sources, which is allowed because sources are only read; the
    // destination stays separate so that its untouched state can be checked.
    nrxtest::expectStatusTable(nrxsMul_32sc_Sfs, opt, s, s, dst.ptr(), kLen, sf);
    nrxtest::expectStatusTable(nrxsMul_32sc_ISfs, opt, s, dst.ptr(), kLen, sf);
    nrxtest::expectStatusTable(nrxsMul_32s32sc_Sfs, opt, r, s, dst.ptr(), kLen, sf);
    nrxtest::expectStatusTable(nrxsMul_32s32sc_ISfs, opt, r, dst.ptr(), kLen, sf);
    EXPECT_EQ(nrxsMul_32sc_Sfs(s, nullptr, nullptr, 5, sf), nrxStatusNullPointer);
    // The destination is also the first source here, so the zero length must be reported for the
    // aliased call too.
    EXPECT_EQ(nrxsMul_32sc_Sfs(dst.ptr(), s, dst.ptr(), 0, sf), nrxStatusBadLength);
  }
}

}  // namespace
