// The power 3/4 of the quantiser in its three forms: float to float and
// float to 16-bit from reciprocal-square-root estimates, and 16-bit to
// 16-bit with scale factors in fixed point.
#include <nrx.h>
#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/audio/QuantKernels.h"
#include "primitives/audio/QuantPow34Tables.h"
#include "primitives/core/Access.h"
#include "primitives/core/ArgChecks.h"
#include "primitives/core/FpControl.h"
#include "primitives/core/ScaleRule.h"

namespace nrx::quant {
namespace {

using fpenv::ScopedMxcsr;

// 1.0e-37: at or below it (and for NaN) the float form gives +0.0.
constexpr uint32_t kTinyBits = 0x02081CEA;
// 1.0e6: above it the 16-bit form gives the rounded 10^4.5.
constexpr uint32_t kLargeBits = 0x49742400;
constexpr int32_t kLargeResult = 31623;
constexpr uint32_t kSmallestNormalBits = 0x00800000;
constexpr uint32_t kInfinityBits = 0x7F800000;

inline __m128 magnitude(__m128 x) { return _mm_castsi128_ps(_mm_and_si128(_mm_castps_si128(x), _mm_set1_epi32(0x7FFFFFFF))); }

// a^(3/4) as (a * a^(-1/2)) * a^(1/4), both roots hardware estimates of
// about 12 bits, without a refinement step.
inline __m128 estimate(__m128 a) {
  const __m128 r = _mm_rsqrt_ps(a);
  const __m128 s = _mm_rsqrt_ps(r);
  return _mm_mul_ps(_mm_mul_ps(a, r), s);
}

inline __m128 pow34(__m128 x) {
  const __m128 a = magnitude(x);
  const __m128 keep = _mm_cmpgt_ps(a, _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(kTinyBits))));
  return _mm_and_ps(estimate(a), keep);
}

inline __m128i pow34ToInt(__m128 x) {
  const __m128 a = magnitude(x);
  const __m128i bits = _mm_castps_si128(a);
  // Integer compares on the magnitude's pattern: subnormals never reach the
  // estimate (whose reciprocal root of one is infinite), whatever DAZ says.
  const __m128i normal = _mm_cmpgt_epi32(bits, _mm_set1_epi32(static_cast<int>(kSmallestNormalBits - 1)));
  const __m128i notLarge = _mm_cmplt_epi32(bits, _mm_set1_epi32(static_cast<int>(kLargeBits + 1)));
  const __m128i large = _mm_andnot_si128(notLarge, _mm_cmplt_epi32(bits, _mm_set1_epi32(static_cast<int>(kInfinityBits))));
  const __m128i q = _mm_cvtps_epi32(estimate(a));
  return _mm_or_si128(_mm_and_si128(q, _mm_and_si128(normal, notLarge)), _mm_and_si128(large, _mm_set1_epi32(kLargeResult)));
}


// The elements before the source's first 16-byte boundary, at most n.
size_t headCount(const float* src, size_t n) {
  const size_t head = ((16 - nrx::misalignment(src, 16)) & 15) / sizeof(float);
  return head < n ? head : n;
}

// Walks the elements as both float kernels do: one at a time until the
// source is 16-byte aligned, then eight per step, then four, two and one.
// Every step runs the packed estimate, so each element's bits are the same
// whichever step handles it.
template <typename Step>
void walk(size_t n, size_t head, const Step& step) {
  size_t i = 0;
  for (; i < head; ++i) step.one(i);
  for (; i + 8 <= n; i += 8) step.eight(i);
  if (i + 4 <= n) {
    step.four(i);
    i += 4;
  }
  if (i + 2 <= n) {
    step.two(i);
    i += 2;
  }
  if (i < n) step.one(i);
}

struct FloatStep {
  const float* src;
  float* dst;
  bool alignedLoads;
  bool alignedStores;

  void one(size_t i) const { _mm_store_ss(dst + i, pow34(_mm_load_ss(src + i))); }
  void two(size_t i) const {
    const __m128 x = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_castps_si128(pow34(x)));
  }
  void four(size_t i) const { store(i, pow34(load(i))); }
  void eight(size_t i) const {
    const __m128 a = pow34(load(i));
    const __m128 b = pow34(load(i + 4));
    store(i, a);
    store(i + 4, b);
  }
  __m128 load(size_t i) const { return alignedLoads ? _mm_load_ps(src + i) : _mm_loadu_ps(src + i); }
  void store(size_t i, __m128 v) const {
    if (alignedStores) {
      _mm_store_ps(dst + i, v);
    } else {
      _mm_storeu_ps(dst + i, v);
    }
  }
};

struct ShortStep {
  const float* src;
  int16_t* dst;
  bool alignedLoads;
  bool alignedStores;

