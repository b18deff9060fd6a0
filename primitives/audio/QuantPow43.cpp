// The reconstruction side of the quantiser: the power 4/3 of quantised
// values and the scale-factor gains, both table lookups, and the scaling of
// spectral bands by per-band gains.
#include <nrx.h>
#include <smmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "primitives/audio/QuantFloatTables.h"
#include "primitives/audio/QuantKernels.h"
#include "primitives/core/ArgChecks.h"
#include "primitives/core/ScaleRule.h"

namespace nrx::quant {
namespace {

// The largest magnitude an AAC stream can carry; the escape coders write
// and count larger ones as this, so the power table stops here.
constexpr uint16_t kLargestQuantised = 8191;
constexpr uint32_t kSignBit = 0x80000000u;

// Table entries of eight 16-bit indices, as two vectors of bit patterns.
inline void gather8(const uint32_t* table, __m128i idx, __m128i* lo, __m128i* hi) {
  *lo = _mm_setr_epi32(static_cast<int>(table[_mm_extract_epi16(idx, 0)]),
                       static_cast<int>(table[_mm_extract_epi16(idx, 1)]),
                       static_cast<int>(table[_mm_extract_epi16(idx, 2)]),
                       static_cast<int>(table[_mm_extract_epi16(idx, 3)]));
  *hi = _mm_setr_epi32(static_cast<int>(table[_mm_extract_epi16(idx, 4)]),
                       static_cast<int>(table[_mm_extract_epi16(idx, 5)]),
                       static_cast<int>(table[_mm_extract_epi16(idx, 6)]),
                       static_cast<int>(table[_mm_extract_epi16(idx, 7)]));
}

inline void storeBits(float* dst, __m128i lo, __m128i hi) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), lo);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4), hi);
}

// The results are table patterns and sign bits: stored as integers, never
// through float arithmetic.
inline void storeBits(float* dst, uint32_t bits) { std::memcpy(dst, &bits, sizeof bits); }

inline uint32_t pow43Bits(int16_t x) {
  const int32_t a = x < 0 ? -int32_t{x} : x;
  const uint32_t mag = a > kLargestQuantised ? kLargestQuantised : static_cast<uint32_t>(a);
  return kPow43Bits[mag] | (x < 0 ? kSignBit : 0u);
}

inline uint32_t gainBits(int16_t x, int16_t base) {
  return kGainBits[static_cast<uint16_t>(x - base) & 1023u];
}

// Multiplies n floats at p by g: sixteen, eight and four per step with
// unaligned accesses (bands start anywhere), then single ones. Every
// element is one single-precision product whichever step takes it.
void scaleBand(float* p, size_t n, float g) {
  const __m128 vg = _mm_set1_ps(g);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128 a = _mm_mul_ps(_mm_loadu_ps(p + i), vg);
    const __m128 b = _mm_mul_ps(_mm_loadu_ps(p + i + 4), vg);
    const __m128 c = _mm_mul_ps(_mm_loadu_ps(p + i + 8), vg);
    const __m128 d = _mm_mul_ps(_mm_loadu_ps(p + i + 12), vg);
    _mm_storeu_ps(p + i, a);
    _mm_storeu_ps(p + i + 4, b);
    _mm_storeu_ps(p + i + 8, c);
    _mm_storeu_ps(p + i + 12, d);
  }
  if (i + 8 <= n) {
    const __m128 a = _mm_mul_ps(_mm_loadu_ps(p + i), vg);
    const __m128 b = _mm_mul_ps(_mm_loadu_ps(p + i + 4), vg);
    _mm_storeu_ps(p + i, a);
    _mm_storeu_ps(p + i + 4, b);
    i += 8;
  }
  if (i + 4 <= n) {
    _mm_storeu_ps(p + i, _mm_mul_ps(_mm_loadu_ps(p + i), vg));
    i += 4;
  }
  for (; i < n; ++i) p[i] *= g;
}

}  // namespace
}  // namespace nrx::quant

extern "C" {

void ownPow43_16s32f(const int16_t* pSrc, float* pDst, int len) {
  using namespace nrx::quant;
  const size_t n = static_cast<size_t>(len);
  size_t i = 0;
  const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(kLargestQuantised));
  const __m128i sign = _mm_set1_epi32(static_cast<int>(kSignBit));
  for (; i + 8 <= n; i += 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc + i));
    if (_mm_testz_si128(x, x)) {
      // Quantised spectra are mostly zeros: no table reads for them.
      storeBits(pDst + i, _mm_setzero_si128(), _mm_setzero_si128());
      continue;
    }
    // |-32768| is 0x8000 in 16 bits, which the unsigned minimum reads as
    // 32768 and so clamps like every other magnitude above 8191.
    const __m128i mag = _mm_min_epu16(_mm_abs_epi16(x), limit);
    __m128i lo;
    __m128i hi;
    gather8(kPow43Bits, mag, &lo, &hi);
    const __m128i neg = _mm_srai_epi16(x, 15);
    lo = _mm_or_si128(lo, _mm_and_si128(_mm_unpacklo_epi16(neg, neg), sign));
    hi = _mm_or_si128(hi, _mm_and_si128(_mm_unpackhi_epi16(neg, neg), sign));
    storeBits(pDst + i, lo, hi);
  }
  for (; i < n; ++i) storeBits(pDst + i, pow43Bits(pSrc[i]));
}

void ownCalcSF_16s32f(const int16_t* pSrc, int16_t base, float* pDst, int len) {
  using namespace nrx::quant;
  const size_t n = static_cast<size_t>(len);
  size_t i = 0;
  const __m128i vbase = _mm_set1_epi16(base);
  const __m128i mask = _mm_set1_epi16(1023);
  for (; i + 8 <= n; i += 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc + i));
    // The difference wraps in 16 bits; 65536 is a multiple of 1024, so the
    // wrap does not change the index.
    const __m128i idx = _mm_and_si128(_mm_sub_epi16(x, vbase), mask);
    __m128i lo;
    __m128i hi;
    gather8(kGainBits, idx, &lo, &hi);
    storeBits(pDst + i, lo, hi);
  }
  for (; i < n; ++i) storeBits(pDst + i, gainBits(pSrc[i], base));
}

nrxStatus nrxsPow43_16s32f(const int16_t* pSrc, float* pDst, int len) {
  if (nrxStatus st = nrx::checkPointers(pSrc, pDst)) return st;
  // An empty vector is accepted here.
  if (nrxStatus st = nrx::checkLength(len, 0)) return st;
  if (len > 0) ownPow43_16s32f(pSrc, pDst, len);
  return nrxStatusOk;
}

nrxStatus nrxsCalcSF_16s32f(const int16_t* pSrc, int offset, float* pDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  // offset + 512 overflows an int at INT_MAX: formed in 64 bits.
  const int16_t base = nrx::saturate<int16_t>(int64_t{offset} + 512);
  ownCalcSF_16s32f(pSrc, base, pDst, len);
  return nrxStatusOk;
}

nrxStatus nrxsScale_32f_I(float* pSrcDst, const float* pScale, const int* pBandOffset, int numBands) {
  if (nrxStatus st = nrx::checkPointers(pScale, pSrcDst, pBandOffset)) return st;
  if (nrxStatus st = nrx::checkLength(numBands)) return st;
  for (int b = 0; b < numBands; ++b) {
    const int start = pBandOffset[b];
    const int end = pBandOffset[b + 1];
    if (end <= start) continue;
    nrx::quant::scaleBand(pSrcDst + start, static_cast<size_t>(int64_t{end} - start), pScale[b]);
  }
  return nrxStatusOk;
}

}  // extern "C"
