// Sums and standard deviations: bit-exact against scalar replicas of the
// accumulation orders (long double where the order is extended, float
// lanes where it is single precision), within a bound of a quad-precision
// sum, exact against integer oracles for the 16-bit forms, and rounded by
// the unit each result is defined by.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/primitives/core/StatsTestUtil.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/IntOracle.h"

namespace {

using statstest::Placed;
using statstest::Rng;

// ---- Replicas of the orders ------------------------------------------------------

size_t leadFloats(uintptr_t addr, size_t n) {
  // An address that is not a multiple of four cannot reach a 16-byte boundary by whole floats, so
  // there is no lead and the lanes start at element 0.
  if (addr % 4 != 0) return 0;
  // Floats before the next 16-byte boundary: an address of 4 mod 16 gives 3, 12 gives 1, and the
  // outer modulo turns the 16 of an aligned address into 0.
  const size_t lead = ((16 - addr % 16) % 16) / 4;
  return lead < n ? lead : n;
}

// Eight extended partial sums, element j of block k to p[(j - k) mod 8].
long double accurateSum(const float* x, size_t n) {
  long double p[8] = {};
  const size_t blocks = n / 8;
  // The target rotates back by one slot per block: elements 0, 8 and 16 go to p[0], p[7] and p[6].
  // Adding 8 before the subtraction keeps the unsigned index from wrapping.
  for (size_t e = 0; e < blocks * 8; ++e) p[(e % 8 + 8 - (e / 8) % 8) % 8] += x[e];
  const size_t m = blocks % 8;
  // The leftover elements share the one slot that element 0 of the next block would take. With n =
  // 19 there are two blocks, so elements 16 to 18 join p[6].
  for (size_t e = blocks * 8; e < n; ++e) p[(8 - m) % 8] += x[e];
  // Undoes the rotation, so q(0) is the slot that received the tail, whatever the block count. For
  // n = 19, q(0) is p[6] and q(2) is p[0].
  auto q = [&](size_t i) { return p[(i + 8 - m) % 8]; };
  // The parentheses are part of the expected result: another pairing can round differently and
  // break the bit comparison.
  return ((q(6) + q(2)) + (q(4) + q(0))) + ((q(7) + q(3)) + (q(5) + q(1)));
}

// The two halves stay apart because interleaved complex data keeps one part in lanes 0 and 2 and
// the other in lanes 1 and 3. A caller with real data adds both to the same total.
struct LaneSums {
  float a;  // L0 + L2
  float b;  // L1 + L3
};

// One chunk in four registers of four float lanes.
LaneSums chunkSum(const float* x, size_t n) {
  float r[4][4] = {};
  const size_t groups = n / 16;
  // Lane e % 4 keeps the parity of the element index, which complexFast relies on. Element 22 of a
  // 32-float chunk goes to register 1, lane 2.
  for (size_t e = 0; e < groups * 16; ++e) r[(e % 16) / 4][e % 4] += x[e];
  float r0[4];
  // Registers 0 and 2 meet before 1 and 3. The tail is added to this folded register afterwards,
  // so moving the fold below the tail loops would change the rounding.
  for (int l = 0; l < 4; ++l) r0[l] = (r[0][l] + r[2][l]) + (r[1][l] + r[3][l]);
  size_t e = groups * 16;
  for (; e + 4 <= n; e += 4) {
    for (int l = 0; l < 4; ++l) r0[l] += x[e + l];
  }
  // After the groups of four, at most three floats remain. A pair goes to lanes 0 and 1 and a last
  // one to lane 0, so in a chunk of 23 elements 20, 21 and 22 land in lanes 0, 1 and 0.
  if (e + 2 <= n) {
    r0[0] += x[e];
    r0[1] += x[e + 1];
    e += 2;
  }
  if (e < n) r0[0] += x[e];
  return {r0[0] + r0[2], r0[1] + r0[3]};
}

// Adds the lead floats one by one in extended format, then reduces the rest in chunks of up to
// 32768 floats whose lane pairs join the extended total. Float rounding thus builds up only inside
// a chunk. The address matters because it fixes the lead: at 4 mod 16, 40000 floats split into 3,
// 32768 and 7229.
long double fastSum(const float* x, size_t n, uintptr_t addr) {
  long double t = 0.0L;
  const size_t lead = leadFloats(addr, n);
  for (size_t k = 0; k < lead; ++k) t += x[k];
  size_t pos = lead;
  // The body runs once even when the lead has used up the input. chunkSum then gets zero elements
  // and returns two zeros.
  do {
    const size_t c = n - pos < 32768 ? n - pos : 32768;
    const LaneSums s = chunkSum(x + pos, c);
    t += s.a;
    t += s.b;
    pos += c;
  } while (pos < n);
  return t;
}

// Real and imaginary parts each use four extended partial sums, indexed by element modulo 4.
// Unlike accurateSum, the tail is added after the fold, directly to the totals, and fewer than
// four elements skip the partial sums altogether.
void complexAccurate(const float* f, size_t len, double out[2]) {
  long double re = 0.0L;
  long double im = 0.0L;
  size_t k = 0;
  if (len >= 4) {
    long double pr[4] = {};
    long double pi[4] = {};
    for (; k + 4 <= len; k += 4) {
      for (size_t j = 0; j < 4; ++j) {
        pr[j] += f[2 * (k + j)];
        pi[j] += f[2 * (k + j) + 1];
      }
    }
    re = (pr[3] + pr[1]) + (pr[2] + pr[0]);
    im = (pi[3] + pi[1]) + (pi[2] + pi[0]);
  }
  for (; k < len; ++k) {
    re += f[2 * k];
    im += f[2 * k + 1];
  }
  out[0] = static_cast<double>(re);
  out[1] = static_cast<double>(im);
}

// Treats the complex vector as 2 * len floats, so the boundary may fall between a real part and
// its imaginary part. The variable part records which component the next float belongs to.
void complexFast(const float* f, size_t len, uintptr_t addr, double out[2]) {
  long double t[2] = {};
  const size_t n = 2 * len;
  const size_t lead = leadFloats(addr, n);
  int part = 0;
  // Each lead float flips the component. At an address of 12 mod 16 the lead is 1, so the first
  // chunk starts on an imaginary part and part is 1.
  for (size_t k = 0; k < lead; ++k, part ^= 1) t[part] += f[k];
  size_t pos = lead;
  do {
    const size_t c = n - pos < 32768 ? n - pos : 32768;
    const LaneSums s = chunkSum(f + pos, c);
    // With part equal to 1, lanes 0 and 2 hold imaginary parts, so the two halves swap targets. A
    // full chunk has an even number of floats, so part stays right for the next one.
    t[part] += s.a;
    t[part ^ 1] += s.b;
    pos += c;
  } while (pos < n);
  out[0] = static_cast<double>(t[0]);
  out[1] = static_cast<double>(t[1]);
}

// Two-lane sum over four registers. It needs n of at least 1, since the first element is read
// alone when address bit 3 is set, and n - e is unsigned.
double doubleSum(const double* x, size_t n, uintptr_t addr) {
  double r[4][2] = {};
  size_t e = 0;
  if (addr & 8) {
    // The lone first element shares lane 0 with x[1], the first element of the block that follows,
    // so the lanes do not follow index parity here.
    r[0][0] = x[0];
    e = 1;
  }
  for (; n - e >= 8; e += 8) {
    for (int j = 0; j < 8; ++j) r[j / 2][j % 2] += x[e + j];
  }
  double r0[2];
  // Registers pair as (0 + 1) + (2 + 3), not as in chunkSum. What is left, up to seven elements,
  // is added to the folded pair in steps of four, two and one.
  for (int l = 0; l < 2; ++l) r0[l] = (r[0][l] + r[1][l]) + (r[2][l] + r[3][l]);
  if (n - e >= 4) {
    for (int h = 0; h < 2; ++h, e += 2) {
      r0[0] += x[e];
      r0[1] += x[e + 1];
    }
  }
  if (n - e >= 2) {
    r0[0] += x[e];
    r0[1] += x[e + 1];
    e += 2;
  }
  if (e < n) r0[0] += x[e];
  return r0[1] + r0[0];
}

// When address bit 3 is set, the first real part is taken alone and the remaining doubles are read
// as pairs of (imaginary k, real k + 1). Lane 0 then gathers imaginary parts and lane 1 real parts
// until the return swaps them back. It needs len of at least 1.
nrx64fc complexDoubleSum(const double* d, size_t len, uintptr_t addr) {
  double r[4][2] = {};
  const bool exchanged = (addr & 8) != 0;
  size_t pos = 0;
  size_t pairs = len;
  if (exchanged) {
    r[0][1] = d[0];
    pos = 1;
    pairs = len - 1;
  }
  // The four-register loop runs only if the current position is 16-byte aligned. At an address of
  // 12 mod 16 the exchange happens, but position 1 is at 4 mod 16, so the pair loop does the whole
  // job in one register.
  if ((addr + 8 * pos) % 16 == 0) {
    for (; pairs >= 4; pairs -= 4, pos += 8) {
      for (int j = 0; j < 8; ++j) r[j / 2][j % 2] += d[pos + j];
    }
    for (int l = 0; l < 2; ++l) r[0][l] = (r[0][l] + r[2][l]) + (r[1][l] + r[3][l]);
  }
  for (; pairs > 0; --pairs, pos += 2) {
    r[0][0] += d[pos];
    r[0][1] += d[pos + 1];
  }
  if (exchanged) {
    // The pairs stop one double short of the end, and this adds the last imaginary part. For len =
    // 1 it is d[1], as no pair was formed.
    r[0][0] += d[pos];
    return {r[0][1], r[0][0]};
  }
  return {r[0][0], r[0][1]};
}

// Turns the sum s and the sum of squares q into the n - 1 deviation. For 1, 2, 3, 4, s = 10 and q
// = 30 give (120 - 100) / 12, whose root is about 1.29099. The length must be at least 2, or the
// divisor is zero.
float finishDeviation(long double s, long double q, size_t len) {
  const long double n = static_cast<long double>(len);
  const long double var = (n * q - s * s) / (n * (n - 1.0L));
  // Tests the sign bit rather than var < 0, so it catches a negative rounding residue, a negative
  // zero and a NaN with its sign set. An infinite element leads to infinity minus infinity, which
  // x87 turns into such a NaN, hence 0; a positive NaN passes through.
  if (std::signbit(static_cast<double>(var))) return 0.0f;
  return static_cast<float>(sqrtl(var));
}

// Keeps separate extended sums for even and odd positions over whole groups of four, joins them,
// and only then adds the up to three remaining elements to the joined totals.
float accurateDeviation(const float* x, size_t n) {
  long double se = 0.0L, so = 0.0L, qe = 0.0L, qo = 0.0L;
  size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const long double v[4] = {x[k], x[k + 1], x[k + 2], x[k + 3]};
    se += v[0];
    so += v[1];
    se += v[2];
    so += v[3];
    qe += v[0] * v[0];
    qo += v[1] * v[1];
    qe += v[2] * v[2];
    qo += v[3] * v[3];
  }
  long double s = se + so;
  long double q = qe + qo;
  for (; k < n; ++k) {
    const long double v = x[k];
    s += v;
    q += v * v;
  }
  return finishDeviation(s, q, n);
}