  void one(size_t i) const {
    dst[i] = static_cast<int16_t>(_mm_cvtsi128_si32(_mm_packs_epi32(pow34ToInt(_mm_load_ss(src + i)), _mm_setzero_si128())));
  }
  void two(size_t i) const {
    const __m128 x = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i)));
    const int32_t packed = _mm_cvtsi128_si32(_mm_packs_epi32(pow34ToInt(x), _mm_setzero_si128()));
    __builtin_memcpy(dst + i, &packed, sizeof packed);
  }
  void four(size_t i) const {
    const __m128i v = _mm_packs_epi32(pow34ToInt(load(i)), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), v);
  }
  void eight(size_t i) const {
    const __m128i v = _mm_packs_epi32(pow34ToInt(load(i)), pow34ToInt(load(i + 4)));
    if (alignedStores) {
      _mm_store_si128(reinterpret_cast<__m128i*>(dst + i), v);
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
    }
  }
  __m128 load(size_t i) const { return alignedLoads ? _mm_load_ps(src + i) : _mm_loadu_ps(src + i); }
};

// The estimates meet 0 x infinity for zeros and infinities; with every
// exception masked that is a quiet NaN, which the masks then discard. The
// caller's word comes back whole: DAZ, FTZ, masks, rounding and flags.
class MaskedExceptions {
 public:
  MaskedExceptions() : mGuard(fpenv::kExceptionMasks, fpenv::kExceptionMasks, ScopedMxcsr::Restore::kWholeWord) {}

 private:
  ScopedMxcsr mGuard;
};

bool misaligned(const void* a, const void* b) {
  return !nrx::isAligned(a, 16) || !nrx::isAligned(b, 16);
}

// Runs a kernel's steps over len elements with every exception masked.
template <typename Step, typename Out>
void runMasked(const float* src, Out* dst, int len) {
  const MaskedExceptions masked;
  const size_t n = static_cast<size_t>(len);
  const size_t head = headCount(src, n);
  walk(n, head, Step{src, dst, isAligned(src + head, 16), isAligned(dst + head, 16)});
}

// One element of the fixed-point power: (a 2^inScaleFactor)^(3/4)
// 2^-scaleFactor for a = |x|, rounded half to even, at most 32767.
int16_t pow34Fixed(int16_t x, int inScaleFactor, int scaleFactor) {
  if (x == 0) return 0;
  const int32_t a = x < 0 ? -int32_t{x} : x;  // 1 .. 32768
  // n = a 2^(d + 1) lies in 32768..65535.
  const int32_t d = a < 256 ? kNormalisation[a] : kNormalisation[a >> 8] - 8;
  const uint32_t n = static_cast<uint32_t>(a) << (d + 1);
  const uint32_t i = n >> 8;
  const uint32_t e = kMantissa[i - 128];
  const uint32_t f = (n - 256 * i) >> 1;
  const uint32_t k = ((e & 0xFFFF) * f + 8192) >> 14;
  // About 32768 (n / 65536)^(3/4).
  const uint32_t m = ((e >> 16) * static_cast<uint32_t>(kRefinement[k]) + 16384) >> 15;
  // q and s leave the int range for extreme scale factors.
  const int64_t q = int64_t{inScaleFactor} - d + 7;
  const int64_t q4 = q >= 0 ? q / 4 : -((-q + 3) / 4);  // floor(q / 4)
  const int64_t b = q - 4 * q4;                          // q mod 4, 0..3
  const int64_t m2 = int64_t{m} * kQuarterPower[b];      // below 2^31
  const int64_t s = int64_t{scaleFactor} - 3 * q4 - b + 25;
  if (s < 15) return 32767;
  // From 32 on m2 / 2^s is below one half, so it rounds to 0.
  if (s >= 32) return 0;
  return scaleSaturate<int16_t>(m2, static_cast<int32_t>(s));
}

}  // namespace
}  // namespace nrx::quant

using nrx::quant::misaligned;

extern "C" {

void ownnrxsPow34_32f(const float* pSrc, float* pDst, int len) {
  nrx::quant::runMasked<nrx::quant::FloatStep>(pSrc, pDst, len);
}

void ownnrxsPow34_32f16s_2(const float* pSrc, int16_t* pDst, int len) {
  nrx::quant::runMasked<nrx::quant::ShortStep>(pSrc, pDst, len);
}

nrxStatus nrxsPow34_32f(const float* pSrc, float* pDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  const bool warn = misaligned(pSrc, pDst);
  ownnrxsPow34_32f(pSrc, pDst, len);
  return warn ? nrxStatusMisaligned : nrxStatusOk;
}

nrxStatus nrxsPow34_32f16s(const float* pSrc, int16_t* pDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  const bool warn = misaligned(pSrc, pDst);
  ownnrxsPow34_32f16s_2(pSrc, pDst, len);
  return warn ? nrxStatusMisaligned : nrxStatusOk;
}

nrxStatus nrxsPow34_16s_Sfs(const int16_t* pSrc, int inScaleFactor, int16_t* pDst, int scaleFactor, int len) {
  // The length comes before the pointers here.
  if (nrxStatus st = nrx::checkLength(len)) return st;
  if (nrxStatus st = nrx::checkPointers(pSrc, pDst)) return st;
  for (size_t i = 0; i < static_cast<size_t>(len); ++i) {
    pDst[i] = nrx::quant::pow34Fixed(pSrc[i], inScaleFactor, scaleFactor);
  }
  return nrxStatusOk;
}

}  // extern "C"
