// Conversions to and from half precision, built from integer operations on
// the bit patterns and a single-precision multiplication that moves the
// exponent between the two formats.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/core/ArgChecks.h"
#include "primitives/core/ConvertLoop.h"
#include "primitives/core/FpControl.h"
#include "primitives/core/FpHelpers.h"
#include "primitives/core/HalfKernels.h"
#include "primitives/core/ScaleRule.h"

namespace {

namespace fp = nrx::fpenv;

constexpr size_t kStep = 8;
constexpr uint32_t kHalfControlBits = fp::kRoundMask | fp::kFlushToZero;

// 2^112 and 2^-112: the distance between the single and half exponent biases.
inline __m128 twoPow112() { return _mm_castsi128_ps(_mm_set1_epi32(0x77800000)); }
inline __m128 twoPowMinus112() { return _mm_castsi128_ps(_mm_set1_epi32(0x07800000)); }

inline __m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// ---- Half to signed 16-bit -----------------------------------------------

// How the single-precision pattern of h * 2^-scaleFactor is formed.
enum class HalfScale {
  kBiasOnly,      // scale factors up to 1: one bias, infinity lands at 2^(16 - sf)
  kBiasThenSub,   // 2 to 16: infinity stays at 65536.0, the rest is scaled
  kInfinityOnly,  // above 16: finite halves are below one half
};

template <HalfScale K>
inline __m128 halfScaled(__m128i h, __m128i bias, __m128i sub) {
  const __m128i nan = _mm_cmpgt_epi32(_mm_and_si128(h, _mm_set1_epi32(0x7FFF)), _mm_set1_epi32(0x7C00));
  // A NaN becomes +0 before anything else.
  const __m128i hh = _mm_andnot_si128(nan, h);
  const __m128i mag = _mm_and_si128(hh, _mm_set1_epi32(0x7FFF));
  const __m128i sign = _mm_slli_epi32(_mm_and_si128(hh, _mm_set1_epi32(0x8000)), 16);
  __m128i p;
  if (K == HalfScale::kInfinityOnly) {
    p = _mm_and_si128(_mm_cmpeq_epi32(mag, _mm_set1_epi32(0x7C00)), _mm_set1_epi32(0x47800000));
  } else {
    p = _mm_add_epi32(_mm_slli_epi32(mag, 13), bias);
    if (K == HalfScale::kBiasThenSub) {
      const __m128i below = _mm_cmplt_epi32(p, _mm_set1_epi32(0x47800000));
      p = _mm_sub_epi32(p, _mm_and_si128(below, sub));
    }
  }
  return _mm_castsi128_ps(_mm_or_si128(p, sign));
}

template <HalfScale K, bool kNearest>
void halfToInt16(const uint16_t* pSrc, int16_t* pDst, size_t n, int32_t scaleFactor) {
  // Unsigned, so that a scale factor outside the kernel's range gives wrong
  // values rather than an overflow.
  const uint32_t biasExponent =
      K == HalfScale::kBiasOnly ? static_cast<uint32_t>(112 - static_cast<int64_t>(scaleFactor)) : 112u;
  const uint32_t subExponent = K == HalfScale::kBiasThenSub ? static_cast<uint32_t>(scaleFactor) : 0u;
  const __m128i bias = _mm_set1_epi32(static_cast<int32_t>(biasExponent << 23));
  const __m128i sub = _mm_set1_epi32(static_cast<int32_t>(subExponent << 23));
  nrx::convert::blockLoop<kStep>(pSrc, pDst, n, false, [bias, sub](const uint16_t* s, int16_t* d) {
    const __m128i h = load(s);
    const __m128 f0 = halfScaled<K>(_mm_cvtepu16_epi32(h), bias, sub);
    const __m128 f1 = halfScaled<K>(_mm_cvtepu16_epi32(_mm_srli_si128(h, 8)), bias, sub);
    const __m128i r0 = kNearest ? _mm_cvtps_epi32(f0) : _mm_cvttps_epi32(f0);
    const __m128i r1 = kNearest ? _mm_cvtps_epi32(f1) : _mm_cvttps_epi32(f1);
    store(d, _mm_packs_epi32(r0, r1));
  });
}

template <bool kNearest>
void halfToInt16Vector(const uint16_t* pSrc, int16_t* pDst, size_t n, int32_t scaleFactor) {
  if (scaleFactor <= 1) {
    halfToInt16<HalfScale::kBiasOnly, kNearest>(pSrc, pDst, n, scaleFactor);
  } else if (scaleFactor <= 16) {
    halfToInt16<HalfScale::kBiasThenSub, kNearest>(pSrc, pDst, n, scaleFactor);
  } else {
    halfToInt16<HalfScale::kInfinityOnly, kNearest>(pSrc, pDst, n, scaleFactor);
  }
}

// The exact integer path for scale factors below -13, where the scaled
// single-precision pattern would leave the format: the integer magnitude M
// times 2^k, k = e - 25 - scaleFactor, by the shared scale rule (round half
// to even) in mode 1 and by a plain shift otherwise.
int16_t halfToInt16Exact(uint16_t h, bool nearest, int32_t scaleFactor) {
  const uint32_t e = (h >> 10) & 0x1F;
  const uint32_t m = h & 0x3FF;
  const bool neg = (h & 0x8000) != 0;
  if (e == 0x1F) return m != 0 ? 0 : (neg ? INT16_MIN : INT16_MAX);
  if (e == 0 && m == 0) return 0;
  const int64_t mant = e == 0 ? m : 1024 + m;
  const int64_t k64 = (e == 0 ? -24 : static_cast<int64_t>(e) - 25) - static_cast<int64_t>(scaleFactor);
  const int32_t k = static_cast<int32_t>(k64 > 64 ? 64 : (k64 < -64 ? -64 : k64));
  int64_t mag;
  if (k >= 0 || nearest) {
    mag = nrx::roundShift(mant, -k);
  } else {
    mag = -k >= 63 ? 0 : mant >> -k;
  }
  return nrx::saturate<int16_t>(neg ? -mag : mag);
}

// ---- Signed 16-bit to half ---------------------------------------------

// Magnitudes only (the sign goes back on the packed halves), so the single
// pattern is positive and its shifted bits need no mask.
template <bool kNearest>
inline __m128i magnitudeToHalf(__m128i mag) {
  __m128i p = _mm_castps_si128(_mm_cvtepi32_ps(mag));  // exact for 16-bit values
  if (kNearest) {
    // Rounds the 13 bits about to be dropped to nearest, ties to even.
    const __m128i odd = _mm_and_si128(_mm_srli_epi32(p, 13), _mm_set1_epi32(1));
    p = _mm_add_epi32(_mm_add_epi32(p, _mm_set1_epi32(0xFFF)), odd);
  }
  // The exponent rebias by 112 on the upper 16 bits, saturating so that zero
  // stays zero.
  p = _mm_subs_epu16(p, _mm_set1_epi32(0x38000000));
  return _mm_srli_epi32(p, 13);
}

template <bool kNearest>
void int16ToHalf(const int16_t* pSrc, uint16_t* pDst, size_t n) {
  nrx::convert::blockLoop<kStep>(pSrc, pDst, n, false, [](const int16_t* s, uint16_t* d) {
    const __m128i v = load(s);
    const __m128i a = _mm_abs_epi16(v);  // -32768 stays 0x8000, which is 32768 unsigned
    const __m128i h0 = magnitudeToHalf<kNearest>(_mm_cvtepu16_epi32(a));
    const __m128i h1 = magnitudeToHalf<kNearest>(_mm_cvtepu16_epi32(_mm_srli_si128(a, 8)));
    const __m128i sign = _mm_and_si128(v, _mm_set1_epi16(static_cast<int16_t>(0x8000)));
    store(d, _mm_or_si128(_mm_packus_epi32(h0, h1), sign));
  });
}

// ---- Half to single ------------------------------------------------------

// Eight halves to singles. The magnitude bits go to bits 13 to 27 of the
// single pattern; the upper 16 bits of each lane then receive, by one
// addition, the sign, and for exponent 31 the 0x7000 that widens it to 255.
// The product with 2^112 then gives the value: exact for every half,
// through a single denormal for the denormal halves, with NaNs quieted.
//
// kExact also keeps every operand normal, for when denormals are
// honoured and the processor would take a slow assist on each: a denormal
// half's pattern, one exponent step up (0x0080 more in the upper half), is
// 2^-126 (1 + f), scaled 2^-14 (1 + f), and adding -2^-14 with its sign
// leaves the exact 2^-14 f. The other lanes add a zero of their own sign,
// which changes no value in any rounding mode.
template <bool kExact>
inline void halvesToFloats(__m128i h, float* d) {
  const __m128i a = _mm_and_si128(h, _mm_set1_epi16(0x7FFF));
  const __m128i sign = _mm_and_si128(h, _mm_set1_epi16(static_cast<int16_t>(0x8000)));
  const __m128i top = _mm_cmpgt_epi16(a, _mm_set1_epi16(0x7BFF));
  __m128i upper = _mm_or_si128(sign, _mm_and_si128(top, _mm_set1_epi16(0x7000)));
  __m128i addend = _mm_setzero_si128();
  if (kExact) {
    const __m128i den =
        _mm_and_si128(_mm_cmpgt_epi16(_mm_set1_epi16(0x0400), a), _mm_cmpgt_epi16(a, _mm_setzero_si128()));
    upper = _mm_or_si128(upper, _mm_and_si128(den, _mm_set1_epi16(0x0080)));
    addend = _mm_xor_si128(sign, _mm_and_si128(den, _mm_set1_epi16(static_cast<int16_t>(0xB880))));
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i p0 = _mm_add_epi32(_mm_slli_epi32(_mm_unpacklo_epi16(a, zero), 13), _mm_unpacklo_epi16(zero, upper));
  const __m128i p1 = _mm_add_epi32(_mm_slli_epi32(_mm_unpackhi_epi16(a, zero), 13), _mm_unpackhi_epi16(zero, upper));
  __m128 f0 = _mm_mul_ps(_mm_castsi128_ps(p0), twoPow112());
  __m128 f1 = _mm_mul_ps(_mm_castsi128_ps(p1), twoPow112());
  if (kExact) {
    f0 = _mm_add_ps(f0, _mm_castsi128_ps(_mm_unpacklo_epi16(zero, addend)));
    f1 = _mm_add_ps(f1, _mm_castsi128_ps(_mm_unpackhi_epi16(zero, addend)));
  }
  _mm_storeu_ps(d, f0);
  _mm_storeu_ps(d + 4, f1);
}

// Whether any of 64 halves is a denormal (magnitude 1 to 0x3FF): the
// magnitude minus one, as an unsigned 16-bit value, is below 0x3FF exactly
// for them, and the unsigned minimum over the block keeps one comparison.
constexpr size_t kHalfToFloatChunk = 64;

inline bool anyDenormal(const uint16_t* s) {
  __m128i m = _mm_set1_epi16(-1);
  for (size_t k = 0; k < kHalfToFloatChunk; k += 8) {
    const __m128i a = _mm_and_si128(load(s + k), _mm_set1_epi16(0x7FFF));
    m = _mm_min_epu16(m, _mm_sub_epi16(a, _mm_set1_epi16(1)));
  }
  const __m128i low = _mm_cmpeq_epi16(_mm_min_epu16(m, _mm_set1_epi16(0x3FE)), m);
  return _mm_testz_si128(low, low) == 0;
}

// With DAZ off, chunks holding a denormal half take the exact variant, with
// the same results; chunk by chunk, so that the choice follows the data
// without a branch per element. With DAZ on the multiplication reads
// denormals as zero, so a denormal half becomes a zero of its sign.
// Heads and tails go eight at a time, by the exact variant where
// denormals are honoured.
template <bool kDenormalsHonoured>
void halfToFloatLoop(const uint16_t* pSrc, float* pDst, size_t n) {
  nrx::convert::blockLoop<kHalfToFloatChunk, kStep>(
      pSrc, pDst, n, false,
      [](const uint16_t* s, float* d) {
        if (kDenormalsHonoured && anyDenormal(s)) {
          for (size_t k = 0; k < kHalfToFloatChunk; k += 8) halvesToFloats<true>(load(s + k), d + k);
        } else {
          for (size_t k = 0; k < kHalfToFloatChunk; k += 8) halvesToFloats<false>(load(s + k), d + k);
        }
      },
      [](const uint16_t* s, float* d) { halvesToFloats<kDenormalsHonoured>(load(s), d); });
}

// ---- Single to half ------------------------------------------------------

// Round to nearest: |x| limited to 65536.0 (a NaN stays a NaN), scaled by
// 2^-112 so that halves below 2^-14 become single denormals rounded at
// 2^-149, then the 13 dropped bits rounded once more, ties to even. Signed
// saturation turns NaNs and everything from 65536.0 up into 0x7FFF or 0x7C00.
inline __m128i floatToHalfNearest(__m128 x) {
  const __m128 ax = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
  const __m128 a = _mm_min_ps(_mm_set1_ps(65536.0f), ax);  // returns ax for a NaN
  const __m128i p = _mm_castps_si128(_mm_mul_ps(a, twoPowMinus112()));
  const __m128i odd = _mm_and_si128(_mm_srli_epi32(p, 13), _mm_set1_epi32(1));
  return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(p, _mm_set1_epi32(0xFFF)), odd), 13);
}