// Sums and squares run in float lanes over chunks of up to 1024 elements, and each chunk's fold is
// added to extended totals. As in fastSum, the address decides how many elements are handled
// singly first.
float fastDeviation(const float* x, size_t n, uintptr_t addr) {
  long double s = 0.0L;
  long double q = 0.0L;
  // Up to eight elements are accumulated wholly in extended format, and the chunk loop below is
  // then skipped because pos already equals n.
  const size_t lead = n <= 8 ? n : leadFloats(addr, n);
  for (size_t k = 0; k < lead; ++k) {
    const long double v = x[k];
    s += v;
    q += v * v;
  }
  for (size_t pos = lead; pos < n;) {
    const size_t c = n - pos < 1024 ? n - pos : 1024;
    const float* y = x + pos;
    float ls[4] = {};
    float lq[4] = {};
    size_t e = 0;
    for (; e + 16 <= c; e += 16) {
      for (int v = 0; v < 4; ++v) {
        for (int l = 0; l < 4; ++l) ls[l] += y[e + 4 * v + l];
      }
      for (int l = 0; l < 4; ++l) {
        const float a = y[e + l], b = y[e + 4 + l], c2 = y[e + 8 + l], d = y[e + 12 + l];
        // Two squares are added to each other before they reach the lane. Adding them to the lane
        // one at a time would round differently.
        lq[l] += b * b + a * a;
        lq[l] += d * d + c2 * c2;
      }
    }
    for (; e + 4 <= c; e += 4) {
      for (int l = 0; l < 4; ++l) {
        ls[l] += y[e + l];
        lq[l] += y[e + l] * y[e + l];
      }
    }
    if (e + 2 <= c) {
      for (int l = 0; l < 2; ++l) {
        ls[l] += y[e + l];
        lq[l] += y[e + l] * y[e + l];
      }
      e += 2;
    }
    if (e < c) {
      ls[0] += y[e];
      lq[0] += y[e] * y[e];
    }
    // The odd lanes are paired first, then the even ones, and the fold itself is in single
    // precision. Only its result enters the extended total.
    s += (ls[1] + ls[3]) + (ls[0] + ls[2]);
    q += (lq[1] + lq[3]) + (lq[0] + lq[2]);
    pos += c;
  }
  return finishDeviation(s, q, n);
}

