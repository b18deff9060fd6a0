// The power spectra: public functions and their kernels. Float forms square
// each part and add, rounded in the element's precision. 16-bit forms form
// re^2 + im^2 exactly with one pairwise multiply-add into a 32-bit lane,
// where the one sum 2^31 (both parts -32768) wraps to -2^31: a logical
// shift, the replacement of the -32768 a saturating pack makes of it, and
// clearing the sign bit of its float undo the wrap.
#include "primitives/fft/FftPowerSpectrum.h"

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/core/Access.h"
#include "primitives/core/ArgChecks.h"
#include "primitives/fft/FftSpectrumScale.h"
#include "primitives/fft/FftVectorAccess.h"

namespace {

using nrx::fft::allAligned16;
using nrx::fft::countOf;
using nrx::fft::loadPd;
using nrx::fft::loadPs;
using nrx::fft::loadSi;
using nrx::fft::storePd;
using nrx::fft::storePs;
using nrx::fft::storeSi;
using Aligned = nrx::fft::Aligned;
using Unaligned = nrx::fft::Unaligned;

// Eight elements fill two result vectors of floats or four of doubles. The block size also decides
// which elements go to the one-by-one tail, so both paths must keep the same arithmetic.
constexpr size_t kFloatBlock = 8;
// Sixteen elements are four vectors of (re, im) pairs, which give two vectors of 16-bit results or
// four of floats. splitPairs, interleavedPairs and the two store helpers are written for exactly
// this count.
constexpr size_t kIntBlock = 16;
// From this factor down the public functions fill the result themselves.
constexpr int kSmallestKernelFactor = -14;

// Whole blocks by the aligned or the unaligned loop, chosen once, then the
// remaining elements one by one.
template <size_t kBlock, typename Block, typename One>
inline void blocksThenRest(size_t len, bool aligned, Block block, One one) {
  // The generic block callback is instantiated once per access tag, so alignment is tested once
  // per call and not per load. With len 19 and a block of 8, blocks start at 0 and 8 and the tail
  // handles 16, 17 and 18.
  size_t i = 0;
  if (len >= kBlock) {
    if (aligned) {
      // A block is a multiple of 16 bytes in every array the kernels pass, so pointers aligned at
      // i = 0 stay aligned at each later block. The remaining count is compared, as i never
      // exceeds len and the unsigned difference cannot wrap.
      for (; len - i >= kBlock; i += kBlock) block(Aligned{}, i);
    } else {
      for (; len - i >= kBlock; i += kBlock) block(Unaligned{}, i);
    }
  }
  for (; i < len; ++i) one(i);
}

// ---- Floating point -------------------------------------------------------

// The squared parts of two pairs of values, re first: re^2 + im^2.
inline __m128 sumOfSquares(__m128 q0, __m128 q1) {
  // The first shuffle gathers lanes 0 and 2 of both inputs, the second lanes 1 and 3, which keeps
  // the elements in order. For q0 = (9, 16, 1, 4) and q1 = (25, 144, 0, 49) that is (9, 1, 25, 0)
  // + (16, 4, 144, 49) = (25, 5, 169, 49).
  return _mm_add_ps(_mm_shuffle_ps(q0, q1, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(q0, q1, _MM_SHUFFLE(3, 1, 3, 1)));
}
inline __m128 squared(__m128 v) { return _mm_mul_ps(v, v); }
inline __m128d squared(__m128d v) { return _mm_mul_pd(v, v); }

// The tail's counterpart of squared plus an add. F is the element type, so the products are those
// of the vector lanes and an element's value does not depend on whether a block or the tail
// computed it.
template <typename F>
inline F power(F re, F im) {
  return re * re + im * im;
}

// ---- 16-bit ---------------------------------------------------------------

// The exact sums s of four interleaved (re, im) pairs, s = 2^31 wrapped.
inline __m128i pairSums(__m128i v) { return _mm_madd_epi16(v, v); }

// Widened before multiplying because two parts of -32768 give 2147483648, one more than a 32-bit
// int holds. The tail therefore has no wrapped sum to repair.
inline int64_t exactSum(int16_t re, int16_t im) {
  return static_cast<int64_t>(re) * re + static_cast<int64_t>(im) * im;
}

// Eight 16-bit results from eight sums: a negative lane can only be the
// wrapped 2^31, and its -32768 becomes 32767.
inline __m128i packFixed(__m128i s0, __m128i s1) {
  // Sums are never negative unless wrapped, so large ones saturate to 32767 and only the wrapped
  // one packs to -32768. XOR with the all-ones compare mask flips every bit of that lane, 0x8000
  // to 0x7FFF, and leaves the others alone.
  const __m128i p = _mm_packs_epi32(s0, s1);
  return _mm_xor_si128(p, _mm_cmpeq_epi16(p, _mm_set1_epi16(INT16_MIN)));
}

// The Sfs step for one scale factor >= -14, chosen once per call.
struct SfsRule {
  explicit SfsRule(int scaleFactor) : left(scaleFactor < 0) {
    if (left) {
      // -14 is the lowest factor that works here: 1 << 14 = 16384 fits a signed 16-bit lane, while
      // 1 << 15 would turn into -32768 and flip the sign of every product.
      factor = _mm_set1_epi16(static_cast<int16_t>(1 << -scaleFactor));
    } else {
      count = _mm_cvtsi32_si128(scaleFactor < 32 ? scaleFactor : 31);
      // A shift of 31 alone would still leave 1 from the sum 2^31, so for factors from 32 up the
      // zero mask clears every lane. For smaller factors the mask is all ones and changes nothing.
      keep = scaleFactor < 32 ? _mm_set1_epi32(-1) : _mm_setzero_si128();
    }
  }

  // A logical shift right (0 from 32 places on), or saturate, times 2^k
  // as full 32-bit products, and saturate again.
  __m128i operator()(__m128i s0, __m128i s1) const {
    if (!left) {
      // The shift must be logical: with both parts -32768 and factor 17, the lane 0x80000000
      // becomes 16384, where an arithmetic shift would give -16384. With factor 0 the lane stays
      // negative and packFixed turns it into 32767.
      return packFixed(_mm_and_si128(_mm_srl_epi32(s0, count), keep), _mm_and_si128(_mm_srl_epi32(s1, count), keep));
    }
    // Saturating before the multiplication loses nothing, since the factor is at least 2 and any
    // sum above 32767 would saturate afterwards anyway: 40000 packs to 32767, doubles to 65534 and
    // packs to 32767 again.
    const __m128i p = packFixed(s0, s1);
    const __m128i lo = _mm_mullo_epi16(p, factor);
    const __m128i hi = _mm_mulhi_epi16(p, factor);
    // Interleaving the low and high product halves rebuilds signed 32-bit products, at most 32767
    // x 16384, which is below 2^31. Both unpacks work in element order, so the pack restores the
    // original order.
    return _mm_packs_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi));
  }