// Toward zero: finite magnitudes limited to 0x477FFFFF (just below 65536.0),
// infinity to 65536.0, NaNs kept; the scaled pattern then truncates.
inline __m128i floatToHalfTruncate(__m128 x) {
  const __m128i ax = _mm_and_si128(_mm_castps_si128(x), _mm_set1_epi32(0x7FFFFFFF));
  const __m128i inf = _mm_set1_epi32(0x7F800000);
  __m128i a = _mm_min_epi32(ax, _mm_set1_epi32(0x477FFFFF));
  a = _mm_blendv_epi8(a, ax, _mm_cmpgt_epi32(ax, inf));
  a = _mm_blendv_epi8(a, _mm_set1_epi32(0x47800000), _mm_cmpeq_epi32(ax, inf));
  const __m128i p = _mm_castps_si128(_mm_mul_ps(_mm_castsi128_ps(a), twoPowMinus112()));
  return _mm_and_si128(_mm_srli_epi32(p, 13), _mm_set1_epi32(0x7FFF));
}

template <bool kNearest>
void floatToHalf(const float* pSrc, uint16_t* pDst, size_t n) {
  nrx::convert::blockLoop<kStep>(pSrc, pDst, n, kNearest, [](const float* s, uint16_t* d) {
    const __m128 x0 = _mm_loadu_ps(s);
    const __m128 x1 = _mm_loadu_ps(s + 4);
    const __m128i q0 = kNearest ? floatToHalfNearest(x0) : floatToHalfTruncate(x0);
    const __m128i q1 = kNearest ? floatToHalfNearest(x1) : floatToHalfTruncate(x1);
    // The sign bits of both halves of the pattern survive signed packing.
    const __m128i sign = _mm_and_si128(
        _mm_packs_epi32(_mm_srai_epi32(_mm_castps_si128(x0), 16), _mm_srai_epi32(_mm_castps_si128(x1), 16)),
        _mm_set1_epi16(static_cast<int16_t>(0x8000)));
    store(d, _mm_or_si128(_mm_packs_epi32(q0, q1), sign));
  });
}

}  // namespace