// Works in double throughout, with two registers of two lanes for the sums and two for the
// squares. As in doubleSum, address bit 3 takes the first element out of the blocks. The length
// must be at least 2 for a nonzero divisor.
double doubleDeviation(const double* x, size_t n, uintptr_t addr) {
  double sa[2] = {}, sb[2] = {}, qa[2] = {}, qb[2] = {};
  size_t e = 0;
  if (addr & 8) {
    sa[0] = x[0];
    qa[0] = x[0] * x[0];
    e = 1;
  }
  for (; n - e >= 8; e += 8) {
    const double* y = x + e;
    for (int l = 0; l < 2; ++l) {
      // The sums alternate between sa and sb for each pair of elements, while the squares of the
      // first four elements go to qa and those of the last four to qb. The two groupings differ on
      // purpose and must not be unified.
      sa[l] += y[l];
      sb[l] += y[2 + l];
      sa[l] += y[4 + l];
      sb[l] += y[6 + l];
      qa[l] += y[l] * y[l] + y[2 + l] * y[2 + l];
      qb[l] += y[4 + l] * y[4 + l] + y[6 + l] * y[6 + l];
    }
  }
  if (n - e >= 4) {
    for (int l = 0; l < 2; ++l) {
      sa[l] += x[e + l];
      sb[l] += x[e + 2 + l];
      qa[l] += x[e + l] * x[e + l];
      qb[l] += x[e + 2 + l] * x[e + 2 + l];
    }
    e += 4;
  }
  if (n - e >= 2) {
    for (int l = 0; l < 2; ++l) {
      sa[l] += x[e + l];
      qa[l] += x[e + l] * x[e + l];
    }
    e += 2;
  }
  if (e < n) {
    sa[0] += x[e];
    qa[0] += x[e] * x[e];
  }
  // Joins the registers lane by lane first and adds the two lanes last.
  const double s = (sa[0] + sb[0]) + (sa[1] + sb[1]);
  const double q = (qa[0] + qb[0]) + (qa[1] + qb[1]);
  const double nn = static_cast<double>(n);
  double num = nn * q - s * s;
  // The comparison is false for NaN, so NaN becomes 0 whatever its sign, as does a negative
  // residue. finishDeviation differs here: it lets a positive NaN through.
  num = num > 0.0 ? num : 0.0;
  return std::sqrt(num / (nn * (nn - 1.0)));
}

// ---- Data and shapes -----------------------------------------------------------------

std::vector<float> randomFloats(size_t n, uint64_t seed, double offset = 0.0) {
  Rng rng(seed);
  std::vector<float> v(n);
  for (float& x : v) {
    // Scaling by powers of two between 2^-12 and 2^12 mixes magnitudes, so additions round and a
    // wrong accumulation order is likely to show in the bits.
    x = static_cast<float>(offset + (rng.unit() * 2.0 - 1.0) * std::ldexp(1.0, static_cast<int>(rng.range(-12, 12))));
  }
  return v;
}

std::vector<double> randomDoubles(size_t n, uint64_t seed, double offset = 0.0) {
  Rng rng(seed);
  std::vector<double> v(n);
  for (double& x : v) x = offset + (rng.unit() * 2.0 - 1.0) * std::ldexp(1.0, static_cast<int>(rng.range(-20, 20)));
  return v;
}

// Lengths 1 to 70 cover the tails of the 4, 8 and 16 element groups and pass 64, where the
// rotation in accurateSum completes a full turn. The larger ones sit on both sides of the 1024 and
// 32768 chunk limits, and 65537 needs a third chunk when there is no lead.
std::vector<size_t> replicaLengths() {
  std::vector<size_t> v;
  for (size_t n = 1; n <= 70; ++n) v.push_back(n);
  for (size_t n : {1023u, 1024u, 1025u, 32767u, 32768u, 32769u, 65537u}) v.push_back(n);
  return v;
}

// Element offsets 0 to 3, and addresses that are not element-aligned.
std::vector<size_t> byteOffsets(size_t es) {
  std::vector<size_t> v;
  for (size_t k = 0; k < 4; ++k) v.push_back(k * es);
  v.push_back(1);
  v.push_back(2);
  // Twelve bytes keeps the floats aligned but splits an 8-byte element. Over a 16-byte aligned
  // base this gives complexFast a lead of one float, and the double replicas see address bit 3 set
  // although one double does not reach a boundary.
  if (es == 8) v.push_back(12);
  return v;
}

