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

struct Avx2Lanes : YmmFloatLanes<Avx2Lanes> {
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

  // The row indices of lanes 0 to 3 and 4 to 7.
  static __m128i lowIndices(I a) { return _mm256_castsi256_si128(a); }
  static __m128i highIndices(I a) { return _mm256_extracti128_si256(a, 1); }
};

}  // namespace
}  // namespace vmath
}  // namespace nrx

#endif