  // Selects which members matter: factor when true, count and keep when false. The unused ones
  // stay zero.
  bool left;
  __m128i factor = _mm_setzero_si128();
  __m128i count = _mm_setzero_si128();
  __m128i keep = _mm_setzero_si128();
};

// Four sums to floats in the current rounding mode, the sign bit cleared
// so the wrapped 2^31 reads 2147483648.0.
inline __m128 sumsToFloats(__m128i s) {
  // The conversion reads the wrapped lane as -2147483648.0, and masking with 0x7FFFFFFF makes it
  // positive. Other sums are already non-negative, so the mask leaves them as they are. Sums above
  // 2^24 may round.
  return _mm_and_ps(_mm_cvtepi32_ps(s), _mm_castsi128_ps(_mm_set1_epi32(INT32_MAX)));
}
// The tail goes through the same vector conversion as the blocks, so it rounds identically.
// Keeping the low 32 bits turns 2^31 into the same wrapped lane that pairSums produces, which
// sumsToFloats then repairs.
inline float sumToFloat(int64_t s) {
  const int32_t lane = static_cast<int32_t>(static_cast<uint32_t>(s));
  return _mm_cvtss_f32(sumsToFloats(_mm_cvtsi32_si128(lane)));
}

// Sixteen (re, im) pairs of the split form, interleaved.
template <typename A>
inline void splitPairs(const int16_t* re, const int16_t* im, A a, __m128i* v) {
  // All four loads come before any use, and the unpacks put each real part directly below its
  // imaginary part, as pairSums needs. v[0] to v[3] hold elements 0-3, 4-7, 8-11 and 12-15.
  const __m128i r0 = loadSi(re, a), r1 = loadSi(re + 8, a);
  const __m128i i0 = loadSi(im, a), i1 = loadSi(im + 8, a);
  v[0] = _mm_unpacklo_epi16(r0, i0);
  v[1] = _mm_unpackhi_epi16(r0, i0);
  v[2] = _mm_unpacklo_epi16(r1, i1);
  v[3] = _mm_unpackhi_epi16(r1, i1);
}