// The replicas read their values from the plain vector but must be given the address of the placed
// copy, since that is the one that sets the library's grouping.
uintptr_t addrOf(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Comparing bytes tells -0 from +0 and accepts a NaN only with the same sign and payload;
// operator== would do neither.
template <typename T>
::testing::AssertionResult sameBits(T actual, T expected) {
  if (std::memcmp(&actual, &expected, sizeof(T)) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << "got " << actual << ", replica " << expected;
}

// |got - exact| against a bound, with the exact value taken in __float128.
::testing::AssertionResult within(double got, __float128 exact, double bound) {
  // The difference is taken in __float128 and narrowed afterwards, so the reference is not rounded
  // before it is used. A NaN result fails, because the comparison with the bound is false.
  const double err = static_cast<double>(static_cast<__float128>(got) - exact);
  if (std::fabs(err) <= bound) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "error " << err << " exceeds " << bound;
}

// ---- Float sums ------------------------------------------------------------------------

TEST(StatsSum, FloatSumsMatchTheirReplicasAtEveryLengthAndOffset) {
  for (size_t n : replicaLengths()) {
    const std::vector<float> data = randomFloats(n, n);
    __float128 exact = 0;
    double absSum = 0;
    for (float x : data) {
      exact += x;
      absSum += std::fabs(x);
    }
    for (size_t off : byteOffsets(4)) {
      SCOPED_TRACE(::testing::Message() << "len " << n << " offset " << off);
      Placed<float> src(data, off);
      float accur = 0.0f;
      float fast = 0.0f;
      ASSERT_EQ(nrxsSum_32f(src.ptr(), static_cast<int>(n), &accur, nrxAlgorithmDefault), nrxStatusOk);
      ASSERT_EQ(nrxsSum_32f(src.ptr(), static_cast<int>(n), &fast, nrxAlgorithmSpeed), nrxStatusOk);
      // The casts go through double on the way to float because the result is defined by two
      // roundings. A direct cast from long double can differ near a tie.
      const float wantAccur = static_cast<float>(static_cast<double>(accurateSum(data.data(), n)));
      const float wantFast = static_cast<float>(static_cast<double>(fastSum(data.data(), n, addrOf(src.ptr()))));
      ASSERT_TRUE(sameBits(accur, wantAccur));
      ASSERT_TRUE(sameBits(fast, wantFast));
      // Extended partial sums leave only the final rounding; float lanes
      // lose up to one rounding per element of a lane within a chunk.
      const double ulp = std::ldexp(1.0, -23) * std::fabs(static_cast<double>(exact));
      EXPECT_TRUE(within(accur, exact, ulp + 1e-15 * absSum));
      // A lane takes a quarter of a chunk, and 8 more roundings allow for tails and folds. At
      // 65537 elements this is 32768 / 4 + 8 = 8200 roundings of 2^-24 each, relative to the sum
      // of magnitudes.
      const double lane = static_cast<double>(n < 32768 ? n : 32768) / 4 + 8;
      EXPECT_TRUE(within(fast, exact, ulp + lane * std::ldexp(1.0, -24) * absSum));
    }
  }
}

TEST(StatsSum, ComplexAndDoubleSumsMatchTheirReplicas) {
  for (size_t n : replicaLengths()) {
    const std::vector<float> f = randomFloats(2 * n, n + 100);
    const std::vector<double> d = randomDoubles(2 * n, n + 200);
    __float128 exactRe = 0, exactIm = 0, exactD = 0;
    double absF = 0, absD = 0;
    for (size_t k = 0; k < n; ++k) {
      exactRe += f[2 * k];
      exactIm += f[2 * k + 1];
      absF += std::fabs(f[2 * k]) + std::fabs(f[2 * k + 1]);
      // The real double sum uses the first n of the 2n doubles, while the complex double sum reads
      // them all as n pairs.
      exactD += d[k];
      absD += std::fabs(d[k]);
    }
    for (size_t off : byteOffsets(8)) {
      SCOPED_TRACE(::testing::Message() << "len " << n << " offset " << off);
      std::vector<nrx32fc> fc(n);
      std::memcpy(fc.data(), f.data(), n * sizeof(nrx32fc));
      Placed<nrx32fc> csrc(fc, off);
      for (nrxHintAlgorithm hint : {nrxAlgorithmDefault, nrxAlgorithmSpeed}) {
        nrx32fc got{};
        ASSERT_EQ(nrxsSum_32fc(csrc.ptr(), static_cast<int>(n), &got, hint), nrxStatusOk);
        double want[2];
        if (hint == nrxAlgorithmSpeed) {
          complexFast(f.data(), n, addrOf(csrc.ptr()), want);
        } else {
          complexAccurate(f.data(), n, want);
        }
        ASSERT_TRUE(sameBits(got.re, static_cast<float>(want[0]))) << "hint " << hint;
        ASSERT_TRUE(sameBits(got.im, static_cast<float>(want[1]))) << "hint " << hint;
        // The chunk limit counts floats, so a complex vector of n elements fills lanes as 2n
        // floats would.
        const double lane = hint == nrxAlgorithmSpeed ? static_cast<double>(2 * n < 32768 ? 2 * n : 32768) / 4 + 8 : 0;
        // absF adds the magnitudes of both parts, so one bound serves re and im.
        const double bound = std::ldexp(1.0, -23) * absF + lane * std::ldexp(1.0, -24) * absF + 1e-15 * absF;
        EXPECT_TRUE(within(got.re, exactRe, bound));
        EXPECT_TRUE(within(got.im, exactIm, bound));
      }

      Placed<double> dsrc(std::vector<double>(d.begin(), d.begin() + static_cast<long>(n)), off);
      double sum = 0;
      ASSERT_EQ(nrxsSum_64f(dsrc.ptr(), static_cast<int>(n), &sum), nrxStatusOk);
      ASSERT_TRUE(sameBits(sum, doubleSum(d.data(), n, addrOf(dsrc.ptr()))));
      EXPECT_TRUE(within(sum, exactD, static_cast<double>(n) * std::ldexp(1.0, -52) * absD));

      std::vector<nrx64fc> dc(n);
      std::memcpy(dc.data(), d.data(), n * sizeof(nrx64fc));
      Placed<nrx64fc> dcsrc(dc, off);
      nrx64fc c{};
      ASSERT_EQ(nrxsSum_64fc(dcsrc.ptr(), static_cast<int>(n), &c), nrxStatusOk);
      const nrx64fc want = complexDoubleSum(d.data(), n, addrOf(dcsrc.ptr()));
      ASSERT_TRUE(sameBits(c.re, want.re));
      ASSERT_TRUE(sameBits(c.im, want.im));
    }
  }
}

TEST(StatsSum, OnlyHintOneSelectsTheFastSum) {
  // Element 0, 16 and 32 share a float lane of the fast sum, where 1e8 + 1
  // loses the 1; the accurate sum keeps it.
  std::vector<float> data(48, 0.0f);
  data[0] = 1e8f;
  data[16] = 1.0f;
  data[32] = -1e8f;
  Placed<float> src(data, 0);
  std::vector<nrx32fc> cdata(24, nrx32fc{0.0f, 0.0f});
  // Indices 0, 16 and 32 are even, so the three values become the real parts of elements 0, 8 and
  // 16, and the complex sums show the same loss in re.
  std::memcpy(cdata.data(), data.data(), data.size() * sizeof(float));
  Placed<nrx32fc> csrc(cdata, 0);
  // The values on both sides of 1 and at the ends of the int range must behave as the default.
  for (nrxHintAlgorithm hint : {0, 2, 7, -1, INT_MIN, INT_MAX, 1}) {
    SCOPED_TRACE(hint);
    float sum = -5.0f;
    ASSERT_EQ(nrxsSum_32f(src.ptr(), 48, &sum, hint), nrxStatusOk);
    EXPECT_EQ(sum, hint == 1 ? 0.0f : 1.0f);
    nrx32fc csum{};
    ASSERT_EQ(nrxsSum_32fc(csrc.ptr(), 24, &csum, hint), nrxStatusOk);
    EXPECT_EQ(csum.re, hint == 1 ? 0.0f : 1.0f);
  }
}

TEST(StatsSum, SingleElementsAndCancellation) {
  for (nrxHintAlgorithm hint : {0, 1}) {
    for (float x : {3.5f, -0.0f, 0.0f, -7.25e-30f, FLT_MAX}) {
      float sum = 1.0f;
      // One element still passes through totals that start at +0, which is why the expected value
      // is x + 0.0f and not x.
      ASSERT_EQ(nrxsSum_32f(&x, 1, &sum, hint), nrxStatusOk);
      // x + 0: a negative zero comes out positive.
      EXPECT_TRUE(sameBits(sum, x + 0.0f)) << x;
    }
  }
  const float c[3] = {1e8f, 1.0f, -1e8f};
  float sum = 0.0f;
  ASSERT_EQ(nrxsSum_32f(c, 3, &sum, nrxAlgorithmDefault), nrxStatusOk);
  EXPECT_EQ(sum, 1.0f);
}

TEST(StatsSum, InfinitiesAndNaNsPropagate) {
  const float inf = std::numeric_limits<float>::infinity();
  for (nrxHintAlgorithm hint : {0, 1}) {
    std::vector<float> v(40, 1.0f);
    v[17] = inf;
    float s = 0;
    ASSERT_EQ(nrxsSum_32f(v.data(), 40, &s, hint), nrxStatusOk);
    EXPECT_EQ(s, inf);
    // The two infinities have opposite signs and cancel to NaN, if not within one partial sum then
    // when the partial sums are joined.
    v[30] = -inf;
    ASSERT_EQ(nrxsSum_32f(v.data(), 40, &s, hint), nrxStatusOk);
    EXPECT_TRUE(std::isnan(s));
  }
}

// ---- Float standard deviations -----------------------------------------------------------

TEST(StatsStdDev, FloatDeviationsMatchTheirReplicas) {
  for (size_t n : replicaLengths()) {
    // A single element has no n - 1 deviation, and the replicas would divide by zero.
    if (n < 2) continue;
    // The offsets move the mean away from zero, so the subtraction of the squared sum has to
    // matter.
    const std::vector<float> data = randomFloats(n, n + 7, 3.0);
    const std::vector<double> dd = randomDoubles(n, n + 9, 100.0);
    for (size_t off : byteOffsets(4)) {
      SCOPED_TRACE(::testing::Message() << "len " << n << " offset " << off);
      Placed<float> src(data, off);
      float accur = 0, fast = 0;
      ASSERT_EQ(nrxsStdDev_32f(src.ptr(), static_cast<int>(n), &accur, nrxAlgorithmPrecision), nrxStatusOk);
      ASSERT_EQ(nrxsStdDev_32f(src.ptr(), static_cast<int>(n), &fast, nrxAlgorithmSpeed), nrxStatusOk);
      ASSERT_TRUE(sameBits(accur, accurateDeviation(data.data(), n)));
      ASSERT_TRUE(sameBits(fast, fastDeviation(data.data(), n, addrOf(src.ptr()))));

      // Against a two-pass quad-precision deviation.
      __float128 mean = 0;
      for (float x : data) mean += x;
      mean /= static_cast<__float128>(n);
      __float128 ss = 0;
      for (float x : data) ss += (x - mean) * (x - mean);
      const double sd = std::sqrt(static_cast<double>(ss / static_cast<__float128>(n - 1)));
      // The relative terms differ by a factor of 100, because the fast form accumulates squares in
      // single precision. The absolute terms keep the check usable when the deviation itself is
      // small.
      EXPECT_NEAR(accur, sd, 1e-5 * sd + 1e-6);
      EXPECT_NEAR(fast, sd, 1e-3 * sd + 1e-4);

    }
    for (size_t off : byteOffsets(8)) {
      Placed<double> dsrc(dd, off);
      double d = 0;
      ASSERT_EQ(nrxsStdDev_64f(dsrc.ptr(), static_cast<int>(n), &d), nrxStatusOk);
      ASSERT_TRUE(sameBits(d, doubleDeviation(dd.data(), n, addrOf(dsrc.ptr())))) << "len " << n << " offset " << off;
    }
  }
}

TEST(StatsStdDev, KnownValuesAndSpecialElements) {
  const float inf = std::numeric_limits<float>::infinity();
  float negNaN = -statstest::nanf32();
  // The expected 0 for this input rests on its sign bit, so the negation is verified first.
  ASSERT_TRUE(std::signbit(negNaN));
  for (nrxHintAlgorithm hint : {0, 1}) {
    SCOPED_TRACE(hint);
    float sd = -1.0f;
    const float a[4] = {1, 2, 3, 4};
    ASSERT_EQ(nrxsStdDev_32f(a, 4, &sd, hint), nrxStatusOk);
    EXPECT_FLOAT_EQ(sd, 1.2909944f);
    // Length 2 stays in the extended path of fastDeviation, 9 and 37 reach its lanes, and 2000
    // spans two chunks.
    for (size_t n : {2u, 9u, 37u, 2000u}) {
      // Float lanes sum 0.75 and its square exactly; an inexact constant
      // such as 0.1 gives zero only through the extended accumulation.
      std::vector<float> c(n, hint == 1 ? 0.75f : 0.1f);
      ASSERT_EQ(nrxsStdDev_32f(c.data(), static_cast<int>(n), &sd, hint), nrxStatusOk);
      EXPECT_TRUE(sameBits(sd, 0.0f)) << n;
      c[n / 2] = inf;
      ASSERT_EQ(nrxsStdDev_32f(c.data(), static_cast<int>(n), &sd, hint), nrxStatusOk);
      // An infinity gives 0, not infinity: n * q - s * s is infinity minus infinity, and the
      // resulting NaN has its sign bit set.
      EXPECT_TRUE(sameBits(sd, 0.0f)) << n;
      c[n / 2] = statstest::nanf32();
      ASSERT_EQ(nrxsStdDev_32f(c.data(), static_cast<int>(n), &sd, hint), nrxStatusOk);
      EXPECT_TRUE(std::isnan(sd)) << n;
      c[n / 2] = negNaN;
      ASSERT_EQ(nrxsStdDev_32f(c.data(), static_cast<int>(n), &sd, hint), nrxStatusOk);
      EXPECT_TRUE(sameBits(sd, 0.0f)) << n;
    }
  }
  // The double form replaces any NaN in the numerator by 0, so both infinities and NaNs of either
  // sign give the same answer, unlike the float form above.
  for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     statstest::nanf64(), -statstest::nanf64()}) {
    std::vector<double> v = {1.0, 2.0, bad, 4.0, 5.0};
    double sd = -1.0;
    ASSERT_EQ(nrxsStdDev_64f(v.data(), 5, &sd), nrxStatusOk);
    EXPECT_TRUE(sameBits(sd, 0.0)) << bad;
  }
}

