// The eight-float and four-double operations the AVX and AVX2 lane
// policies share: every one is an AVX instruction on a whole ymm register.
// Included only through sincos_lanes_avx.h and sincos_lanes_avx2.h, by
// sources built with at least -mavx.
#ifndef NRX_VMATH_SINCOS_LANES_YMM_H
#define NRX_VMATH_SINCOS_LANES_YMM_H

#include <immintrin.h>

#include <cstdint>

#include "primitives/vmath/sincos_lanes_xmm.h"

namespace nrx {
namespace vmath {
namespace {

// Derived supplies I, asI, lowIndices and highIndices.
template <class Derived>
struct YmmFloatLanes {
  using F = __m256;
  using D = __m256d;  // four doubles

  // The upper halves of every vector register cleared, before a call out
  // of the kernel. The compiler places its own clearing only where it sees
  // the register state change; after a call into a local function that
  // leaves the upper halves alone it takes them for clear and may call on
  // without one.
  static void beforeCallOut() { _mm256_zeroupper(); }

  // ---- Floats ----
  static F load(const float* p) { return _mm256_loadu_ps(p); }
  static void store(float* p, F v) { _mm256_storeu_ps(p, v); }
  static F bitsF(uint32_t b) { return _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(b))); }
  static F add(F a, F b) { return _mm256_add_ps(a, b); }
  static F sub(F a, F b) { return _mm256_sub_ps(a, b); }
  static F mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F andF(F a, F b) { return _mm256_and_ps(a, b); }
  static F orF(F a, F b) { return _mm256_or_ps(a, b); }
  static F xorF(F a, F b) { return _mm256_xor_ps(a, b); }
  // All ones where a <= b does not hold, unordered included.
  static F cmpNotLe(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_NLE_UQ); }
  static F cmpEq(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
  static unsigned mask8(F m) { return static_cast<unsigned>(_mm256_movemask_ps(m)); }
  static F select(F m, F a, F b) { return _mm256_blendv_ps(b, a, m); }

  // ---- Doubles, on lanes 0 to 3 or 4 to 7 ----
  static D toDoubleLo(F a) { return _mm256_cvtps_pd(_mm256_castps256_ps128(a)); }
  static D toDoubleHi(F a) { return _mm256_cvtps_pd(_mm256_extractf128_ps(a, 1)); }
  static F fromDoubles(D lo, D hi) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(lo)), _mm256_cvtpd_ps(hi), 1);
  }
  static D bitsD(uint64_t b) { return _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(b))); }
  static D addD(D a, D b) { return _mm256_add_pd(a, b); }
  static D subD(D a, D b) { return _mm256_sub_pd(a, b); }
  static D mulD(D a, D b) { return _mm256_mul_pd(a, b); }

  // ---- Table rows, fetched lane by lane: rows k and k + 4 share a
  // register, so the in-lane transpose gives whole columns ----
  template <typename Row, typename I>
  static void gatherRowsF(const Row* table, I idx, F& c0, F& c1, F& c2, F& c3) {
    __m128 a0, a1, a2, a3, b0, b1, b2, b3;
    loadRows4(table, Derived::lowIndices(idx), a0, a1, a2, a3);
    loadRows4(table, Derived::highIndices(idx), b0, b1, b2, b3);
    const F r0 = _mm256_insertf128_ps(_mm256_castps128_ps256(a0), b0, 1);
    const F r1 = _mm256_insertf128_ps(_mm256_castps128_ps256(a1), b1, 1);
    const F r2 = _mm256_insertf128_ps(_mm256_castps128_ps256(a2), b2, 1);
    const F r3 = _mm256_insertf128_ps(_mm256_castps128_ps256(a3), b3, 1);
    const F t0 = _mm256_unpacklo_ps(r0, r1);
    const F t1 = _mm256_unpacklo_ps(r2, r3);
    const F t2 = _mm256_unpackhi_ps(r0, r1);
    const F t3 = _mm256_unpackhi_ps(r2, r3);
    c0 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
    c1 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
    c2 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
    c3 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
  }
  template <typename Row, typename I>
  static void gatherRows(const Row* table, I idx, I& c0, I& c1, I& c2, I& c3) {
    F f0, f1, f2, f3;
    gatherRowsF(table, idx, f0, f1, f2, f3);
    c0 = Derived::asI(f0);
    c1 = Derived::asI(f1);
    c2 = Derived::asI(f2);
    c3 = Derived::asI(f3);
  }
};

}  // namespace
}  // namespace vmath
}  // namespace nrx

#endif