// Produces the same v layout as splitPairs, four elements per vector, so both source forms share
// the store helpers.
template <typename A>
inline void interleavedPairs(const nrx16sc* src, A a, __m128i* v) {
  for (int j = 0; j < 4; ++j) v[j] = loadSi(src + 4 * j, a);
}

// Both result vectors are computed before the first store. The v array already holds the whole
// block's input, so dst may overlap the source elements just read.
template <typename A>
inline void storeSfs(const __m128i* v, const SfsRule& rule, int16_t* dst, A a) {
  const __m128i lo = rule(pairSums(v[0]), pairSums(v[1]));
  const __m128i hi = rule(pairSums(v[2]), pairSums(v[3]));
  storeSi(dst, lo, a);
  storeSi(dst + 8, hi, a);
}

// Converts four vectors to sixteen floats, rounding in the current mode, and stores only after all
// conversions are done.
template <typename A>
inline void storeFloats(const __m128i* v, float* dst, A a) {
  __m128 f[4];
  for (int j = 0; j < 4; ++j) f[j] = sumsToFloats(pairSums(v[j]));
  for (int j = 0; j < 4; ++j) storePs(dst + 4 * j, f[j], a);
}

// 0 where both parts are 0, else 32767: the result of every factor below
// -14, four elements at a time from a 16-byte boundary of the source.
void fillSaturated(const nrx16sc* pSrc, int16_t* pDst, size_t len) {
  auto one = [&](size_t i) { pDst[i] = (pSrc[i].re == 0 && pSrc[i].im == 0) ? 0 : INT16_MAX; };
  size_t i = 0;
  // Vector loads can reach a 16-byte boundary only if the source sits on a whole element.
  // Otherwise the final loop does everything.
  if (nrx::isAligned(pSrc, sizeof(nrx16sc))) {
    // Elements to step over before the boundary: a misalignment of 4 bytes gives 12 / 4 = 3, and
    // the & 15 makes an aligned source give 0 rather than 4.
    const size_t lead = ((16 - nrx::misalignment(pSrc, 16)) & 15) / sizeof(nrx16sc);
    if (len >= lead + 4) {
      for (; i < lead; ++i) one(i);
      for (; len - i >= 4; i += 4) {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(pSrc + i));
        // One 32-bit compare covers both parts of an element, so (0, 5) is not taken for zero.
        // Non-zero elements become 32767, which the signed pack passes unchanged, and the low half
        // of the pack holds the four results.
        const __m128i r = _mm_andnot_si128(_mm_cmpeq_epi32(v, _mm_setzero_si128()), _mm_set1_epi32(INT16_MAX));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pDst + i), _mm_packs_epi32(r, r));
      }
    }
  }
  for (; i < len; ++i) one(i);
}

}  // namespace