// ---- 16-bit sums ---------------------------------------------------------------------------

std::vector<int16_t> random16(size_t n, uint64_t seed, int lo = -32768, int hi = 32767) {
  Rng rng(seed);
  std::vector<int16_t> v(n);
  for (int16_t& x : v) x = static_cast<int16_t>(rng.range(lo, hi));
  return v;
}

TEST(StatsSum16, EqualTheExactOracleForScaleFactorsMinus40To40) {
  const std::vector<int> sfs = [] {
    std::vector<int> v;
    for (int sf = -40; sf <= 40; ++sf) v.push_back(sf);
    // INT_MIN has no positive counterpart in int. INT_MIN + 1 is the nearest value that can be
    // negated.
    v.push_back(INT_MIN);
    v.push_back(INT_MAX);
    v.push_back(INT_MIN + 1);
    return v;
  }();
  // The last length takes the sum past the 32-bit range: values between -1000 and 32767 average
  // about 15900, so 140001 of them come to roughly 2.2e9.
  for (size_t n : {1u, 2u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 33u, 1000u, 65535u, 65536u, 65537u, 140001u}) {
    // Mostly positive data for large sums, mixed for small ones.
    const std::vector<int16_t> data = random16(n, n, n > 1000 ? -1000 : -32768, 32767);
    std::vector<nrx16sc> cdata(n);
    const std::vector<int16_t> other = random16(n, n + 1);
    for (size_t k = 0; k < n; ++k) cdata[k] = nrx16sc{data[k], other[k]};
    nrxtest::int128 s = 0, re = 0, im = 0;
    for (size_t k = 0; k < n; ++k) {
      s += data[k];
      re += cdata[k].re;
      im += cdata[k].im;
    }
    for (size_t off : {0u, 2u, 6u, 1u}) {
      Placed<int16_t> src(data, off);
      Placed<nrx16sc> csrc(cdata, off);
      for (int sf : sfs) {
        SCOPED_TRACE(::testing::Message() << "len " << n << " offset " << off << " sf " << sf);
        int32_t w = 0;
        int16_t h = 0;
        nrx32sc cw{};
        nrx16sc ch{};
        ASSERT_EQ(nrxsSum_16s32s_Sfs(src.ptr(), static_cast<int>(n), &w, sf), nrxStatusOk);
        ASSERT_EQ(nrxsSum_16s_Sfs(src.ptr(), static_cast<int>(n), &h, sf), nrxStatusOk);
        ASSERT_EQ(nrxsSum_16sc32sc_Sfs(csrc.ptr(), static_cast<int>(n), &cw, sf), nrxStatusOk);
        ASSERT_EQ(nrxsSum_16sc_Sfs(csrc.ptr(), static_cast<int>(n), &ch, sf), nrxStatusOk);
        // The 16-bit and 32-bit forms are each checked against the same wide sum, so a result
        // scaled from an already saturated narrower sum would not pass.
        ASSERT_EQ(w, nrxtest::oracleScale<int32_t>(s, sf));
        ASSERT_EQ(h, nrxtest::oracleScale<int16_t>(s, sf));
        ASSERT_EQ(cw.re, nrxtest::oracleScale<int32_t>(re, sf));
        ASSERT_EQ(cw.im, nrxtest::oracleScale<int32_t>(im, sf));
        ASSERT_EQ(ch.re, nrxtest::oracleScale<int16_t>(re, sf));
        ASSERT_EQ(ch.im, nrxtest::oracleScale<int16_t>(im, sf));
      }
    }
  }
}

