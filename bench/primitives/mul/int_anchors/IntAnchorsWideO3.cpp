// Anchor O3v: the 32-bit real and complex scaled products written with
// SSE4.1 intrinsics, four result parts per pass (two complex elements).
// The products are exact: _mm_mul_epi32 multiplies lanes 0 and 2, a 64-bit
// shift brings the odd lanes down, and the complex parts are summed in
// 64-bit lanes. The one imaginary sum past the signed 64-bit range, 2^63
// from four parts of -2^31, reads as -2^63 and is stepped back to 2^63 - 1,
// which rounds alike under every scale factor. Scaling by 2^-sf rounds ties
// to even from the floor quotient and the remainder, so no sum overflows;
// SSE4.1 has no 64-bit arithmetic shift, so it is a logical shift between
// two sign flips. Saturation keeps a lane's low half where its high half is
// the sign of the low one. Scale factors from 64 give zeros, and below -32
// every non-zero value saturates as at -32.
//
// nrxsMul_32s_Sfs writes a double-precision result, which for a few
// products beyond 2^53 at scale factors 23 to 62 lies one away from the
// exactly rounded one; its anchor computes that double result the same way
// (2^-sf times one factor, times the other, clamped, converted under the
// caller's rounding mode, round to nearest for the benchmark), so that it
// gives the library's values for every input.
#include <smmintrin.h>

#include <cmath>

#include "bench/primitives/mul/int_anchors/IntAnchors.h"

