// Dot products of float, double and 16-bit vectors, real and complex.
//
// The float kernels keep several partial sums whose grouping depends on the
// length and on the alignment of the two pointers; the results are defined
// by those groupings to the bit, so each path below keeps its own. The
// 16-bit kernels are exact: their pair sums go through 32-bit lanes with 1
// taken off each (a pair of (-32768)^2 products is 2^31, one past the lane
// range) and the count added back to the 64-bit total.
#include <nrx.h>

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "primitives/core/Access.h"
#include "primitives/core/ArgChecks.h"
#include "primitives/core/DotProdKernels.h"
#include "primitives/core/ScaleRule.h"
#include "primitives/core/StatsAccess.h"

namespace {

using nrx::stats::addLow2;
using nrx::isAligned;
using nrx::stats::ld4;
using nrx::stats::ldPair;
using nrx::loadElement;
using nrx::storeElement;

constexpr int kShort32f = 15;

// ---- 32f ----------------------------------------------------------------------

// Two partial sums over the products at even and odd positions, taken in
// pairs; an odd last product goes to the odd sum for short vectors and to
// the even sum for the long unaligned ones.
float pairSums32f(const float* a, const float* b, int len, bool lastToOdd) {
  float even = 0.0f;
  float odd = 0.0f;
  int k = 0;
  for (; len - k >= 2; k += 2) {
    even += loadElement(a + k) * loadElement(b + k);
    odd += loadElement(a + k + 1) * loadElement(b + k + 1);
  }
  if (k < len) {
    const float last = loadElement(a + k) * loadElement(b + k);
    if (lastToOdd) {
      odd += last;
    } else {
      even += last;
    }
  }
  return odd + even;
}

// The rest (fewer than a block) in pairs into lanes 0 and 1 of v0, a last
// single product into lane 0; then (v0 + v1) + (v2 + v3) and
// (lane 1 + lane 3) + (lane 0 + lane 2).
float finish32f(__m128 v0, __m128 v1, __m128 v2, __m128 v3, const float* a, const float* b, int n) {
  // Lanes 0 and 1 run in low and go back into v0 once, so the blend that
  // keeps lanes 2 and 3 untouched is off the chain of additions.
  __m128 low = v0;
  for (; n >= 2; n -= 2, a += 2, b += 2) low = _mm_add_ps(low, _mm_mul_ps(ldPair(a), ldPair(b)));
  if (n == 1) low = _mm_add_ss(low, _mm_set_ss(loadElement(a) * loadElement(b)));
  v0 = _mm_blend_ps(v0, low, 0x3);
  const __m128 t = _mm_add_ps(_mm_add_ps(v0, v1), _mm_add_ps(v2, v3));
  const __m128 pairs = _mm_add_ps(t, _mm_movehl_ps(t, t));  // (l0 + l2, l1 + l3)
  return _mm_cvtss_f32(_mm_add_ss(_mm_shuffle_ps(pairs, pairs, 1), pairs));
}

// Sixteen partial sums over blocks of 16, both operands 16-byte aligned.
float aligned32f(__m128 v0, const float* a, const float* b, int n) {
  __m128 v1 = _mm_setzero_ps();
  __m128 v2 = _mm_setzero_ps();
  __m128 v3 = _mm_setzero_ps();
  for (; n >= 16; n -= 16, a += 16, b += 16) {
    v0 = _mm_add_ps(v0, _mm_mul_ps(_mm_load_ps(a), _mm_load_ps(b)));
    v1 = _mm_add_ps(v1, _mm_mul_ps(_mm_load_ps(a + 4), _mm_load_ps(b + 4)));
    v2 = _mm_add_ps(v2, _mm_mul_ps(_mm_load_ps(a + 8), _mm_load_ps(b + 8)));
    v3 = _mm_add_ps(v3, _mm_mul_ps(_mm_load_ps(a + 12), _mm_load_ps(b + 12)));
  }
  return finish32f(v0, v1, v2, v3, a, b, n);
}

// Both operands 4-byte aligned, b the 16-byte aligned one (after any single
// products that bring it there): one block of four, then blocks of twelve
// into three partial-sum vectors. a is read with unaligned loads, which
// gives the same products as aligned loads joined by a byte shift.
float shifted32f(__m128 v0, const float* a, const float* b, int n) {
  __m128 v1 = _mm_setzero_ps();
  __m128 v2 = _mm_setzero_ps();
  v0 = _mm_add_ps(v0, _mm_mul_ps(_mm_loadu_ps(a), _mm_load_ps(b)));
  a += 4;
  b += 4;
  n -= 4;
  for (; n >= 12; n -= 12, a += 12, b += 12) {
    v0 = _mm_add_ps(v0, _mm_mul_ps(_mm_loadu_ps(a), _mm_load_ps(b)));
    v1 = _mm_add_ps(v1, _mm_mul_ps(_mm_loadu_ps(a + 4), _mm_load_ps(b + 4)));
    v2 = _mm_add_ps(v2, _mm_mul_ps(_mm_loadu_ps(a + 8), _mm_load_ps(b + 8)));
  }
  return finish32f(v0, v1, v2, _mm_setzero_ps(), a, b, n);
}

float dot32f(const float* a, const float* b, int len) {
  if (len <= kShort32f) return pairSums32f(a, b, len, true);
  if (!isAligned(a, 4) || !isAligned(b, 4)) return pairSums32f(a, b, len, false);
  if (isAligned(a, 16) && isAligned(b, 16)) return aligned32f(_mm_setzero_ps(), a, b, len);
  if (isAligned(a, 16)) std::swap(a, b);
  // Single products into lane 0 until b reaches its boundary.
  float lane0 = 0.0f;
  int n = len;
  for (; !isAligned(b, 16); ++a, ++b, --n) lane0 += loadElement(a) * loadElement(b);
  const __m128 v0 = _mm_set_ss(lane0);
  if (isAligned(a, 16)) return aligned32f(v0, a, b, n);
  return shifted32f(v0, a, b, n);
}

// ---- 64f ----------------------------------------------------------------------

NRX_ALWAYS_INLINE __m128d prod1(const double* a, const double* b) { return _mm_set_sd(loadElement(a) * loadElement(b)); }

double finish64f(__m128d v0, __m128d v1, __m128d v2, __m128d v3) {
  const __m128d t = _mm_add_pd(_mm_add_pd(v0, v1), _mm_add_pd(v2, v3));
  return _mm_cvtsd_f64(_mm_add_sd(t, _mm_unpackhi_pd(t, t)));
}

// Eight partial sums over blocks of 8 with both operands 16-byte aligned,
// the rest in pairs into v0 and a last single product into its lane 0.
double aligned64f(__m128d v0, const double* a, const double* b, int n) {
  __m128d v1 = _mm_setzero_pd();
  __m128d v2 = _mm_setzero_pd();
  __m128d v3 = _mm_setzero_pd();
  for (; n >= 8; n -= 8, a += 8, b += 8) {
    v0 = _mm_add_pd(v0, _mm_mul_pd(_mm_load_pd(a), _mm_load_pd(b)));
    v1 = _mm_add_pd(v1, _mm_mul_pd(_mm_load_pd(a + 2), _mm_load_pd(b + 2)));
    v2 = _mm_add_pd(v2, _mm_mul_pd(_mm_load_pd(a + 4), _mm_load_pd(b + 4)));
    v3 = _mm_add_pd(v3, _mm_mul_pd(_mm_load_pd(a + 6), _mm_load_pd(b + 6)));
  }
  for (; n >= 2; n -= 2, a += 2, b += 2) v0 = _mm_add_pd(v0, _mm_mul_pd(_mm_load_pd(a), _mm_load_pd(b)));
  if (n == 1) v0 = _mm_add_sd(v0, prod1(a, b));
  return finish64f(v0, v1, v2, v3);
}

double dot64f(const double* a, const double* b, int len) {
  if (isAligned(a, 16) && isAligned(b, 16)) return aligned64f(_mm_setzero_pd(), a, b, len);
  // b becomes the operand that is brought to a 16-byte boundary.
  if (isAligned(a, 8) && !isAligned(b, 8)) std::swap(a, b);
  double lane0 = 0.0;
  int n = len;
  for (; n > 0 && !isAligned(b, 16); --n, ++a, ++b) lane0 += loadElement(a) * loadElement(b);
  __m128d v0 = _mm_set_sd(lane0);
  if (isAligned(a, 16)) return aligned64f(v0, a, b, n);
  __m128d v1 = _mm_setzero_pd();
  __m128d v2 = _mm_setzero_pd();
  for (; n >= 6; n -= 6, a += 6, b += 6) {
    v0 = _mm_add_pd(v0, _mm_mul_pd(_mm_loadu_pd(a), _mm_load_pd(b)));
    v1 = _mm_add_pd(v1, _mm_mul_pd(_mm_loadu_pd(a + 2), _mm_load_pd(b + 2)));
    v2 = _mm_add_pd(v2, _mm_mul_pd(_mm_loadu_pd(a + 4), _mm_load_pd(b + 4)));
  }
  for (; n > 0; --n, ++a, ++b) v0 = _mm_add_sd(v0, prod1(a, b));
  return finish64f(v0, v1, v2, _mm_setzero_pd());
}

// ---- 16-bit exact sums ------------------------------------------------------------

NRX_ALWAYS_INLINE __m128i ldu(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// The pair sums of one multiply-add, less one each, widened: lanes 0 and 2
// go to acc64 lane 0, lanes 1 and 3 to lane 1.
NRX_ALWAYS_INLINE __m128i addPairSums(__m128i acc64, __m128i pairSums) {
  const __m128i v = _mm_sub_epi32(pairSums, _mm_set1_epi32(1));
  const __m128i sign = _mm_srai_epi32(v, 31);
  acc64 = _mm_add_epi64(acc64, _mm_unpacklo_epi32(v, sign));
  return _mm_add_epi64(acc64, _mm_unpackhi_epi32(v, sign));
}

NRX_ALWAYS_INLINE int64_t lane64(__m128i v, int l) { return l == 0 ? _mm_cvtsi128_si64(v) : _mm_extract_epi64(v, 1); }

// Regroups (re, im) word pairs as re0 re1 im0 im1 per four words, so a
// multiply-add sums products of one kind.
NRX_ALWAYS_INLINE __m128i groupParts(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xD8), 0xD8); }