TEST(StatsSum16, KnownValues) {
  struct Case {
    std::vector<int16_t> data;
    int sf;
    int32_t want;
  };
  const Case cases[] = {
      {{1, 2}, 1, 2},                 // 1.5 to even
      {{1, 4}, 1, 2},                 // 2.5 to even
      {{3}, -31, 2147483647},         // saturates
      {{-3}, -31, INT32_MIN},         // below the range
      {{3}, INT_MIN, 2147483647},
      {{-3}, INT_MIN, INT32_MIN},
      {{3}, INT_MAX, 0},
      {{0}, INT_MIN, 0},
      {{-1, -2}, 1, -2},              // -1.5 to even
  };
  for (const Case& c : cases) {
    int32_t w = 7;
    ASSERT_EQ(nrxsSum_16s32s_Sfs(c.data.data(), static_cast<int>(c.data.size()), &w, c.sf), nrxStatusOk);
    EXPECT_EQ(w, c.want) << c.sf;
  }
  // The exact sum is 3276700000, above the 32-bit maximum. Wrapped to 32 bits it would be negative
  // and saturate to the wrong end.
  std::vector<int16_t> big(100000, 32767);
  int16_t h = 0;
  ASSERT_EQ(nrxsSum_16s_Sfs(big.data(), 100000, &h, 0), nrxStatusOk);
  EXPECT_EQ(h, 32767);
  // The complex parts saturate on their own.
  std::vector<nrx16sc> c(100000, nrx16sc{32767, -32768});
  // The 5 has no visible effect in the long sum, which still ends far below the range, but the
  // one-element call further down must return it unchanged.
  c[0] = nrx16sc{32767, 5};
  nrx16sc ch{};
  ASSERT_EQ(nrxsSum_16sc_Sfs(c.data(), 100000, &ch, 0), nrxStatusOk);
  EXPECT_EQ(ch.re, 32767);
  EXPECT_EQ(ch.im, -32768);
  ASSERT_EQ(nrxsSum_16sc_Sfs(c.data(), 1, &ch, 0), nrxStatusOk);
  EXPECT_EQ(ch.re, 32767);
  EXPECT_EQ(ch.im, 5);
}

