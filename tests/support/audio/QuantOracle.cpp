/*
 * Checks and recomputes power tables, and models single elements of the power 3/4. The
 * nearest-float tests take the midpoints around a float, split them into integer mantissa and
 * exponent, and compare powers in 128-bit integers, so no rounding enters the verdict. The rule
 * functions fill RuleTables once, and pow34FixedModel reads its factors from there. The estimate
 * models stand apart and use the processor's own reciprocal square root.
 */
#include "tests/support/audio/QuantOracle.h"

#include <immintrin.h>

#include <cmath>
#include <cstring>

#include "tests/support/primitives/IntOracle.h"
#include "tests/support/primitives/VmathReference.h"

namespace nrxtest {
namespace quant {
namespace {

using u128 = unsigned __int128;

// A positive double as M 2^E with M odd (or M = 0).
struct Exact {
  uint64_t m;
  int e;
};

// frexp yields a fraction in [0.5, 1), so scaling by 2^53 gives an exact integer. For 6.0 that is
// 0.75 * 2^53 with exponent 3 - 53 = -50, and removing 51 factors of two leaves m = 3, e = 1.
Exact exactOf(double d) {
  int e = 0;
  const double frac = std::frexp(d, &e);
  uint64_t m = static_cast<uint64_t>(std::ldexp(frac, 53));
  e -= 53;
  if (m == 0) return {0, 0};
  while ((m & 1) == 0) {
    m >>= 1;
    ++e;
  }
  return {m, e};
}

// The midpoints between the float f and its neighbours; a sum of two
// adjacent floats and its half are exact in double.
void midpoints(float f, double* lo, double* hi) {
  *lo = (static_cast<double>(std::nextafter(f, 0.0f)) + f) / 2;
  *hi = (static_cast<double>(std::nextafter(f, INFINITY)) + f) / 2;
}

int bitLength(u128 v) {
  int n = 0;
  while (v != 0) {
    v >>= 1;
    ++n;
  }
  return n;
}

// The sign of a 2^shift - b, exactly.
int compareScaled(u128 a, int shift, u128 b) {
  // A negative shift moves to the other operand, and swapping the operands flips the sign.
  if (shift < 0) return -compareScaled(b, -shift, a);
  if (a == 0) return b == 0 ? 0 : -1;
  // This test must come before the shift below, which would otherwise lose high bits. It relies on
  // b being below 2^127.
  if (bitLength(a) + shift > 127) return 1;  // a 2^shift >= 2^127 > b
  const u128 left = a << shift;
  return left < b ? -1 : (left > b ? 1 : 0);
}

// The sign of m^3 - v, exactly (m a positive double).
int compareCube(double m, uint64_t v) {
  const Exact x = exactOf(m);
  const u128 c = static_cast<u128>(x.m) * x.m * x.m;  // midpoints of floats have x.m < 2^26
  return compareScaled(c, 3 * x.e, v);
}

// The sign of m^4 - 2^j, exactly.
int compareFourth(double m, int32_t j) {
  const Exact x = exactOf(m);
  const u128 f = static_cast<u128>(x.m) * x.m * x.m * x.m;  // below 2^104
  // m^4 - 2^j has the sign of f - 2^(j - 4e).
  const int64_t t = int64_t{j} - 4 * int64_t{x.e};
  // For m = 1.5 and j = 2, x is {3, -1}, so f = 81 and t = 6. Since 81 > 64 the result is 1,
  // matching 5.0625 > 4.
  if (t < 0) return compareScaled(f, static_cast<int>(-t), 1);
  if (t >= 120) return -1;
  return compareScaled(f, 0, static_cast<u128>(1) << t);
}

long double roundHalfUp(long double v) { return std::floor(v + 0.5L); }

}  // namespace

std::vector<int16_t> everyInt16() {
  std::vector<int16_t> v(65536);
  for (int i = 0; i < 65536; ++i) v[static_cast<size_t>(i)] = static_cast<int16_t>(i - 32768);
  return v;
}

bool isNearestPow43(uint32_t k, uint32_t bits) {
  const float f = floatFromBits(bits);
  if (k == 0) return bits == 0;
  // The negated comparison also rejects NaN.
  if (!(f > 0) || std::isinf(f)) return false;
  // The product fits 64 bits only for k below 65536.
  const uint64_t k4 = uint64_t{k} * k * k * k;
  double lo;
  double hi;
  midpoints(f, &lo, &hi);
  return compareCube(lo, k4) < 0 && compareCube(hi, k4) > 0;
}

bool isNearestQuarterPower(int32_t j, uint32_t bits) {
  const float f = floatFromBits(bits);
  if (!(f > 0) || std::isinf(f)) return false;
  double lo;
  double hi;
  midpoints(f, &lo, &hi);
  return compareFourth(lo, j) < 0 && compareFourth(hi, j) > 0;
}

int normalisationRule(int x) { return 14 - static_cast<int>(std::floor(std::log2(static_cast<double>(x)))); }

uint32_t mantissaRule(int i) {
  // From i = 128 on both halves fit 16 bits: low is at most 4194304 / 128 = 32768, and high stays
  // below 65536.
  const long double high = roundHalfUp(65536.0L * std::pow(i / 256.0L, 0.75L));
  const long double low = roundHalfUp(4194304.0L / i);
  return static_cast<uint32_t>(high) << 16 | static_cast<uint32_t>(low);
}

int refinementRule(int k) {
  const long double v = std::ceil(16384.0L * std::pow(1.0L + (k + 0.5L) / 32768.0L, 0.75L));
  // At these k the power falls just short of a whole number. For k = 213 it is about 16463.997, so
  // the ceiling is 16464 and the entry 16465.
  const bool plusOne = k == 213 || k == 221 || k == 229 || k == 237 || k == 245 || k == 253;
  return static_cast<int>(v) + (plusOne ? 1 : 0);
}

uint32_t quarterPowerRule(int b) {
  const long double v = roundHalfUp(65536.0L * std::pow(2.0L, -b / 4.0L));
  // b = 0 gives 65536, one more than 16 bits hold, hence the cap.
  return v > 65535 ? 65535u : static_cast<uint32_t>(v);
}

namespace {

// The rule tables once, so the model costs no powers per element.
struct RuleTables {
  uint32_t mantissa[256];
  int refinement[256];
  uint32_t quarter[4];
  RuleTables() {
    for (int i = 128; i < 256; ++i) mantissa[i] = mantissaRule(i);
    for (int k = 0; k < 256; ++k) refinement[k] = refinementRule(k);
    for (int b = 0; b < 4; ++b) quarter[b] = quarterPowerRule(b);
  }
};

const RuleTables& ruleTables() {
  static const RuleTables t;
  return t;
}

}  // namespace

int16_t pow34FixedModel(int16_t x, int inScaleFactor, int scaleFactor) {
  if (x == 0) return 0;
  const RuleTables& t = ruleTables();
  // Widening before abs keeps -32768 valid, as its magnitude does not fit int16_t.
  const int64_t a = std::abs(int64_t{x});
  // n = a 2^(d + 1) in [2^15, 2^16).
  int64_t n = a;
  int shift = 0;
  while (n < 32768) {
    n <<= 1;
    ++shift;
  }
  if (n > 65535) {
    n >>= 1;
    --shift;
  }
  const int d = shift - 1;
  // n is at least 32768, so i starts at 128, the first mantissa entry that RuleTables fills.
  const int64_t i = n / 256;
  const uint32_t e = t.mantissa[i];
  const int64_t f = (n % 256) / 2;
  const int64_t k = ((e & 0xFFFF) * f + 8192) / 16384;
  const int64_t m = ((e >> 16) * int64_t{t.refinement[k]} + 16384) / 32768;
  const int64_t q = int64_t{inScaleFactor} - d + 7;
  // Floor division and a non-negative remainder for negative q.
  int64_t q4 = q / 4;
  // C++ division truncates toward zero: q = -7 gives -1 and -3, corrected to q4 = -2 and b = 1.
  int64_t b = q % 4;
  if (b < 0) {
    b += 4;
    --q4;
  }
  const int64_t m2 = m * t.quarter[b];
  // For x = 1 with both scale factors 0, m = 19485, b = 1 and s = 30, so 19485 * 55109 / 2^30
  // rounds to 1.
  const int64_t s = int64_t{scaleFactor} - 3 * q4 - b + 25;
  if (s < 15) return 32767;
  if (s >= 32) return 0;
  return oracleScale<int16_t>(m2, static_cast<int32_t>(s));
}

float pow34EstimateModel(float x) {
  const float a = std::fabs(x);
  // Written as a negated comparison so that NaN also returns 0.
  if (!(a > floatFromBits(0x02081CEA))) return 0.0f;
  const __m128 va = _mm_set1_ps(a);
  const __m128 r = _mm_rsqrt_ps(va);
  const __m128 s = _mm_rsqrt_ps(r);
  // a * r approximates a^(1/2) and s approximates a^(1/4). The grouping matters, since another
  // order of multiplication can round differently.
  return _mm_cvtss_f32(_mm_mul_ps(_mm_mul_ps(va, r), s));
}

int16_t pow34EstimateToIntModel(float x) {
  const float a = std::fabs(x);
  uint32_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  // Bit patterns of non-negative floats order like their values, so this catches zero and
  // subnormals below, and infinity and NaN above.
  if (bits < 0x00800000u || bits >= 0x7F800000u) return 0;
  if (bits > 0x49742400u) return 31623;
  const __m128 va = _mm_set1_ps(a);
  const __m128 r = _mm_rsqrt_ps(va);
  const __m128 s = _mm_rsqrt_ps(r);
  // The conversion rounds by the current MXCSR mode.
  return static_cast<int16_t>(_mm_cvtss_si32(_mm_mul_ps(_mm_mul_ps(va, r), s)));
}

}  // namespace quant
}  // namespace nrxtest
