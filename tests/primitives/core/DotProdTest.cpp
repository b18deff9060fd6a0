// Dot products: the 16-bit forms exact against __int128 sums and the
// integer scale oracle, the float forms bit-exact against replicas of their
// partial sums in each alignment class and within a bound of a
// quad-precision sum, and the float results of 16-bit sums rounded on the
// x87.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "tests/primitives/core/StatsTestUtil.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/IntOracle.h"

namespace {

using nrxtest::int128;
using statstest::Placed;
using statstest::Rng;

// The replicas need the address of the placed copy to pick a path, while they read the values from
// the original vector.
uintptr_t addrOf(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// ---- Replicas of the float orders ---------------------------------------------------

float pairs32f(const float* a, const float* b, size_t n, bool lastToOdd) {
  // lastToOdd says which of the two running sums takes a leftover element. With n = 3 and
  // lastToOdd set, even is a0*b0 and odd is a1*b1 + a2*b2. The grouping matters because results
  // are compared bit for bit and float addition is not associative.
  float even = 0, odd = 0;
  size_t k = 0;
  for (; k + 2 <= n; k += 2) {
    even += a[k] * b[k];
    odd += a[k + 1] * b[k + 1];
  }
  if (k < n) (lastToOdd ? odd : even) += a[k] * b[k];
  return odd + even;
}

// Picks the summation order from length and alignment. Up to 15 elements, or an address off a
// 4-byte boundary, take the pair order, and the two cases differ in where a last single goes.
// Other vectors use four accumulators of four lanes, in blocks of 16 when both operands can be
// aligned together and of 12 when not.
float dot32f(const float* a, const float* b, size_t n, uintptr_t pa, uintptr_t pb) {
  if (n <= 15) return pairs32f(a, b, n, true);
  if (pa % 4 != 0 || pb % 4 != 0) return pairs32f(a, b, n, false);
  float v[4][4] = {};
  size_t e = 0;
  bool alignedPath = pa % 16 == 0 && pb % 16 == 0;
  if (!alignedPath) {
    // After the swap b is the aligned operand, so the head loop has nothing to do. The products
    // are the same either way round; what changes is the path.
    if (pa % 16 == 0) {
      std::swap(a, b);
      std::swap(pa, pb);
    }
    // No test against n is needed: pb is a multiple of 4 and n is at least 16, so at most three
    // elements go by. With pa % 16 = 8 and pb % 16 = 12 one element aligns b but leaves a at 12;
    // with both at 4, three elements align the two together.
    for (; (pb + 4 * e) % 16 != 0; ++e) v[0][0] += a[e] * b[e];
    alignedPath = (pa + 4 * e) % 16 == 0;
  }
  if (alignedPath) {
    for (; n - e >= 16; e += 16) {
      for (int j = 0; j < 16; ++j) v[j / 4][j % 4] += a[e + j] * b[e + j];
    }
  } else {
    // One group of four goes to v[0] ahead of the blocks of 12, which use v[0] to v[2]; v[3] stays
    // zero on this path. After a head of up to three at least 13 elements remain, so the group is
    // in range.
    for (int l = 0; l < 4; ++l) v[0][l] += a[e + l] * b[e + l];
    e += 4;
    for (; n - e >= 12; e += 12) {
      for (int j = 0; j < 12; ++j) v[j / 4][j % 4] += a[e + j] * b[e + j];
    }
  }
  // Leftover pairs go back into lanes 0 and 1 of the first accumulator, and a last single into
  // lane 0.
  for (; n - e >= 2; e += 2) {
    v[0][0] += a[e] * b[e];
    v[0][1] += a[e + 1] * b[e + 1];
  }
  if (e < n) v[0][0] += a[e] * b[e];
  float t[4];
  // The order of this reduction is part of the result: accumulators are added pairwise lane by
  // lane, then lanes 1 + 3 and 0 + 2. Another order can change the last bits and fail sameBits().
  for (int l = 0; l < 4; ++l) t[l] = (v[0][l] + v[1][l]) + (v[2][l] + v[3][l]);
  return (t[1] + t[3]) + (t[0] + t[2]);
}

// The double counterpart: four accumulators of two lanes, blocks of 8 when both operands align
// together and of 6 when just b does. There is no separate order for short vectors.
double dot64f(const double* a, const double* b, size_t n, uintptr_t pa, uintptr_t pb) {
  double v[4][2] = {};
  size_t e = 0;
  bool alignedPath = pa % 16 == 0 && pb % 16 == 0;
  bool six = false;
  if (!alignedPath) {
    // Moves the operand on an 8-byte boundary to b, since that is the one the head loop can bring
    // to 16 bytes.
    if (pa % 8 == 0 && pb % 8 != 0) {
      std::swap(a, b);
      std::swap(pa, pb);
    }
    // The test e < n is needed here: n can be 1, and an address off the 8-byte grid never reaches
    // a 16-byte boundary. In that case the whole vector is summed in order into v[0][0] and the
    // later loops find nothing left.
    for (; e < n && (pb + 8 * e) % 16 != 0; ++e) v[0][0] += a[e] * b[e];
    alignedPath = (pa + 8 * e) % 16 == 0;
    six = !alignedPath;
  }
  if (alignedPath) {
    for (; n - e >= 8; e += 8) {
      for (int j = 0; j < 8; ++j) v[j / 2][j % 2] += a[e + j] * b[e + j];
    }
    for (; n - e >= 2; e += 2) {
      v[0][0] += a[e] * b[e];
      v[0][1] += a[e + 1] * b[e + 1];
    }
  } else if (six) {
    for (; n - e >= 6; e += 6) {
      for (int j = 0; j < 6; ++j) v[j / 2][j % 2] += a[e + j] * b[e + j];
    }
  }
  for (; e < n; ++e) v[0][0] += a[e] * b[e];
  double t[2];
  for (int l = 0; l < 2; ++l) t[l] = (v[0][l] + v[1][l]) + (v[2][l] + v[3][l]);
  return t[0] + t[1];
}

nrx32fc dot32fc(const std::vector<nrx32fc>& a, const std::vector<nrx32fc>& b) {
  float re[4] = {}, im[4] = {};
  for (size_t k = 0; k < a.size(); ++k) {
    // Even elements use lanes 0 and 1, odd ones lanes 2 and 3. Products with a.re and with a.im
    // are kept apart until the end.
    const int h = (k % 2) * 2;
    re[h] += a[k].re * b[k].re;
    re[h + 1] += a[k].re * b[k].im;
    im[h] += a[k].im * b[k].re;
    im[h + 1] += a[k].im * b[k].im;
  }
  // For (1+2i)(3+4i) the lanes hold re = {3, 4} and im = {6, 8}: 3 - 8 gives the real part -5 and
  // 4 + 6 the imaginary part 10. Subtracting after the sums rounds differently from adding
  // finished complex products.
  const float r[4] = {re[0] - im[1], re[1] + im[0], re[2] - im[3], re[3] + im[2]};
  return {r[0] + r[2], r[1] + r[3]};
}

nrx64fc dot64fc(const std::vector<nrx64fc>& a, const std::vector<nrx64fc>& b) {
  double re[2] = {}, im[2] = {};
  for (size_t k = 0; k < a.size(); ++k) {
    re[0] += a[k].re * b[k].re;
    re[1] += a[k].re * b[k].im;
    im[0] += a[k].im * b[k].re;
    im[1] += a[k].im * b[k].im;
  }
  return {re[0] - im[1], re[1] + im[0]};
}

nrx32fc dot32f32fc(const std::vector<float>& a, const std::vector<nrx32fc>& b) {
  float acc[2][4] = {};
  const size_t n = a.size();
  size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    // Each accumulator holds two complex lanes, so j = 3 lands in acc[1][2] and acc[1][3].
    for (size_t j = 0; j < 4; ++j) {
      acc[j / 2][(j % 2) * 2] += a[k + j] * b[k + j].re;
      acc[j / 2][(j % 2) * 2 + 1] += a[k + j] * b[k + j].im;
    }
  }
  for (; k < n; ++k) {
    // A leftover pair fills the first accumulator, a last single its low half.
    const size_t h = k % 4 == 1 ? 2 : 0;
    acc[0][h] += a[k] * b[k].re;
    acc[0][h + 1] += a[k] * b[k].im;
  }
  float t[4];
  for (int l = 0; l < 4; ++l) t[l] = acc[0][l] + acc[1][l];
  return {t[0] + t[2], t[1] + t[3]};
}

nrx64fc dot64f64fc(const std::vector<double>& a, const std::vector<nrx64fc>& b) {
  double acc[2][2] = {};
  for (size_t k = 0; k < a.size(); ++k) {
    acc[k % 2][0] += a[k] * b[k].re;
    acc[k % 2][1] += a[k] * b[k].im;
  }
  return {acc[0][0] + acc[1][0], acc[0][1] + acc[1][1]};
}

// ---- Float forms -------------------------------------------------------------------

template <typename F>
std::vector<F> randomReal(size_t n, uint64_t seed) {
  Rng rng(seed);
  std::vector<F> v(n);
  // Random powers of two between 2^-8 and 2^8 mix the magnitudes, so that a different order of
  // additions tends to show in the last bits.
  for (F& x : v) x = static_cast<F>((rng.unit() * 2 - 1) * std::ldexp(1.0, static_cast<int>(rng.range(-8, 8))));
  return v;
}

template <typename T>
::testing::AssertionResult sameBits(T got, T want) {
  // Compares representations: unlike ==, this tells -0.0 from 0.0.
  if (std::memcmp(&got, &want, sizeof(T)) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << "got " << got << ", replica " << want;
}

// Byte offsets, so an odd value puts the data off its natural boundary.
struct OffsetPair {
  size_t a;
  size_t b;
};

// Both 16-byte aligned; both 4-byte aligned with one, the other or neither
// 16-byte aligned (and pairs that reach a common boundary); not 4-byte
// aligned.
const OffsetPair kPairs32f[] = {{0, 0},  {0, 4},  {4, 0},  {8, 12}, {4, 4},  {12, 12}, {12, 4},
                                {16, 8}, {1, 0},  {0, 2},  {3, 5},  {2, 2},  {32, 0}};
// Both 16-byte aligned; 8-byte aligned pairs; one 8-byte aligned; neither.
const OffsetPair kPairs64f[] = {{0, 0}, {8, 8}, {0, 8}, {8, 0}, {4, 0}, {0, 4}, {12, 8},
                                {8, 12}, {4, 4}, {1, 3}, {16, 24}, {2, 0}};

TEST(DotProdFloat, RealFormsMatchTheirReplicasInEveryAlignmentClass) {
  for (size_t n = 1; n <= 70; ++n) {
    const std::vector<float> a = randomReal<float>(n, n);
    const std::vector<float> b = randomReal<float>(n, n + 500);
    const std::vector<double> c = randomReal<double>(n, n + 1000);
    const std::vector<double> d = randomReal<double>(n, n + 1500);
    // Quad precision holds a product of two floats or doubles without rounding: at most 106 bits
    // against 113.
    __float128 exact32 = 0, exact64 = 0;
    double abs32 = 0, abs64 = 0;
    for (size_t k = 0; k < n; ++k) {
      exact32 += static_cast<__float128>(a[k]) * b[k];
      abs32 += std::fabs(static_cast<double>(a[k]) * b[k]);
      exact64 += static_cast<__float128>(c[k]) * d[k];
      abs64 += std::fabs(c[k] * d[k]);
    }
    for (const OffsetPair& o : kPairs32f) {
      Placed<float> pa(a, o.a);
      Placed<float> pb(b, o.b);
      float got = 0;
      ASSERT_EQ(nrxsDotProd_32f(pa.ptr(), pb.ptr(), static_cast<int>(n), &got), nrxStatusOk);
      ASSERT_TRUE(sameBits(got, dot32f(a.data(), b.data(), n, addrOf(pa.ptr()), addrOf(pb.ptr()))))
          << "len " << n << " offsets " << o.a << ", " << o.b;
      // The replica could share a mistake with the kernel, so the result is also held to a bound
      // of about n roundings of 2^-24 each. The bound scales with the sum of absolute products
      // because cancellation can make the sum itself very small.
      const double err = std::fabs(static_cast<double>(static_cast<__float128>(got) - exact32));
      EXPECT_LE(err, static_cast<double>(n + 2) * std::ldexp(1.0, -24) * abs32) << n;
    }
    for (const OffsetPair& o : kPairs64f) {
      Placed<double> pc(c, o.a);
      Placed<double> pd(d, o.b);
      double got = 0;
      ASSERT_EQ(nrxsDotProd_64f(pc.ptr(), pd.ptr(), static_cast<int>(n), &got), nrxStatusOk);
      ASSERT_TRUE(sameBits(got, dot64f(c.data(), d.data(), n, addrOf(pc.ptr()), addrOf(pd.ptr()))))
          << "len " << n << " offsets " << o.a << ", " << o.b;
      const double err = std::fabs(static_cast<double>(static_cast<__float128>(got) - exact64));
      EXPECT_LE(err, static_cast<double>(n + 2) * std::ldexp(1.0, -53) * abs64) << n;
    }
  }
}

TEST(DotProdFloat, LongVectorsKeepTheirOrders) {
  // 4099 is 256 blocks of 16 and 3 more, 65537 is 4096 blocks and 1 more, so the long loops also
  // end in a tail.
  for (size_t n : {1000u, 4099u, 65537u}) {
    const std::vector<float> a = randomReal<float>(n, n);
    const std::vector<float> b = randomReal<float>(n, n + 1);
    for (const OffsetPair& o : {OffsetPair{0, 0}, OffsetPair{4, 8}, OffsetPair{0, 12}, OffsetPair{2, 0}}) {
      Placed<float> pa(a, o.a);
      Placed<float> pb(b, o.b);
      float got = 0;
      ASSERT_EQ(nrxsDotProd_32f(pa.ptr(), pb.ptr(), static_cast<int>(n), &got), nrxStatusOk);
      EXPECT_TRUE(sameBits(got, dot32f(a.data(), b.data(), n, addrOf(pa.ptr()), addrOf(pb.ptr())))) << n;
    }
  }
}

TEST(DotProdFloat, ComplexFormsMatchTheirReplicas) {
  for (size_t n = 1; n <= 70; ++n) {
    const std::vector<float> fa = randomReal<float>(2 * n, n);
    const std::vector<float> fb = randomReal<float>(2 * n, n + 9);
    const std::vector<double> da = randomReal<double>(2 * n, n + 3);
    const std::vector<double> db = randomReal<double>(2 * n, n + 4);
    std::vector<nrx32fc> ca(n), cb(n);
    std::vector<nrx64fc> za(n), zb(n);
    std::memcpy(ca.data(), fa.data(), n * 8);
    std::memcpy(cb.data(), fb.data(), n * 8);
    std::memcpy(za.data(), da.data(), n * 16);
    std::memcpy(zb.data(), db.data(), n * 16);
    const std::vector<float> ra(fa.begin(), fa.begin() + static_cast<long>(n));
    const std::vector<double> rd(da.begin(), da.begin() + static_cast<long>(n));
    // The complex replicas take no addresses, so the results must be the same at these three
    // placements, including the one with an odd offset.
    for (const OffsetPair& o : {OffsetPair{0, 0}, OffsetPair{4, 8}, OffsetPair{1, 2}}) {
      SCOPED_TRACE(::testing::Message() << "len " << n << " offsets " << o.a << ", " << o.b);
      Placed<nrx32fc> pa(ca, o.a), pb(cb, o.b);
      Placed<nrx64fc> qa(za, o.a), qb(zb, o.b);
      Placed<float> pr(ra, o.a);
      Placed<double> qr(rd, o.a);
      nrx32fc c32{};
      nrx64fc c64{};
      ASSERT_EQ(nrxsDotProd_32fc(pa.ptr(), pb.ptr(), static_cast<int>(n), &c32), nrxStatusOk);
      nrx32fc w32 = dot32fc(ca, cb);
      EXPECT_TRUE(sameBits(c32.re, w32.re));
      EXPECT_TRUE(sameBits(c32.im, w32.im));
      ASSERT_EQ(nrxsDotProd_64fc(qa.ptr(), qb.ptr(), static_cast<int>(n), &c64), nrxStatusOk);
      nrx64fc w64 = dot64fc(za, zb);
      EXPECT_TRUE(sameBits(c64.re, w64.re));
      EXPECT_TRUE(sameBits(c64.im, w64.im));
      ASSERT_EQ(nrxsDotProd_32f32fc(pr.ptr(), pb.ptr(), static_cast<int>(n), &c32), nrxStatusOk);
      w32 = dot32f32fc(ra, cb);
      EXPECT_TRUE(sameBits(c32.re, w32.re));
      EXPECT_TRUE(sameBits(c32.im, w32.im));
      ASSERT_EQ(nrxsDotProd_64f64fc(qr.ptr(), qb.ptr(), static_cast<int>(n), &c64), nrxStatusOk);
      w64 = dot64f64fc(rd, zb);
      EXPECT_TRUE(sameBits(c64.re, w64.re));
      EXPECT_TRUE(sameBits(c64.im, w64.im));
    }
  }
  // Not conjugated.
  const nrx32fc x[1] = {{1, 2}};
  // A conjugated first operand would give 3 + 8 = 11 for the real part; the plain product gives 3
  // - 8 = -5.
  const nrx32fc y[1] = {{3, 4}};
  nrx32fc r{};
  ASSERT_EQ(nrxsDotProd_32fc(x, y, 1, &r), nrxStatusOk);
  EXPECT_EQ(r.re, -5.0f);
  EXPECT_EQ(r.im, 10.0f);
  const nrx64fc xd[1] = {{1, 2}};
  const nrx64fc yd[1] = {{3, 4}};
  nrx64fc rd{};
  ASSERT_EQ(nrxsDotProd_64fc(xd, yd, 1, &rd), nrxStatusOk);
  EXPECT_EQ(rd.re, -5.0);
  EXPECT_EQ(rd.im, 10.0);
}

// ---- 16-bit forms -------------------------------------------------------------------

std::vector<int16_t> random16(size_t n, uint64_t seed) {
  Rng rng(seed);
  std::vector<int16_t> v(n);
  for (int16_t& x : v) x = static_cast<int16_t>(rng.range(-32768, 32767));
  return v;
}

struct Operands16 {
  std::vector<int16_t> a, b;
  std::vector<nrx16sc> ca, cb;
};

Operands16 makeOperands(size_t n, uint64_t seed, bool allMin) {
  Operands16 o;
  // With -32768 throughout, a product is 2^30, the largest that two 16-bit values can give, and
  // two of them reach 2^31, one more than a signed 32-bit lane holds.
  o.a = allMin ? std::vector<int16_t>(n, -32768) : random16(n, seed);
  o.b = allMin ? std::vector<int16_t>(n, -32768) : random16(n, seed + 1);
  const std::vector<int16_t> x = allMin ? std::vector<int16_t>(2 * n, -32768) : random16(2 * n, seed + 2);
  const std::vector<int16_t> y = allMin ? std::vector<int16_t>(2 * n, -32768) : random16(2 * n, seed + 3);
  o.ca.resize(n);
  o.cb.resize(n);
  std::memcpy(o.ca.data(), x.data(), 4 * n);
  std::memcpy(o.cb.data(), y.data(), 4 * n);
  return o;
}

// The exact results of the three kernels, in __int128.
struct Exact {
  int128 real;           // a . b
  int128 cre, cim;       // ca . cb
  int128 mre, mim;       // a . cb
};

Exact exactSums(const Operands16& o) {
  Exact e{0, 0, 0, 0, 0};
  for (size_t k = 0; k < o.a.size(); ++k) {
    e.real += static_cast<int128>(o.a[k]) * o.b[k];
    e.cre += static_cast<int128>(o.ca[k].re) * o.cb[k].re - static_cast<int128>(o.ca[k].im) * o.cb[k].im;
    e.cim += static_cast<int128>(o.ca[k].re) * o.cb[k].im + static_cast<int128>(o.ca[k].im) * o.cb[k].re;
    e.mre += static_cast<int128>(o.a[k]) * o.cb[k].re;
    e.mim += static_cast<int128>(o.a[k]) * o.cb[k].im;
  }
  return e;
}

TEST(DotProd16, IntegerKernelsAreExact) {
  std::vector<size_t> lengths;
  for (size_t n = 1; n <= 70; ++n) lengths.push_back(n);
  // A million products of 2^30 come to about 2^50: far past 32 bits, well inside the 64-bit
  // result.
  lengths.push_back(1000000);
  for (size_t n : lengths) {
    for (bool allMin : {false, true}) {
      const Operands16 o = makeOperands(n, n, allMin);
      const Exact e = exactSums(o);
      const int128 rr = e.real, cre = e.cre, cim = e.cim, mre = e.mre, mim = e.mim;
      for (const OffsetPair& off : {OffsetPair{0, 0}, OffsetPair{2, 6}, OffsetPair{1, 0}}) {
        SCOPED_TRACE(::testing::Message() << "len " << n << " all -32768 " << allMin << " offsets " << off.a);
        Placed<int16_t> a(o.a, off.a), b(o.b, off.b);
        Placed<nrx16sc> ca(o.ca, off.a), cb(o.cb, off.b);
        const int len = static_cast<int>(n);
        int64_t r = 0;
        nrx64sc c{};
        ASSERT_EQ(nrxsDotProd_16s64s(a.ptr(), b.ptr(), len, &r), nrxStatusOk);
        ASSERT_EQ(r, static_cast<int64_t>(rr));
        ASSERT_EQ(nrxsDotProd_16sc64sc(ca.ptr(), cb.ptr(), len, &c), nrxStatusOk);
        ASSERT_EQ(c.re, static_cast<int64_t>(cre));
        ASSERT_EQ(c.im, static_cast<int64_t>(cim));
        ASSERT_EQ(nrxsDotProd_16s16sc64sc(a.ptr(), cb.ptr(), len, &c), nrxStatusOk);
        ASSERT_EQ(c.re, static_cast<int64_t>(mre));
        ASSERT_EQ(c.im, static_cast<int64_t>(mim));
        // The long vector is checked at the first placement alone; the short ones go through all
        // three.
        if (n > 100) break;
      }
    }
  }
  const std::vector<int16_t> m(16, -32768);
  int64_t r = 0;
  ASSERT_EQ(nrxsDotProd_16s64s(m.data(), m.data(), 16, &r), nrxStatusOk);
  EXPECT_EQ(r, INT64_C(17179869184));
}

TEST(DotProd16, ScaledFormsEqualTheExactOracle) {
  std::vector<int> sfs;
  for (int sf = -20; sf <= 70; ++sf) sfs.push_back(sf);
  // The ends of the int range matter because INT_MIN has no positive counterpart, so negating the
  // scale factor would overflow.
  sfs.insert(sfs.end(), {INT_MIN, INT_MIN + 1, INT_MAX});
  for (size_t n : {1u, 2u, 5u, 16u, 17u, 33u, 300u, 70000u}) {
    for (bool allMin : {false, true}) {
      const Operands16 o = makeOperands(n, n + 40, allMin);
      const Exact e = exactSums(o);
      const int128 rr = e.real, cre = e.cre, cim = e.cim, mre = e.mre, mim = e.mim;
      const int len = static_cast<int>(n);
      for (int sf : sfs) {
        SCOPED_TRACE(::testing::Message() << "len " << n << " sf " << sf);
        int16_t h = 0;
        nrx16sc c{};
        ASSERT_EQ(nrxsDotProd_16s_Sfs(o.a.data(), o.b.data(), len, &h, sf), nrxStatusOk);
        ASSERT_EQ(h, nrxtest::oracleScale<int16_t>(rr, sf));
        ASSERT_EQ(nrxsDotProd_16sc_Sfs(o.ca.data(), o.cb.data(), len, &c, sf), nrxStatusOk);
        ASSERT_EQ(c.re, nrxtest::oracleScale<int16_t>(cre, sf));
        ASSERT_EQ(c.im, nrxtest::oracleScale<int16_t>(cim, sf));
        ASSERT_EQ(nrxsDotProd_16s16sc_Sfs(o.a.data(), o.cb.data(), len, &c, sf), nrxStatusOk);
        ASSERT_EQ(c.re, nrxtest::oracleScale<int16_t>(mre, sf));
        ASSERT_EQ(c.im, nrxtest::oracleScale<int16_t>(mim, sf));
      }
    }
  }
}

TEST(DotProd16, ScaledKnownCases) {
  struct Case {
    std::vector<int16_t> a, b;
    int sf;
    int16_t want;
  };
  // The squares of these sum to 2^31 and 2^34, so the expected values follow from the exponents:
  // 2^34 at 20 is 2^14 = 16384. A negative factor multiplies: 1 at -15 is 32768 and saturates to
  // 32767, while -1 gives -32768 exactly.
  const std::vector<int16_t> two(2, -32768), sixteen(16, -32768);
  const Case cases[] = {
      {{3}, {5}, 1, 8},          // 7.5 to even
      {{5}, {1}, 1, 2},          // 2.5 to even
      {{0}, {9}, -15, 0},
      {{-1}, {1}, -15, -32768},
      {{1}, {1}, -15, 32767},
      {two, two, 32, 0},         // 2^31 at 32 is 0.5, to even 0
      {two, two, 31, 1},
      {sixteen, sixteen, 40, 0}, // 2^34 at 40 is 2^-6
      {sixteen, sixteen, 34, 1},
      {sixteen, sixteen, 35, 0},
      {sixteen, sixteen, 20, 16384},
  };
  for (const Case& c : cases) {
    // The start value 7 is no expected result, so a call that wrote nothing would fail even where
    // 0 is wanted.
    int16_t h = 7;
    ASSERT_EQ(nrxsDotProd_16s_Sfs(c.a.data(), c.b.data(), static_cast<int>(c.a.size()), &h, c.sf), nrxStatusOk);
    EXPECT_EQ(h, c.want) << "len " << c.a.size() << " sf " << c.sf;
  }
}

class DotProdRounding : public nrxtest::FpEnvTest {};

TEST_F(DotProdRounding, FloatResultsOfExactSumsRoundOnTheX87) {
  // 4096 * 4096 + 3 * 1 = 2^24 + 3: toward zero 2^24 + 2, to nearest
  // 2^24 + 4 (the tie goes to even).
  const int16_t a[2] = {4096, 3};
  const int16_t b[2] = {4096, 1};
  // cb repeats b in both parts and ca has zero imaginary parts, so the complex forms reach the
  // same 2^24 + 3 in both components.
  const nrx16sc cb[2] = {{4096, 4096}, {1, 1}};
  const nrx16sc ca[2] = {{4096, 0}, {3, 0}};
  const uint16_t cw = nrxtest::readX87Control();
  const uint32_t mxcsr = nrxtest::readMxcsr();
  float f = 0;
  nrx32fc c{};

  // Bits 10 and 11 of the x87 control word select rounding toward zero. The results drop to
  // 16777218, so this control word governs the conversion.
  nrxtest::writeX87Control(static_cast<uint16_t>(cw | 0x0C00u));
  ASSERT_EQ(nrxsDotProd_16s32f(a, b, 2, &f), nrxStatusOk);
  EXPECT_EQ(f, 16777218.0f);
  ASSERT_EQ(nrxsDotProd_16s16sc32fc(a, cb, 2, &c), nrxStatusOk);
  EXPECT_EQ(c.re, 16777218.0f);
  EXPECT_EQ(c.im, 16777218.0f);
  ASSERT_EQ(nrxsDotProd_16sc32fc(ca, cb, 2, &c), nrxStatusOk);
  EXPECT_EQ(c.re, 16777218.0f);
  EXPECT_EQ(c.im, 16777218.0f);
  nrxtest::writeX87Control(cw);

  // 0x6000 sets the same mode for SSE. The results stay at the nearest value 16777220, which shows
  // that the conversion does not follow MXCSR. The x87 word is already restored, so one register
  // is tested at a time.
  nrxtest::writeMxcsr(mxcsr | 0x6000u);
  ASSERT_EQ(nrxsDotProd_16s32f(a, b, 2, &f), nrxStatusOk);
  EXPECT_EQ(f, 16777220.0f);
  ASSERT_EQ(nrxsDotProd_16sc32fc(ca, cb, 2, &c), nrxStatusOk);
  EXPECT_EQ(c.re, 16777220.0f);
  nrxtest::writeMxcsr(mxcsr);

  // Large exact sums round once.
  const std::vector<int16_t> m(1000, -32768);
  // 1000 * 2^30 is 125 * 2^33 and fits a float exactly, so precision lost along the way would
  // show.
  ASSERT_EQ(nrxsDotProd_16s32f(m.data(), m.data(), 1000, &f), nrxStatusOk);
  EXPECT_EQ(f, 1073741824000.0f);
}

}  // namespace