// ---- 16-bit standard deviations ----------------------------------------------------------

// The deviation of the exact integer sums, in extended format.
long double deviation16(const std::vector<int16_t>& x) {
  nrxtest::int128 s = 0, q = 0;
  for (int16_t v : x) {
    s += v;
    q += static_cast<nrxtest::int128>(v) * v;
  }
  const long double n = static_cast<long double>(x.size());
  // Both sums fit in 64 bits: even 200003 squares of at most 2^30 stay near 2.1e14.
  const long double ls = static_cast<long double>(static_cast<int64_t>(s));
  const long double var = (n * static_cast<long double>(static_cast<int64_t>(q)) - ls * ls) / (n * (n - 1.0L));
  if (std::signbit(static_cast<double>(var))) return 0.0L;
  return sqrtl(var);
}

TEST(StatsStdDev16, KnownValuesAndCaps) {
  const int16_t two[2] = {0, 32767};
  int32_t w = 0;
  int16_t h = 0;
  ASSERT_EQ(nrxsStdDev_16s32s_Sfs(two, 2, &w, 0), nrxStatusOk);
  // For two elements the deviation is their distance over the square root of 2: 32767 / 1.41421 is
  // 23169.8, which rounds to 23170. Scale factor 1 halves it to 11584.9 before rounding, hence
  // 11585.
  EXPECT_EQ(w, 23170);
  ASSERT_EQ(nrxsStdDev_16s32s_Sfs(two, 2, &w, 1), nrxStatusOk);
  EXPECT_EQ(w, 11585);
  ASSERT_EQ(nrxsStdDev_16s_Sfs(two, 2, &h, 0), nrxStatusOk);
  EXPECT_EQ(h, 23170);
  const int16_t wide[2] = {-32768, 32767};  // deviation 46340.2
  ASSERT_EQ(nrxsStdDev_16s_Sfs(wide, 2, &h, 0), nrxStatusOk);
  EXPECT_EQ(h, 32767);
  ASSERT_EQ(nrxsStdDev_16s32s_Sfs(wide, 2, &w, 0), nrxStatusOk);
  EXPECT_EQ(w, 46340);
  // A negative scale factor multiplies: 46340.2 times 2^20 is about 4.9e10, so the result is
  // capped at the 32-bit maximum.
  ASSERT_EQ(nrxsStdDev_16s32s_Sfs(wide, 2, &w, -20), nrxStatusOk);
  EXPECT_EQ(w, 2147483647);
  ASSERT_EQ(nrxsStdDev_16s32s_Sfs(wide, 2, &w, INT_MIN), nrxStatusOk);
  EXPECT_EQ(w, 2147483647);
  ASSERT_EQ(nrxsStdDev_16s32s_Sfs(wide, 2, &w, INT_MAX), nrxStatusOk);
  EXPECT_EQ(w, 0);
  const int16_t same[3] = {-9, -9, -9};
  ASSERT_EQ(nrxsStdDev_16s32s_Sfs(same, 3, &w, 0), nrxStatusOk);
  EXPECT_EQ(w, 0);
}

TEST(StatsStdDev16, LongVectorsUseTheSumOfAllElements) {
  for (size_t n : {2u, 3u, 9u, 100u, 65535u, 65536u, 65537u, 70000u, 200003u}) {
    const std::vector<int16_t> data = random16(n, n + 3);
    const long double want = deviation16(data);
    for (size_t off : {0u, 2u, 4u, 6u, 1u}) {
      Placed<int16_t> src(data, off);
      for (int sf : {-3, 0, 1, 5}) {
        int32_t w = 0;
        ASSERT_EQ(nrxsStdDev_16s32s_Sfs(src.ptr(), static_cast<int>(n), &w, sf), nrxStatusOk);
        // ldexpl only shifts the exponent, so the one rounding to an integer happens in nearbyintl
        // under the current x87 mode. A 16-bit deviation is at most about 46341, so scaling by 8
        // still fits the cast.
        EXPECT_EQ(w, static_cast<int32_t>(nearbyintl(ldexpl(want, -sf))))
            << "len " << n << " offset " << off << " sf " << sf;
      }
    }
  }
}

// ---- Which unit rounds, and the control registers ----------------------------------------

class StatsRounding : public nrxtest::FpEnvTest {};

TEST_F(StatsRounding, IntegerSumsRoundUnderMxcsrAndDeviationsOnTheX87) {
  const int16_t sum[2] = {1, 2};
  const int16_t dev[2] = {0, 32767};
  const uint16_t cw = nrxtest::readX87Control();
  const uint32_t mxcsr = nrxtest::readMxcsr();
  int32_t w = 0;

  // Bits 13 and 14 of MXCSR select the SSE rounding, and both set means toward zero. The sum 3 / 2
  // = 1.5 now becomes 1, while the deviation 23169.8 still rounds to 23170.
  nrxtest::writeMxcsr((mxcsr & ~0x6000u) | 0x6000u);
  ASSERT_EQ(nrxsSum_16s32s_Sfs(sum, 2, &w, 1), nrxStatusOk);
  EXPECT_EQ(w, 1);
  ASSERT_EQ(nrxsStdDev_16s32s_Sfs(dev, 2, &w, 0), nrxStatusOk);
  EXPECT_EQ(w, 23170);
  nrxtest::writeMxcsr(mxcsr);

  // Bits 10 and 11 of the x87 control word select its rounding, again toward zero with both set.
  // Now the roles reverse: 1.5 goes to the even 2 and 23169.8 is cut to 23169.
  nrxtest::writeX87Control(static_cast<uint16_t>((cw & ~0x0C00u) | 0x0C00u));
  ASSERT_EQ(nrxsSum_16s32s_Sfs(sum, 2, &w, 1), nrxStatusOk);
  EXPECT_EQ(w, 2);
  ASSERT_EQ(nrxsStdDev_16s32s_Sfs(dev, 2, &w, 0), nrxStatusOk);
  EXPECT_EQ(w, 23169);
  nrxtest::writeX87Control(cw);
}