namespace mulintanchor {
namespace wide {
namespace {

// How one call scales: the kind and its constants, formed once.
struct Scale {
  enum Kind { kZero, kPlain, kRound, kShiftLeft } kind;
  __m128i count;     // sf when rounding, -sf (at most 32) when shifting left
  __m128i mask;      // 2^sf - 1, the remainder's bits
  __m128i halfLess;  // 2^(sf - 1) - 1
};

Scale scaleOf(int sf) {
  Scale s{Scale::kPlain, _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  if (sf >= 64) {
    s.kind = Scale::kZero;
  } else if (sf > 0) {
    s.kind = Scale::kRound;
    s.count = _mm_cvtsi32_si128(sf);
    s.mask = _mm_set1_epi64x(static_cast<long long>((uint64_t{1} << sf) - 1));
    s.halfLess = _mm_set1_epi64x(static_cast<long long>((uint64_t{1} << (sf - 1)) - 1));
  } else if (sf < 0) {
    s.kind = Scale::kShiftLeft;
    s.count = _mm_cvtsi32_si128(sf < -32 ? 32 : -sf);
  }
  return s;
}

// All ones in the 64-bit lanes that are negative.
inline __m128i sign64(__m128i x) { return _mm_shuffle_epi32(_mm_srai_epi32(x, 31), _MM_SHUFFLE(3, 3, 1, 1)); }

inline __m128i sra64(__m128i x, __m128i count) {
  const __m128i s = sign64(x);
  return _mm_xor_si128(_mm_srl_epi64(_mm_xor_si128(x, s), count), s);
}

// x / 2^sf rounded to nearest, ties to even: the floor quotient q and the
// remainder r in [0, 2^sf); q gains one when r + 2^(sf-1) - 1 + (q & 1)
// reaches 2^sf. That sum is below 2^64, so it is read unsigned.
inline __m128i roundShift(__m128i x, const Scale& s) {
  const __m128i q = sra64(x, s.count);
  const __m128i r = _mm_and_si128(x, s.mask);
  const __m128i odd = _mm_and_si128(q, _mm_set1_epi64x(1));
  const __m128i t = _mm_add_epi64(_mm_add_epi64(r, s.halfLess), odd);
  return _mm_add_epi64(q, _mm_srl_epi64(t, s.count));
}

// The 32-bit values of four 64-bit lanes, each saturated: a lane fits when
// its high half is the sign of its low half, and otherwise becomes the bound
// of its sign.
inline __m128i saturate(__m128i lo, __m128i hi) {
  const __m128i fits = _mm_cmpeq_epi32(hi, _mm_srai_epi32(lo, 31));
  const __m128i bound = _mm_xor_si128(_mm_srai_epi32(hi, 31), _mm_set1_epi32(0x7FFFFFFF));
  return _mm_blendv_epi8(bound, lo, fits);
}

// The lanes of x0 and x1 interleaved: x0[0], x1[0], x0[1], x1[1].
inline __m128i saturateInterleaved(__m128i x0, __m128i x1) {
  const __m128i t0 = _mm_unpacklo_epi32(x0, x1);
  const __m128i t1 = _mm_unpackhi_epi32(x0, x1);
  return saturate(_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1));
}

// The lanes of x0 and x1 in order: x0[0], x0[1], x1[0], x1[1].
inline __m128i saturateInOrder(__m128i x0, __m128i x1) {
  const __m128 a = _mm_castsi128_ps(x0);
  const __m128 b = _mm_castsi128_ps(x1);
  return saturate(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                  _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
}

// Four exact values scaled and saturated, written interleaved as
// saturateInterleaved writes them.
inline __m128i scale4(__m128i x0, __m128i x1, const Scale& s) {
  switch (s.kind) {
    case Scale::kRound:
      return saturateInterleaved(roundShift(x0, s), roundShift(x1, s));
    case Scale::kShiftLeft: {
      // The value saturated first, so that the shifted one stays in 64 bits.
      const __m128i c = saturateInterleaved(x0, x1);
      const __m128i y0 = _mm_sll_epi64(_mm_cvtepi32_epi64(c), s.count);
      const __m128i y1 = _mm_sll_epi64(_mm_cvtepi32_epi64(_mm_srli_si128(c, 8)), s.count);
      return saturateInOrder(y0, y1);
    }
    case Scale::kPlain:
    case Scale::kZero:
      break;
  }
  return saturateInterleaved(x0, x1);
}

inline __m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline __m128i odd(__m128i v) { return _mm_srli_epi64(v, 32); }

// 2^63 read as -2^63 becomes 2^63 - 1.
inline __m128i stepBackWrapped(__m128i x) {
  return _mm_add_epi64(x, _mm_cmpeq_epi64(x, _mm_set1_epi64x(INT64_MIN)));
}

// The complex parts of two element pairs a, b (re, im, re, im), in 64-bit
// lanes: re = a.re b.re - a.im b.im, im = a.re b.im + a.im b.re.
inline __m128i complex2(__m128i a, __m128i b, const Scale& s) {
  const __m128i re = _mm_sub_epi64(_mm_mul_epi32(a, b), _mm_mul_epi32(odd(a), odd(b)));
  const __m128i im = stepBackWrapped(_mm_add_epi64(_mm_mul_epi32(a, odd(b)), _mm_mul_epi32(odd(a), b)));
  return scale4(re, im, s);
}

// The four products of two vectors of four factors, in order.
inline __m128i real4(__m128i a, __m128i b, const Scale& s) {
  return scale4(_mm_mul_epi32(a, b), _mm_mul_epi32(odd(a), odd(b)), s);
}

// The real factors of two elements (r0, r1 in the low lanes) by two complex
// elements.
inline __m128i realByComplex2(__m128i r, __m128i b, const Scale& s) {
  const __m128i rr = _mm_unpacklo_epi32(r, r);
  return scale4(_mm_mul_epi32(rr, b), _mm_mul_epi32(rr, odd(b)), s);
}

template <typename T>
void zero(T* d, size_t n) {
  for (size_t i = 0; i < n; ++i) d[i] = T{};
}

// One element of four bytes through the lanes.
inline __m128i load4(const void* p) { return _mm_cvtsi32_si128(*static_cast<const int32_t*>(p)); }
inline __m128i load8(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
inline void store8(void* p, __m128i v) { _mm_storel_epi64(static_cast<__m128i*>(p), v); }

// Two complex elements per pass, then the odd last one; `b(i, one)` gives
// the second operands of elements i and i + 1, or of element i alone.
template <typename B>
void complexLoop(const nrx32sc* a, B b, nrx32sc* d, size_t n, int sf) {
  const Scale s = scaleOf(sf);
  if (s.kind == Scale::kZero) return zero(d, n);
  size_t i = 0;
  for (; i + 2 <= n; i += 2) store(d + i, complex2(load(a + i), b(i, false), s));
  if (i < n) store8(d + i, complex2(load8(a + i), b(i, true), s));
}

// The double-precision product: 2^-sf is exact, one rounding of the product
// to 53 bits, the clamp before the conversion.
inline __m128i double2(__m128i a, __m128i b, __m128d scale) {
  const __m128d u = _mm_mul_pd(_mm_mul_pd(_mm_cvtepi32_pd(a), scale), _mm_cvtepi32_pd(b));
  return _mm_cvtpd_epi32(_mm_max_pd(_mm_min_pd(u, _mm_set1_pd(2147483647.0)), _mm_set1_pd(-2147483648.0)));
}

}  // namespace

void mulC32s(const int32_t* a, int32_t v, int32_t* d, size_t n, int sf) {
  const Scale s = scaleOf(sf);
  if (s.kind == Scale::kZero) return zero(d, n);
  const __m128i vv = _mm_set1_epi32(v);
  size_t i = 0;
  for (; i + 4 <= n; i += 4) store(d + i, real4(load(a + i), vv, s));
  for (; i < n; ++i) d[i] = _mm_cvtsi128_si32(real4(load4(a + i), vv, s));
}

void mul32s32sc(const int32_t* a, const nrx32sc* b, nrx32sc* d, size_t n, int sf) {
  const Scale s = scaleOf(sf);
  if (s.kind == Scale::kZero) return zero(d, n);
  size_t i = 0;
  for (; i + 2 <= n; i += 2) store(d + i, realByComplex2(load8(a + i), load(b + i), s));
  if (i < n) store8(d + i, realByComplex2(load4(a + i), load8(b + i), s));
}

void mulC32sc(const nrx32sc* a, nrx32sc v, nrx32sc* d, size_t n, int sf) {
  const __m128i vv = _mm_setr_epi32(v.re, v.im, v.re, v.im);
  complexLoop(a, [vv](size_t, bool) { return vv; }, d, n, sf);
}

void mul32sc(const nrx32sc* a, const nrx32sc* b, nrx32sc* d, size_t n, int sf) {
  complexLoop(a, [b](size_t i, bool one) { return one ? load8(b + i) : load(b + i); }, d, n, sf);
}

void mul32s(const int32_t* a, const int32_t* b, int32_t* d, size_t n, int sf) {
  if (sf >= 63) return zero(d, n);
  const __m128d scale = _mm_set1_pd(std::ldexp(1.0, -(sf < -32 ? -32 : sf)));
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i va = load(a + i);
    const __m128i vb = load(b + i);
    const __m128i lo = double2(va, vb, scale);
    const __m128i hi = double2(_mm_srli_si128(va, 8), _mm_srli_si128(vb, 8), scale);
    store(d + i, _mm_unpacklo_epi64(lo, hi));
  }
  for (; i < n; ++i) d[i] = _mm_cvtsi128_si32(double2(load4(a + i), load4(b + i), scale));
}

}  // namespace wide
}  // namespace mulintanchor