struct ComplexSums {
  int64_t rr;  // sum of a.re * b.re
  int64_t ii;  // a.im * b.im
  int64_t ri;  // a.re * b.im
  int64_t ir;  // a.im * b.re
};

// The real kernel splits each lowered pair sum into its signed upper and
// unsigned lower 16 bits, which add up in 32-bit lanes, and recombines them
// per chunk.
int64_t exact16s(const int16_t* a, const int16_t* b, size_t n) {
  // Over 4096 steps a lane's upper parts stay within 2^28 and its lower
  // parts within 2^29, so even the four lanes together fit 32 bits.
  constexpr size_t kChunkSteps = 4096;
  const __m128i one = _mm_set1_epi32(1);
  const __m128i low = _mm_set1_epi32(0xFFFF);
  int64_t total = 0;
  size_t i = 0;
  while (n - i >= 16) {
    const size_t steps = (n - i) / 16 < kChunkSteps ? (n - i) / 16 : kChunkSteps;
    const size_t end = i + 16 * steps;
    __m128i hi = _mm_setzero_si128();
    __m128i lo = _mm_setzero_si128();
    for (; i < end; i += 16) {
      const __m128i m0 = _mm_sub_epi32(_mm_madd_epi16(ldu(a + i), ldu(b + i)), one);
      const __m128i m1 = _mm_sub_epi32(_mm_madd_epi16(ldu(a + i + 8), ldu(b + i + 8)), one);
      hi = _mm_add_epi32(hi, _mm_add_epi32(_mm_srai_epi32(m0, 16), _mm_srai_epi32(m1, 16)));
      lo = _mm_add_epi32(lo, _mm_add_epi32(_mm_and_si128(m0, low), _mm_and_si128(m1, low)));
    }
    hi = _mm_add_epi32(hi, _mm_shuffle_epi32(hi, 0x4E));
    lo = _mm_add_epi32(lo, _mm_shuffle_epi32(lo, 0x4E));
    hi = _mm_add_epi32(hi, _mm_shuffle_epi32(hi, 0xB1));
    lo = _mm_add_epi32(lo, _mm_shuffle_epi32(lo, 0xB1));
    total += static_cast<int64_t>(_mm_cvtsi128_si32(hi)) * 65536 +
             static_cast<int64_t>(static_cast<uint32_t>(_mm_cvtsi128_si32(lo)));
  }
  // i / 2 pair sums each lost one.
  total += static_cast<int64_t>(i / 2);
  for (; i < n; ++i) total += static_cast<int64_t>(loadElement(a + i)) * loadElement(b + i);
  return total;
}

