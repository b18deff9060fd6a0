#include "tests/support/primitives/HalfOracle.h"

#include <cpuid.h>
#include <immintrin.h>

#include <cmath>
#include <cstring>

#include "tests/support/primitives/FpEnv.h"

namespace nrxtest {

namespace {

// The F16C instructions live in functions compiled for them, reached only
// after hasF16c() said yes.
__attribute__((target("f16c"))) uint32_t f16cHalfToFloatImpl(uint16_t h) {
  const float f = _cvtsh_ss(h);
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

__attribute__((target("f16c"))) void f16cFloatToHalfImpl(const uint32_t* bits, uint16_t* halves, size_t n,
                                                         bool truncate) {
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128 x = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bits + i)));
    const __m128i h = truncate ? _mm_cvtps_ph(x, 3) : _mm_cvtps_ph(x, 0);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(halves + i), h);
  }
  for (; i < n; ++i) {
    float f;
    std::memcpy(&f, bits + i, sizeof f);
    halves[i] = truncate ? _cvtss_sh(f, 3) : _cvtss_sh(f, 0);
  }
}

// F16C honours MXCSR's DAZ for its single-precision inputs; the references
// always run under the default word.
class DefaultMxcsr {
 public:
  DefaultMxcsr() : mSaved(readMxcsr()) { writeMxcsr(0x1F80); }
  ~DefaultMxcsr() { writeMxcsr(mSaved); }

 private:
  uint32_t mSaved;
};

}  // namespace

// F16C, with the AVX state the VEX-encoded instructions need enabled by the
// operating system.
bool hasF16c() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  const unsigned kF16c = 1u << 29, kOsXsave = 1u << 27, kAvx = 1u << 28;
  if ((c & (kF16c | kOsXsave | kAvx)) != (kF16c | kOsXsave | kAvx)) return false;
  unsigned lo = 0, hi = 0;
  asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (lo & 6) == 6;
}

uint32_t f16cHalfToFloat(uint16_t h) {
  DefaultMxcsr mode;
  return f16cHalfToFloatImpl(h);
}

void f16cFloatToHalf(const uint32_t* floatBits, uint16_t* halves, size_t n, bool truncate) {
  DefaultMxcsr mode;
  f16cFloatToHalfImpl(floatBits, halves, n, truncate);
}

uint16_t f16cFloatToHalf(uint32_t floatBits, bool truncate) {
  uint16_t h;
  f16cFloatToHalf(&floatBits, &h, 1, truncate);
  return h;
}

double halfValue(uint16_t h) {
  const int e = (h >> 10) & 0x1F;
  const int m = h & 0x3FF;
  const double sign = (h & 0x8000) != 0 ? -1.0 : 1.0;
  if (e == 0x1F) return m == 0 ? sign * INFINITY : std::copysign(NAN, sign);
  if (e == 0) return sign * std::ldexp(m, -24);
  return sign * std::ldexp(1024 + m, e - 25);
}

uint16_t modelFloatToHalfNearest(uint32_t floatBits) {
  const uint16_t sign = static_cast<uint16_t>((floatBits >> 16) & 0x8000);
  uint32_t a = floatBits & 0x7FFFFFFF;
  if (a > 0x7F800000) return sign | 0x7FFF;
  if (a > 0x47800000) a = 0x47800000;  // 65536.0, infinity included
  const uint32_t e = a >> 23;
  uint32_t p;  // the product's pattern
  if (e > 112) {
    p = a - (112u << 23);
  } else {
    // A denormal product: the significand times 2^(e' - 150 - 112), in
    // units of 2^-149, rounded to nearest even.
    const uint64_t sig = e == 0 ? (a & 0x7FFFFF) : ((a & 0x7FFFFF) | 0x800000);
    const uint32_t shift = 113 - (e == 0 ? 1 : e);
    if (shift >= 26) {
      p = 0;
    } else {
      uint64_t q = sig >> shift;
      const uint64_t rem = sig & ((1ull << shift) - 1);
      const uint64_t half = 1ull << (shift - 1);
      if (rem > half || (rem == half && (q & 1) != 0)) ++q;
      p = static_cast<uint32_t>(q);
    }
  }
  const uint32_t r = (p + 0xFFF + ((p >> 13) & 1)) >> 13;
  return sign | static_cast<uint16_t>(r > 0x7FFF ? 0x7FFF : r);
}

}  // namespace nrxtest