extern "C" {

// ---- Kernels --------------------------------------------------------------

void nrxsPwrStr_64fc(const nrx64fc* pSrc, double* pDst, int len) {
  // Results are half as wide as the source elements, so when pDst is pSrc the writes stay behind
  // the reads: element i is read at byte 16i and written at byte 8i.
  const double* s = reinterpret_cast<const double*>(pSrc);
  blocksThenRest<kFloatBlock>(
      countOf(len), allAligned16(pSrc, pDst),
      [&](auto a, size_t i) {
        __m128d q[8];
        for (int j = 0; j < 8; ++j) q[j] = squared(loadPd(s + 2 * (i + j), a));
        __m128d r[4];
        for (int m = 0; m < 4; ++m) {
          // The low unpack pairs the squared real parts of two consecutive elements and the high
          // one their squared imaginary parts, so each r[m] holds elements 2m and 2m + 1 in order.
          r[m] = _mm_add_pd(_mm_unpacklo_pd(q[2 * m], q[2 * m + 1]), _mm_unpackhi_pd(q[2 * m], q[2 * m + 1]));
        }
        for (int m = 0; m < 4; ++m) storePd(pDst + i + 2 * m, r[m], a);
      },
      [&](size_t i) { pDst[i] = power(s[2 * i], s[2 * i + 1]); });
}

void nrxsPwrStr_64f(const double* pSrcRe, const double* pSrcIm, double* pDst, int len) {
  blocksThenRest<kFloatBlock>(
      countOf(len), allAligned16(pSrcRe, pSrcIm, pDst),
      [&](auto a, size_t i) {
        __m128d r[4];
        for (int m = 0; m < 4; ++m) {
          r[m] = _mm_add_pd(squared(loadPd(pSrcRe + i + 2 * m, a)), squared(loadPd(pSrcIm + i + 2 * m, a)));
        }
        for (int m = 0; m < 4; ++m) storePd(pDst + i + 2 * m, r[m], a);
      },
      [&](size_t i) { pDst[i] = power(pSrcRe[i], pSrcIm[i]); });
}

void nrxsPwrStr_32fc(const nrx32fc* pSrc, float* pDst, int len) {
  const float* s = reinterpret_cast<const float*>(pSrc);
  blocksThenRest<kFloatBlock>(
      countOf(len), allAligned16(pSrc, pDst),
      [&](auto a, size_t i) {
        const float* p = s + 2 * i;
        const __m128 q0 = squared(loadPs(p, a)), q1 = squared(loadPs(p + 4, a));
        const __m128 q2 = squared(loadPs(p + 8, a)), q3 = squared(loadPs(p + 12, a));
        const __m128 r0 = sumOfSquares(q0, q1), r1 = sumOfSquares(q2, q3);
        storePs(pDst + i, r0, a);
        storePs(pDst + i + 4, r1, a);
      },
      [&](size_t i) { pDst[i] = power(s[2 * i], s[2 * i + 1]); });
}

void nrxsPwrStr_32f(const float* pSrcRe, const float* pSrcIm, float* pDst, int len) {
  blocksThenRest<kFloatBlock>(
      countOf(len), allAligned16(pSrcRe, pSrcIm, pDst),
      [&](auto a, size_t i) {
        const __m128 r0 = _mm_add_ps(squared(loadPs(pSrcRe + i, a)), squared(loadPs(pSrcIm + i, a)));
        const __m128 r1 = _mm_add_ps(squared(loadPs(pSrcRe + i + 4, a)), squared(loadPs(pSrcIm + i + 4, a)));
        storePs(pDst + i, r0, a);
        storePs(pDst + i + 4, r1, a);
      },
      [&](size_t i) { pDst[i] = power(pSrcRe[i], pSrcIm[i]); });
}

void nrxsPwrStr_16sc(const nrx16sc* pSrc, int16_t* pDst, int len, int scaleFactor) {
  // Built once, outside the loops, since the factor is the same for every block. The tail takes
  // scaleFactor itself and scales the exact 64-bit sum.
  const SfsRule rule(scaleFactor);
  blocksThenRest<kIntBlock>(
      countOf(len), allAligned16(pSrc, pDst),
      [&](auto a, size_t i) {
        __m128i v[4];
        interleavedPairs(pSrc + i, a, v);
        storeSfs(v, rule, pDst + i, a);
      },
      [&](size_t i) { pDst[i] = nrx::fft::floorScale16(exactSum(pSrc[i].re, pSrc[i].im), scaleFactor); });
}

void nrxsPwrStr_16s(const int16_t* pSrcRe, const int16_t* pSrcIm, int16_t* pDst, int len, int scaleFactor) {
  const SfsRule rule(scaleFactor);
  blocksThenRest<kIntBlock>(
      countOf(len), allAligned16(pSrcRe, pSrcIm, pDst),
      [&](auto a, size_t i) {
        __m128i v[4];
        splitPairs(pSrcRe + i, pSrcIm + i, a, v);
        storeSfs(v, rule, pDst + i, a);
      },
      [&](size_t i) { pDst[i] = nrx::fft::floorScale16(exactSum(pSrcRe[i], pSrcIm[i]), scaleFactor); });
}

void nrxsPwrStr_16sc32f(const nrx16sc* pSrc, float* pDst, int len) {
  blocksThenRest<kIntBlock>(
      countOf(len), allAligned16(pSrc, pDst),
      [&](auto a, size_t i) {
        __m128i v[4];
        interleavedPairs(pSrc + i, a, v);
        storeFloats(v, pDst + i, a);
      },
      [&](size_t i) { pDst[i] = sumToFloat(exactSum(pSrc[i].re, pSrc[i].im)); });
}

// pDst must not be a source here: the first block would store 64 bytes, covering 16-bit elements 0
// to 31, when only 0 to 15 have been read.
void nrxsPwrStr_16s32f(const int16_t* pSrcRe, const int16_t* pSrcIm, float* pDst, int len) {
  blocksThenRest<kIntBlock>(
      countOf(len), allAligned16(pSrcRe, pSrcIm, pDst),
      [&](auto a, size_t i) {
        __m128i v[4];
        splitPairs(pSrcRe + i, pSrcIm + i, a, v);
        storeFloats(v, pDst + i, a);
      },
      [&](size_t i) { pDst[i] = sumToFloat(exactSum(pSrcRe[i], pSrcIm[i])); });
}

// ---- Public functions -------------------------------------------------------

nrxStatus nrxsPowerSpectr_64fc(const nrx64fc* pSrc, double* pDst, int len) {
  // A non-zero status returns before any element is read or written. The kernels check nothing, so
  // each public function relies on this line.
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  nrxsPwrStr_64fc(pSrc, pDst, len);
  return nrxStatusOk;
}

nrxStatus nrxsPowerSpectr_64f(const double* pSrcRe, const double* pSrcIm, double* pDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrcRe, pSrcIm, pDst)) return st;
  nrxsPwrStr_64f(pSrcRe, pSrcIm, pDst, len);
  return nrxStatusOk;
}