ComplexSums exact16sc(const nrx16sc* a, const nrx16sc* b, size_t n) {
  __m128i same = _mm_setzero_si128();   // (rr, ii)
  __m128i cross = _mm_setzero_si128();  // (ri, ir)
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i ga = groupParts(ldu(a + i));
    const __m128i gb = groupParts(ldu(b + i));
    same = addPairSums(same, _mm_madd_epi16(ga, gb));
    cross = addPairSums(cross, _mm_madd_epi16(ga, _mm_shuffle_epi32(gb, 0xB1)));
  }
  // Each 64-bit lane took i / 2 pair sums.
  const int64_t lost = static_cast<int64_t>(i / 2);
  ComplexSums s{lane64(same, 0) + lost, lane64(same, 1) + lost, lane64(cross, 0) + lost, lane64(cross, 1) + lost};
  for (; i < n; ++i) {
    const nrx16sc x = loadElement(a + i);
    const nrx16sc y = loadElement(b + i);
    s.rr += static_cast<int64_t>(x.re) * y.re;
    s.ii += static_cast<int64_t>(x.im) * y.im;
    s.ri += static_cast<int64_t>(x.re) * y.im;
    s.ir += static_cast<int64_t>(x.im) * y.re;
  }
  return s;
}

// Sums of a * b.re and a * b.im.
std::pair<int64_t, int64_t> exact16s16sc(const int16_t* a, const nrx16sc* b, size_t n) {
  __m128i acc = _mm_setzero_si128();  // (re, im)
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i va = ldu(a + i);
    acc = addPairSums(acc, _mm_madd_epi16(_mm_unpacklo_epi32(va, va), groupParts(ldu(b + i))));
    acc = addPairSums(acc, _mm_madd_epi16(_mm_unpackhi_epi32(va, va), groupParts(ldu(b + i + 4))));
  }
  const int64_t lost = static_cast<int64_t>(i / 2);
  int64_t re = lane64(acc, 0) + lost;
  int64_t im = lane64(acc, 1) + lost;
  for (; i < n; ++i) {
    const int64_t x = loadElement(a + i);
    const nrx16sc y = loadElement(b + i);
    re += x * y.re;
    im += x * y.im;
  }
  return {re, im};
}

