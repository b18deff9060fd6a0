// The lane policy of the AVX2 vector sine and cosine kernels: eight floats,
// eight 32-bit integers or four doubles per ymm register, and the fused
// multiply-adds the AVX2 kernels use where their recipe fuses. Included
// only by sources built with -mavx2 -mfma.
#ifndef NRX_VMATH_SINCOS_LANES_AVX2_H
#define NRX_VMATH_SINCOS_LANES_AVX2_H

#include <immintrin.h>

#include <cstdint>

#include "primitives/vmath/sincos_lanes_ymm.h"

namespace nrx {
namespace vmath {
namespace {

struct Avx2Lanes : YmmFloatLanes {
  using I = __m256i;

  static constexpr bool kFma = true;
  static constexpr int kLanes = 8;

  static I asI(F a) { return _mm256_castps_si256(a); }
  static F asF(I a) { return _mm256_castsi256_ps(a); }

  // a * b + c and c - a * b, each rounded once.
  static F fmadd(F a, F b, F c) { return _mm256_fmadd_ps(a, b, c); }
  static F fnmadd(F a, F b, F c) { return _mm256_fnmadd_ps(a, b, c); }
  static D fmaddD(D a, D b, D c) { return _mm256_fmadd_pd(a, b, c); }
  static D fnmaddD(D a, D b, D c) { return _mm256_fnmadd_pd(a, b, c); }

  // ---- 32-bit and 64-bit integer lanes ----
  static I bitsI(uint32_t b) { return _mm256_set1_epi32(static_cast<int>(b)); }
  static I bits64(uint64_t b) { return _mm256_set1_epi64x(static_cast<long long>(b)); }
  static I andI(I a, I b) { return _mm256_and_si256(a, b); }
  static I orI(I a, I b) { return _mm256_or_si256(a, b); }
  static I srl32(I a, int n) { return _mm256_srli_epi32(a, n); }
  static I sll32(I a, int n) { return _mm256_slli_epi32(a, n); }
  static I srl64(I a, int n) { return _mm256_srli_epi64(a, n); }
  static I sll64(I a, int n) { return _mm256_slli_epi64(a, n); }
  static I add64(I a, I b) { return _mm256_add_epi64(a, b); }
  // The full 64-bit products of the even 32-bit lanes.
  static I mulEven(I a, I b) { return _mm256_mul_epu32(a, b); }
  // The odd 32-bit lanes moved down into the even ones.
  static I oddToEven(I a) { return _mm256_srli_epi64(a, 32); }

  template <typename Row>
  static void gatherRowsF(const Row* table, I idx, F& c0, F& c1, F& c2, F& c3) {
    YmmFloatLanes::gatherRowsF(table, _mm256_castsi256_si128(idx), _mm256_extracti128_si256(idx, 1), c0, c1, c2, c3);
  }
  template <typename Row>
  static void gatherRows(const Row* table, I idx, I& c0, I& c1, I& c2, I& c3) {
    F f0, f1, f2, f3;
    gatherRowsF(table, idx, f0, f1, f2, f3);
    c0 = asI(f0);
    c1 = asI(f1);
    c2 = asI(f2);
    c3 = asI(f3);
  }
};

}  // namespace
}  // namespace vmath
}  // namespace nrx

#endif
