// The lane policy of the four-lane vector sine and cosine kernels: a block
// of eight floats is two SSE2 registers, four doubles are two more, and
// every operation runs on both halves. SSE2 instructions only; included
// only by the kernels' SSE2 sources, which are built without SSE3.
#ifndef NRX_VMATH_SINCOS_LANES_SSE2_H
#define NRX_VMATH_SINCOS_LANES_SSE2_H

#include <emmintrin.h>

#include <cstdint>

#include "primitives/vmath/sincos_lanes_xmm.h"

namespace nrx {
namespace vmath {
namespace {

struct Sse2Lanes : XmmPairInts {
  struct F {
    __m128 lo;
    __m128 hi;
  };
  struct D {  // four doubles
    __m128d lo;
    __m128d hi;
  };

  static constexpr bool kFma = false;
  static constexpr int kLanes = 8;

  // Nothing to clear before a call out: SSE2 code leaves the upper halves alone.
  static void beforeCallOut() {}

  // ---- Floats ----
  static F load(const float* p) { return {_mm_loadu_ps(p), _mm_loadu_ps(p + 4)}; }
  static void store(float* p, F v) {
    _mm_storeu_ps(p, v.lo);
    _mm_storeu_ps(p + 4, v.hi);
  }
  static F bitsF(uint32_t b) {
    const __m128 v = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(b)));
    return {v, v};
  }
  static F add(F a, F b) { return {_mm_add_ps(a.lo, b.lo), _mm_add_ps(a.hi, b.hi)}; }
  static F sub(F a, F b) { return {_mm_sub_ps(a.lo, b.lo), _mm_sub_ps(a.hi, b.hi)}; }
  static F mul(F a, F b) { return {_mm_mul_ps(a.lo, b.lo), _mm_mul_ps(a.hi, b.hi)}; }
  static F andF(F a, F b) { return {_mm_and_ps(a.lo, b.lo), _mm_and_ps(a.hi, b.hi)}; }
  static F orF(F a, F b) { return {_mm_or_ps(a.lo, b.lo), _mm_or_ps(a.hi, b.hi)}; }
  static F xorF(F a, F b) { return {_mm_xor_ps(a.lo, b.lo), _mm_xor_ps(a.hi, b.hi)}; }
  // All ones where a <= b does not hold, unordered included.
  static F cmpNotLe(F a, F b) { return {_mm_cmpnle_ps(a.lo, b.lo), _mm_cmpnle_ps(a.hi, b.hi)}; }
  static F cmpEq(F a, F b) { return {_mm_cmpeq_ps(a.lo, b.lo), _mm_cmpeq_ps(a.hi, b.hi)}; }
  static unsigned mask8(F m) {
    return static_cast<unsigned>(_mm_movemask_ps(m.lo)) | (static_cast<unsigned>(_mm_movemask_ps(m.hi)) << 4);
  }
  static F select(F m, F a, F b) {
    return {_mm_or_ps(_mm_and_ps(m.lo, a.lo), _mm_andnot_ps(m.lo, b.lo)),
            _mm_or_ps(_mm_and_ps(m.hi, a.hi), _mm_andnot_ps(m.hi, b.hi))};
  }
  static I asI(F a) { return {_mm_castps_si128(a.lo), _mm_castps_si128(a.hi)}; }
  static F asF(I a) { return {_mm_castsi128_ps(a.lo), _mm_castsi128_ps(a.hi)}; }

  // ---- Doubles, on lanes 0 to 3 or 4 to 7 ----
  static D toDoubleLo(F a) { return {_mm_cvtps_pd(a.lo), _mm_cvtps_pd(_mm_movehl_ps(a.lo, a.lo))}; }
  static D toDoubleHi(F a) { return {_mm_cvtps_pd(a.hi), _mm_cvtps_pd(_mm_movehl_ps(a.hi, a.hi))}; }
  static F fromDoubles(D lo, D hi) {
    return {_mm_movelh_ps(_mm_cvtpd_ps(lo.lo), _mm_cvtpd_ps(lo.hi)),
            _mm_movelh_ps(_mm_cvtpd_ps(hi.lo), _mm_cvtpd_ps(hi.hi))};
  }
  static D bitsD(uint64_t b) {
    const __m128d v = _mm_castsi128_pd(_mm_set1_epi64x(static_cast<long long>(b)));
    return {v, v};
  }
  static D addD(D a, D b) { return {_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)}; }
  static D subD(D a, D b) { return {_mm_sub_pd(a.lo, b.lo), _mm_sub_pd(a.hi, b.hi)}; }
  static D mulD(D a, D b) { return {_mm_mul_pd(a.lo, b.lo), _mm_mul_pd(a.hi, b.hi)}; }

  // ---- Table rows, fetched lane by lane and transposed into columns ----
  template <typename Row>
  static void gatherRows(const Row* table, I idx, I& c0, I& c1, I& c2, I& c3) {
    __m128 a0, a1, a2, a3, b0, b1, b2, b3;
    loadRows4(table, idx.lo, a0, a1, a2, a3);
    loadRows4(table, idx.hi, b0, b1, b2, b3);
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
    c0 = asI(F{a0, b0});
    c1 = asI(F{a1, b1});
    c2 = asI(F{a2, b2});
    c3 = asI(F{a3, b3});
  }
  template <typename Row>
  static void gatherRowsF(const Row* table, I idx, F& c0, F& c1, F& c2, F& c3) {
    I i0, i1, i2, i3;
    gatherRows(table, idx, i0, i1, i2, i3);
    c0 = asF(i0);
    c1 = asF(i1);
    c2 = asF(i2);
    c3 = asF(i3);
  }
};

}  // namespace
}  // namespace vmath
}  // namespace nrx

#endif