extern "C" {

void ownnrxsCnvrt_16f16s_Asm(const uint16_t* pSrc, int16_t* pDst, int len, int mode, int scaleFactor) {
  const size_t n = static_cast<size_t>(len);
  if (mode == 1) {
    halfToInt16Vector<true>(pSrc, pDst, n, scaleFactor);
  } else {
    halfToInt16Vector<false>(pSrc, pDst, n, scaleFactor);
  }
}

void ownnrxsCnvrt_16f16s_Sfs(const uint16_t* pSrc, int16_t* pDst, int len, int roundingMode, int scaleFactor) {
  const bool nearest = roundingMode == nrxRoundNearestEven;
  if (scaleFactor < -13) {
    for (int i = 0; i < len; ++i) {
      nrx::storeElement(pDst + i, halfToInt16Exact(nrx::loadElement(pSrc + i), nearest, scaleFactor));
    }
    return;
  }
  if (!nearest) {
    ownnrxsCnvrt_16f16s_Asm(pSrc, pDst, len, 0, scaleFactor);
    return;
  }
  const uint32_t prev = nrx_set_rc_ssx(fp::kRoundNearest);
  ownnrxsCnvrt_16f16s_Asm(pSrc, pDst, len, 1, scaleFactor);
  if ((prev & fp::kRoundMask) != fp::kRoundNearest) nrx_set_cw_ssx(prev);
}

void ownnrxsCnvrt_16s16f(const int16_t* pSrc, uint16_t* pDst, int len, int mode) {
  if (mode == 1) {
    int16ToHalf<true>(pSrc, pDst, static_cast<size_t>(len));
  } else {
    int16ToHalf<false>(pSrc, pDst, static_cast<size_t>(len));
  }
}

void ownnrxsCnvrt_16f32f(const uint16_t* pSrc, float* pDst, int len) {
  if ((fp::readMxcsr() & fp::kDenormalsAreZero) != 0) {
    halfToFloatLoop<false>(pSrc, pDst, static_cast<size_t>(len));
  } else {
    halfToFloatLoop<true>(pSrc, pDst, static_cast<size_t>(len));
  }
}

void ownnrxsCnvrt_32f16f_Asm(const float* pSrc, uint16_t* pDst, int len, int mode) {
  if (mode == 1) {
    floatToHalf<true>(pSrc, pDst, static_cast<size_t>(len));
  } else {
    floatToHalf<false>(pSrc, pDst, static_cast<size_t>(len));
  }
}

void ownnrxsCnvrt_32f16f(const float* pSrc, uint16_t* pDst, int len, int roundingMode) {
  const int mode = roundingMode == nrxRoundNearestEven ? 1 : 0;
  const uint32_t value = mode == 1 ? fp::kRoundNearest : fp::kRoundTowardZero;
  const uint32_t prev = ps_set_ssx(value, kHalfControlBits);
  ownnrxsCnvrt_32f16f_Asm(pSrc, pDst, len, mode);
  if ((prev & kHalfControlBits) != value) nrx_set_cw_ssx(prev);
}

nrxStatus nrxsConvert_16f16s_Sfs(const uint16_t* pSrc, int16_t* pDst, int len, nrxRoundingMode roundingMode,
                                 int scaleFactor) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  if (roundingMode == nrxRoundHalfAway) return nrxStatusBadRoundMode;
  ownnrxsCnvrt_16f16s_Sfs(pSrc, pDst, len, roundingMode, scaleFactor);
  return nrxStatusOk;
}

nrxStatus nrxsConvert_16s16f(const int16_t* pSrc, uint16_t* pDst, int len, nrxRoundingMode roundingMode) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  if (roundingMode == nrxRoundHalfAway) return nrxStatusBadRoundMode;
  ownnrxsCnvrt_16s16f(pSrc, pDst, len, roundingMode == nrxRoundNearestEven ? 1 : 0);
  return nrxStatusOk;
}

nrxStatus nrxsConvert_16f32f(const uint16_t* pSrc, float* pDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  ownnrxsCnvrt_16f32f(pSrc, pDst, len);
  return nrxStatusOk;
}

nrxStatus nrxsConvert_32f16f(const float* pSrc, uint16_t* pDst, int len, nrxRoundingMode roundingMode) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  if (roundingMode == nrxRoundHalfAway) return nrxStatusBadRoundMode;
  ownnrxsCnvrt_32f16f(pSrc, pDst, len, roundingMode);
  return nrxStatusOk;
}

}  // extern "C"