TEST_F(StatsRounding, FloatSumsRoundOnTheX87ToDoubleThenUnderMxcsrToFloat) {
  // The extended total 1 + 2^-24 + 2^-60 rounds to the double 1 + 2^-24 to
  // nearest, a tie that goes to the even float 1; rounded up on the x87 it
  // is just above the tie and gives 1 + 2^-23.
  const float v[3] = {1.0f, 0x1.0p-24f, 0x1.0p-60f};
  const uint16_t cw = nrxtest::readX87Control();
  float s = 0;
  ASSERT_EQ(nrxsSum_32f(v, 3, &s, nrxAlgorithmDefault), nrxStatusOk);
  EXPECT_EQ(s, 1.0f);
  // Rounding up is set on the x87 alone. MXCSR still rounds to nearest, so the change in the
  // result comes from the step to double.
  nrxtest::writeX87Control(static_cast<uint16_t>((cw & ~0x0C00u) | 0x0800u));
  ASSERT_EQ(nrxsSum_32f(v, 3, &s, nrxAlgorithmDefault), nrxStatusOk);
  nrxtest::writeX87Control(cw);
  EXPECT_EQ(s, 1.0f + 0x1.0p-23f);
}

TEST_F(StatsRounding, ShortAccurateSumsKeepTheEightSumOrderUnderEveryX87Setting) {
  // Lengths around the eight partial sums, with zeros of both signs (a
  // negative zero survives only when rounding down) and terms that round
  // differently at each precision.
  const std::vector<std::vector<float>> cases = {
      {-0.0f}, {-0.0f, -0.0f}, {0.0f, -0.0f}, {-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f},
      {-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f}, {1.0f, -1.0f}, {1.0f, 0x1.0p-30f, 0x1.0p-60f, -1.0f},
      {3.0f, 0x1.8p-40f, -7.0f, 0x1.0p-64f, 2.5f, 0x1.0p-25f, 1.5f},
      {3.0f, 0x1.8p-40f, -7.0f, 0x1.0p-64f, 2.5f, 0x1.0p-25f, 1.5f, 0x1.0p-53f, -0x1.0p-27f}};
  const uint16_t cw = nrxtest::readX87Control();
  // These are the precision control values for 24, 53 and 64 bit significands; the inner loop adds
  // the four rounding directions. The mask 0x0F00 clears both fields before the new pair is set.
  for (uint16_t precision : {0x0000, 0x0200, 0x0300}) {
    for (uint16_t rounding : {0x0000, 0x0400, 0x0800, 0x0C00}) {
      nrxtest::writeX87Control(static_cast<uint16_t>((cw & ~0x0F00u) | precision | rounding));
      for (const std::vector<float>& v : cases) {
        float got = 1.0f;
        const nrxStatus st = nrxsSum_32f(v.data(), static_cast<int>(v.size()), &got, nrxAlgorithmDefault);
        // The replica has to run before the control word is restored: its long double arithmetic
        // uses the x87 too and must see the same precision and rounding as the call.
        const float want = static_cast<float>(static_cast<double>(accurateSum(v.data(), v.size())));
        // Restoring before the assertions means that a failed ASSERT, which returns from the test,
        // does not leave the altered setting behind.
        nrxtest::writeX87Control(cw);
        ASSERT_EQ(st, nrxStatusOk);
        ASSERT_TRUE(sameBits(got, want)) << "length " << v.size() << " control " << std::hex << (precision | rounding);
        nrxtest::writeX87Control(static_cast<uint16_t>((cw & ~0x0F00u) | precision | rounding));
      }
      nrxtest::writeX87Control(cw);
    }
  }
}

TEST_F(StatsRounding, NoCallChangesTheControlRegisters) {
  // The inputs are built before the registers are altered, so the unusual rounding does not affect
  // the data.
  const std::vector<float> f = randomFloats(300, 3);
  const std::vector<double> d = randomDoubles(300, 4);
  const std::vector<int16_t> s = random16(300, 5);
  std::vector<nrx32fc> fc(150);
  std::memcpy(fc.data(), f.data(), 300 * sizeof(float));
  std::vector<nrx64fc> dc(150);
  std::memcpy(dc.data(), d.data(), 300 * sizeof(double));
  std::vector<nrx16sc> sc(150);
  std::memcpy(sc.data(), s.data(), 300 * sizeof(int16_t));
  // A caller's unusual settings: x87 at double precision toward +inf, SSE
  // toward -inf with flush to zero.
  const uint16_t cw = static_cast<uint16_t>((nrxtest::readX87Control() & ~0x0F00u) | 0x0200u | 0x0800u);
  nrxtest::writeX87Control(cw);
  // The mask 0xE000 clears flush to zero (bit 15) and the rounding field; 0x2000 then selects
  // rounding down and 0x8000 sets flush to zero.
  nrxtest::writeMxcsr((nrxtest::readMxcsr() & ~0xE000u) | 0x2000u | 0x8000u);
  // Created once the unusual settings are in place and checked after the last call, so the library
  // calls fall between the two.
  const nrxtest::FpEnvGuard guard;
  float rf;
  double rd;
  int32_t ri;
  int16_t rh;
  nrx32fc rfc;
  nrx64fc rdc;
  nrx32sc rsc;
  nrx16sc rhc;
  for (nrxHintAlgorithm hint : {0, 1}) {
    nrxsSum_32f(f.data(), 300, &rf, hint);
    nrxsSum_32fc(fc.data(), 150, &rfc, hint);
    nrxsStdDev_32f(f.data(), 300, &rf, hint);
  }
  nrxsSum_64f(d.data(), 300, &rd);
  nrxsSum_64fc(dc.data(), 150, &rdc);
  nrxsSum_16s32s_Sfs(s.data(), 300, &ri, 3);
  nrxsSum_16s_Sfs(s.data(), 300, &rh, -3);
  nrxsSum_16sc32sc_Sfs(sc.data(), 150, &rsc, 2);
  nrxsSum_16sc_Sfs(sc.data(), 150, &rhc, 0);
  nrxsStdDev_64f(d.data(), 300, &rd);
  nrxsStdDev_16s32s_Sfs(s.data(), 300, &ri, 1);
  nrxsStdDev_16s_Sfs(s.data(), 300, &rh, -1);
  EXPECT_TRUE(guard.check(nrxtest::StickyFlags::kMaySet));
}

}  // namespace