// r * 2^-scaleFactor, rounded half to even and saturated to 16 bits.
// Positive factors clamp at 62: every exact sum of an accepted length lies
// below 2^62 in magnitude, so rounding there is still exact and anything
// larger gives 0 as well. Negative factors clamp at -15, where every
// nonzero sum already saturates.
NRX_ALWAYS_INLINE int16_t scaleDot(int64_t r, int scaleFactor) {
  const int32_t sf = scaleFactor > 62 ? 62 : (scaleFactor < -15 ? -15 : scaleFactor);
  return nrx::scaleSaturate<int16_t>(r, sf);
}

template <typename Fn>
NRX_ALWAYS_INLINE nrxStatus checkedDot(const void* pSrc1, const void* pSrc2, int len, const void* pDp, Fn&& work) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc1, pSrc2, pDp)) return st;
  work();
  return nrxStatusOk;
}

}  // namespace

extern "C" {

// ---- Kernels --------------------------------------------------------------------

void DotProd_32f(const float* pSrc1, const float* pSrc2, int len, float* pDp) {
  storeElement(pDp, dot32f(pSrc1, pSrc2, len));
}

// Two accumulators, a.re * (b.re, b.im) and a.im * (b.re, b.im), two
// complex elements per step; one add-subtract at the end forms
// re.re - im.im and re.im + im.re, then the two halves are added.
void DotProd_32fc(const nrx32fc* pSrc1, const nrx32fc* pSrc2, int len, nrx32fc* pDp) {
  const float* a = reinterpret_cast<const float*>(pSrc1);
  const float* b = reinterpret_cast<const float*>(pSrc2);
  __m128 re = _mm_setzero_ps();
  __m128 im = _mm_setzero_ps();
  int k = 0;
  for (; len - k >= 2; k += 2, a += 4, b += 4) {
    const __m128 va = _mm_loadu_ps(a);
    const __m128 vb = _mm_loadu_ps(b);
    re = _mm_add_ps(re, _mm_mul_ps(_mm_moveldup_ps(va), vb));
    im = _mm_add_ps(im, _mm_mul_ps(_mm_movehdup_ps(va), vb));
  }
  if (k < len) {
    const __m128 va = ldPair(a);
    const __m128 vb = ldPair(b);
    re = addLow2(re, _mm_mul_ps(_mm_moveldup_ps(va), vb));
    im = addLow2(im, _mm_mul_ps(_mm_movehdup_ps(va), vb));
  }
  const __m128 r = _mm_addsub_ps(re, _mm_shuffle_ps(im, im, _MM_SHUFFLE(2, 3, 0, 1)));
  const __m128 halves = _mm_add_ps(r, _mm_movehl_ps(r, r));
  float out[4];
  _mm_storeu_ps(out, halves);
  storeElement(pDp, nrx32fc{out[0], out[1]});
}

// Each real element in both lanes of a complex pair times the complex
// element, two accumulators of two complex lanes each, added at the end.
void DotProd_32f32fc(const float* pSrc1, const nrx32fc* pSrc2, int len, nrx32fc* pDp) {
  const float* a = pSrc1;
  const float* b = reinterpret_cast<const float*>(pSrc2);
  __m128 acc0 = _mm_setzero_ps();
  __m128 acc1 = _mm_setzero_ps();
  int k = 0;
  for (; len - k >= 4; k += 4, a += 4, b += 8) {
    const __m128 va = _mm_loadu_ps(a);
    acc0 = _mm_add_ps(acc0, _mm_mul_ps(_mm_unpacklo_ps(va, va), _mm_loadu_ps(b)));
    acc1 = _mm_add_ps(acc1, _mm_mul_ps(_mm_unpackhi_ps(va, va), _mm_loadu_ps(b + 4)));
  }
  if (len - k >= 2) {
    const __m128 va = ldPair(a);
    acc0 = _mm_add_ps(acc0, _mm_mul_ps(_mm_unpacklo_ps(va, va), _mm_loadu_ps(b)));
    k += 2;
    a += 2;
    b += 4;
  }
  if (k < len) {
    const __m128 va = _mm_set1_ps(loadElement(a));
    acc0 = addLow2(acc0, _mm_mul_ps(va, ldPair(b)));
  }
  const __m128 t = _mm_add_ps(acc0, acc1);
  const __m128 halves = _mm_add_ps(t, _mm_movehl_ps(t, t));
  float out[4];
  _mm_storeu_ps(out, halves);
  storeElement(pDp, nrx32fc{out[0], out[1]});
}

void DotProd_64f(const double* pSrc1, const double* pSrc2, int len, double* pDp) {
  storeElement(pDp, dot64f(pSrc1, pSrc2, len));
}

void DotProd_64fc(const nrx64fc* pSrc1, const nrx64fc* pSrc2, int len, nrx64fc* pDp) {
  const double* a = reinterpret_cast<const double*>(pSrc1);
  const double* b = reinterpret_cast<const double*>(pSrc2);
  __m128d re = _mm_setzero_pd();
  __m128d im = _mm_setzero_pd();
  for (int k = 0; k < len; ++k, a += 2, b += 2) {
    const __m128d vb = _mm_loadu_pd(b);
    re = _mm_add_pd(re, _mm_mul_pd(_mm_set1_pd(loadElement(a)), vb));
    im = _mm_add_pd(im, _mm_mul_pd(_mm_set1_pd(loadElement(a + 1)), vb));
  }
  const __m128d r = _mm_addsub_pd(re, _mm_shuffle_pd(im, im, 1));
  double out[2];
  _mm_storeu_pd(out, r);
  storeElement(pDp, nrx64fc{out[0], out[1]});
}

void DotProd_64f64fc(const double* pSrc1, const nrx64fc* pSrc2, int len, nrx64fc* pDp) {
  const double* a = pSrc1;
  const double* b = reinterpret_cast<const double*>(pSrc2);
  __m128d acc0 = _mm_setzero_pd();
  __m128d acc1 = _mm_setzero_pd();
  int k = 0;
  for (; len - k >= 2; k += 2, a += 2, b += 4) {
    acc0 = _mm_add_pd(acc0, _mm_mul_pd(_mm_set1_pd(loadElement(a)), _mm_loadu_pd(b)));
    acc1 = _mm_add_pd(acc1, _mm_mul_pd(_mm_set1_pd(loadElement(a + 1)), _mm_loadu_pd(b + 2)));
  }
  if (k < len) acc0 = _mm_add_pd(acc0, _mm_mul_pd(_mm_set1_pd(loadElement(a)), _mm_loadu_pd(b)));
  const __m128d r = _mm_add_pd(acc0, acc1);
  double out[2];
  _mm_storeu_pd(out, r);
  storeElement(pDp, nrx64fc{out[0], out[1]});
}

void DotProd_16s64s(const int16_t* pSrc1, const int16_t* pSrc2, int len, int64_t* pDp) {
  storeElement(pDp, exact16s(pSrc1, pSrc2, static_cast<size_t>(len)));
}

void DotProd_16sc64sc(const nrx16sc* pSrc1, const nrx16sc* pSrc2, int len, nrx64sc* pDp) {
  const ComplexSums s = exact16sc(pSrc1, pSrc2, static_cast<size_t>(len));
  storeElement(pDp, nrx64sc{s.rr - s.ii, s.ri + s.ir});
}

void DotProd_16s16sc64sc(const int16_t* pSrc1, const nrx16sc* pSrc2, int len, nrx64sc* pDp) {
  const std::pair<int64_t, int64_t> s = exact16s16sc(pSrc1, pSrc2, static_cast<size_t>(len));
  storeElement(pDp, nrx64sc{s.first, s.second});
}

// ---- Public functions -----------------------------------------------------------

nrxStatus nrxsDotProd_32f(const float* pSrc1, const float* pSrc2, int len, float* pDp) {
  return checkedDot(pSrc1, pSrc2, len, pDp, [&] { DotProd_32f(pSrc1, pSrc2, len, pDp); });
}

nrxStatus nrxsDotProd_32fc(const nrx32fc* pSrc1, const nrx32fc* pSrc2, int len, nrx32fc* pDp) {
  return checkedDot(pSrc1, pSrc2, len, pDp, [&] { DotProd_32fc(pSrc1, pSrc2, len, pDp); });
}

nrxStatus nrxsDotProd_32f32fc(const float* pSrc1, const nrx32fc* pSrc2, int len, nrx32fc* pDp) {
  return checkedDot(pSrc1, pSrc2, len, pDp, [&] { DotProd_32f32fc(pSrc1, pSrc2, len, pDp); });
}

nrxStatus nrxsDotProd_64f(const double* pSrc1, const double* pSrc2, int len, double* pDp) {
  return checkedDot(pSrc1, pSrc2, len, pDp, [&] { DotProd_64f(pSrc1, pSrc2, len, pDp); });
}

nrxStatus nrxsDotProd_64fc(const nrx64fc* pSrc1, const nrx64fc* pSrc2, int len, nrx64fc* pDp) {
  return checkedDot(pSrc1, pSrc2, len, pDp, [&] { DotProd_64fc(pSrc1, pSrc2, len, pDp); });
}

nrxStatus nrxsDotProd_64f64fc(const double* pSrc1, const nrx64fc* pSrc2, int len, nrx64fc* pDp) {
  return checkedDot(pSrc1, pSrc2, len, pDp, [&] { DotProd_64f64fc(pSrc1, pSrc2, len, pDp); });
}

nrxStatus nrxsDotProd_16s64s(const int16_t* pSrc1, const int16_t* pSrc2, int len, int64_t* pDp) {
  return checkedDot(pSrc1, pSrc2, len, pDp, [&] { DotProd_16s64s(pSrc1, pSrc2, len, pDp); });
}

nrxStatus nrxsDotProd_16sc64sc(const nrx16sc* pSrc1, const nrx16sc* pSrc2, int len, nrx64sc* pDp) {
  return checkedDot(pSrc1, pSrc2, len, pDp, [&] { DotProd_16sc64sc(pSrc1, pSrc2, len, pDp); });
}

nrxStatus nrxsDotProd_16s16sc64sc(const int16_t* pSrc1, const nrx16sc* pSrc2, int len, nrx64sc* pDp) {
  return checkedDot(pSrc1, pSrc2, len, pDp, [&] { DotProd_16s16sc64sc(pSrc1, pSrc2, len, pDp); });
}

nrxStatus nrxsDotProd_16s_Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int len, int16_t* pDp, int scaleFactor) {
  return checkedDot(pSrc1, pSrc2, len, pDp, [&] {
    int64_t r = 0;
    DotProd_16s64s(pSrc1, pSrc2, len, &r);
    storeElement(pDp, scaleDot(r, scaleFactor));
  });
}

