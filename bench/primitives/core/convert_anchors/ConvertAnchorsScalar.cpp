/*
 * Converts half precision to and from float and int16_t by moving bit fields and rebiasing the
 * exponent by 112, the difference between the two formats' biases. Conversions between half and
 * float do the rebiasing with a multiplication by a power of two, which also handles subnormal
 * values; the int16_t ones use integer arithmetic. Where rounding depends on the MXCSR register, a
 * scoped object sets it for the whole loop.
 */
#include <immintrin.h>

#include <cstring>

#include "bench/primitives/core/convert_anchors/ConvertAnchors.h"

namespace anchors {

namespace {

float floatOf(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

uint32_t bitsOf(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

class ScopedCsr {
 public:
  // The mask clears the two rounding-control bits and flush-to-zero, so subnormal products
  // survive. A value of 0 then means nearest even, and 0x6000 means toward zero. The destructor
  // puts the caller's whole register back.
  explicit ScopedCsr(unsigned value) : mSaved(_mm_getcsr()) { _mm_setcsr((mSaved & ~0xE000u) | value); }
  ~ScopedCsr() { _mm_setcsr(mSaved); }

 private:
  unsigned mSaved;
};

}  // namespace

void scalarHalfToFloat(const uint16_t* src, float* dst, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t h = src[i];
    // Shifted by 13, the half's fields line up with a float's but read 2^112 too small, which the
    // multiplier 0x77800000 corrects. For 1.0, 0x3C00 becomes 0x07800000 and then 0x3F800000.
    uint32_t p = ((h & 0x8000) << 16) | ((h & 0x7FFF) << 13);
    // Infinity and NaN need the float's full exponent, which the multiplication leaves as it is.
    if ((h & 0x7C00) == 0x7C00) p |= 0x7F800000;
    dst[i] = _mm_cvtss_f32(_mm_mul_ss(_mm_set_ss(floatOf(p)), _mm_set_ss(floatOf(0x77800000))));
  }
}

void scalarFloatToHalf(const float* src, uint16_t* dst, int n, bool truncate) {
  ScopedCsr mode(truncate ? 0x6000 : 0);
  const __m128 down = _mm_set_ss(floatOf(0x07800000));
  for (int i = 0; i < n; ++i) {
    const uint32_t b = bitsOf(src[i]);
    const uint32_t sign = (b >> 16) & 0x8000;
    uint32_t a = b & 0x7FFFFFFF;
    uint32_t r;
    if (truncate) {
      // Infinity is replaced by 65536, which scales to 0x7C00, the half infinity. Larger finite
      // values stop just below 65536 and truncate to 0x7BFF, which is 65504.
      if (a == 0x7F800000) {
        a = 0x47800000;
      } else if (a < 0x7F800000 && a > 0x477FFFFF) {
        a = 0x477FFFFF;
      }
      const uint32_t p = bitsOf(_mm_cvtss_f32(_mm_mul_ss(_mm_set_ss(floatOf(a)), down)));
      r = (p >> 13) & 0x7FFF;
    } else {
      if (a <= 0x7F800000 && a > 0x47800000) a = 0x47800000;
      const uint32_t p = bitsOf(_mm_cvtss_f32(_mm_mul_ss(_mm_set_ss(floatOf(a)), down)));
      // Adding 0xFFF plus the lowest kept bit rounds ties to even: a remainder of exactly 0x1000
      // carries only when that bit is 1. 65520 thus carries up to 0x7C00.
      r = (p + 0xFFF + ((p >> 13) & 1)) >> 13;
      // A NaN keeps its full float exponent and would spill past 15 bits, so it becomes 0x7FFF.
      if (r > 0x7FFF) r = 0x7FFF;
    }
    dst[i] = static_cast<uint16_t>(r | sign);
  }
}

void scalarInt16ToHalf(const int16_t* src, uint16_t* dst, int n, bool truncate) {
  for (int i = 0; i < n; ++i) {
    uint32_t p = bitsOf(static_cast<float>(src[i]));
    const uint32_t sign = (p >> 16) & 0x8000;
    if (!truncate) p += 0xFFF + ((p >> 13) & 1);
    const uint32_t upper = (p >> 16) & 0x7FFF;
    // 0x3800 is 112 at the exponent's position in the upper 16 bits. For 1, 0x3F80 becomes 0x0780
    // and the result 0x3C00; zero has nothing to subtract from and stays zero.
    p = ((upper > 0x3800 ? upper - 0x3800 : 0) << 16) | (p & 0xFFFF);
    dst[i] = static_cast<uint16_t>(((p >> 13) & 0x7FFF) | sign);
  }
}

void scalarHalfToInt16(const uint16_t* src, int16_t* dst, int n, int scaleFactor, bool truncate) {
  ScopedCsr mode(0);
  // Lowering the exponent bias by scaleFactor divides by 2^scaleFactor without a multiplication.
  // Infinity reads as 65536 here, so at a factor of 1 it is still 32768 and clamps to 32767; a
  // larger factor would bring it into range.
  const uint32_t bias = static_cast<uint32_t>(112 - scaleFactor) << 23;  // scale factors up to 1
  for (int i = 0; i < n; ++i) {
    uint32_t h = src[i];
    // NaN is turned into zero. With the bias added, zero reads as 2^-15, which both rounding modes
    // take to 0.
    if ((h & 0x7FFF) > 0x7C00) h = 0;
    const float f = floatOf((((h & 0x7FFF) << 13) + bias) | ((h & 0x8000) << 16));
    const int32_t v = truncate ? _mm_cvttss_si32(_mm_set_ss(f)) : _mm_cvtss_si32(_mm_set_ss(f));
    dst[i] = static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
  }
}

}  // namespace anchors