nrxStatus nrxsPowerSpectr_32fc(const nrx32fc* pSrc, float* pDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  nrxsPwrStr_32fc(pSrc, pDst, len);
  return nrxStatusOk;
}

nrxStatus nrxsPowerSpectr_32f(const float* pSrcRe, const float* pSrcIm, float* pDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrcRe, pSrcIm, pDst)) return st;
  nrxsPwrStr_32f(pSrcRe, pSrcIm, pDst, len);
  return nrxStatusOk;
}

nrxStatus nrxsPowerSpectr_16sc_Sfs(const nrx16sc* pSrc, int16_t* pDst, int len, int scaleFactor) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  // Below -14 any non-zero sum saturates: the smallest, 1, times 2^15 is already 32768. At -14 it
  // is 16384 and still fits, so the kernel has to compute it. The split this makes also keeps
  // SfsRule within its range.
  if (scaleFactor < kSmallestKernelFactor) {
    fillSaturated(pSrc, pDst, countOf(len));
  } else {
    nrxsPwrStr_16sc(pSrc, pDst, len, scaleFactor);
  }
  return nrxStatusOk;
}

nrxStatus nrxsPowerSpectr_16s_Sfs(const int16_t* pSrcRe, const int16_t* pSrcIm, int16_t* pDst, int len,
                                  int scaleFactor) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrcRe, pSrcIm, pDst)) return st;
  if (scaleFactor < kSmallestKernelFactor) {
    // Same rule as fillSaturated, for separate part arrays. Both parts are read before the store,
    // so pDst may be either source.
    for (size_t i = 0; i < countOf(len); ++i) pDst[i] = (pSrcRe[i] == 0 && pSrcIm[i] == 0) ? 0 : INT16_MAX;
  } else {
    nrxsPwrStr_16s(pSrcRe, pSrcIm, pDst, len, scaleFactor);
  }
  return nrxStatusOk;
}

nrxStatus nrxsPowerSpectr_16sc32f(const nrx16sc* pSrc, float* pDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  nrxsPwrStr_16sc32f(pSrc, pDst, len);
  return nrxStatusOk;
}

nrxStatus nrxsPowerSpectr_16s32f(const int16_t* pSrcRe, const int16_t* pSrcIm, float* pDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrcRe, pSrcIm, pDst)) return st;
  nrxsPwrStr_16s32f(pSrcRe, pSrcIm, pDst, len);
  return nrxStatusOk;
}

}  // extern "C"