nrxStatus nrxsDotProd_16sc_Sfs(const nrx16sc* pSrc1, const nrx16sc* pSrc2, int len, nrx16sc* pDp, int scaleFactor) {
  return checkedDot(pSrc1, pSrc2, len, pDp, [&] {
    nrx64sc r{0, 0};
    DotProd_16sc64sc(pSrc1, pSrc2, len, &r);
    storeElement(pDp, nrx16sc{scaleDot(r.re, scaleFactor), scaleDot(r.im, scaleFactor)});
  });
}

nrxStatus nrxsDotProd_16s16sc_Sfs(const int16_t* pSrc1, const nrx16sc* pSrc2, int len, nrx16sc* pDp,
                                  int scaleFactor) {
  return checkedDot(pSrc1, pSrc2, len, pDp, [&] {
    nrx64sc r{0, 0};
    DotProd_16s16sc64sc(pSrc1, pSrc2, len, &r);
    storeElement(pDp, nrx16sc{scaleDot(r.re, scaleFactor), scaleDot(r.im, scaleFactor)});
  });
}

nrxStatus nrxsDotProd_16s32f(const int16_t* pSrc1, const int16_t* pSrc2, int len, float* pDp) {
  return checkedDot(pSrc1, pSrc2, len, pDp, [&] {
    int64_t r = 0;
    DotProd_16s64s(pSrc1, pSrc2, len, &r);
    storeElement(pDp, nrx::stats::x87Int64ToFloat(r));
  });
}

nrxStatus nrxsDotProd_16s16sc32fc(const int16_t* pSrc1, const nrx16sc* pSrc2, int len, nrx32fc* pDp) {
  return checkedDot(pSrc1, pSrc2, len, pDp, [&] {
    nrx64sc r{0, 0};
    DotProd_16s16sc64sc(pSrc1, pSrc2, len, &r);
    storeElement(pDp, nrx32fc{nrx::stats::x87Int64ToFloat(r.re), nrx::stats::x87Int64ToFloat(r.im)});
  });
}

nrxStatus nrxsDotProd_16sc32fc(const nrx16sc* pSrc1, const nrx16sc* pSrc2, int len, nrx32fc* pDp) {
  return checkedDot(pSrc1, pSrc2, len, pDp, [&] {
    nrx64sc r{0, 0};
    DotProd_16sc64sc(pSrc1, pSrc2, len, &r);
    storeElement(pDp, nrx32fc{nrx::stats::x87Int64ToFloat(r.re), nrx::stats::x87Int64ToFloat(r.im)});
  });
}

}  // extern "C"
