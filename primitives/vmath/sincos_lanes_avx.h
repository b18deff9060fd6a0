// The lane policy of the AVX vector sine and cosine kernels: eight floats
// and four doubles per ymm register; the integer steps, which AVX offers
// only on four lanes, run on the two halves. Included only by sources built
// with -mavx and without -mfma.
#ifndef NRX_VMATH_SINCOS_LANES_AVX_H
#define NRX_VMATH_SINCOS_LANES_AVX_H

#include <immintrin.h>

#include <cstdint>

#include "primitives/vmath/sincos_lanes_ymm.h"

namespace nrx {
namespace vmath {
namespace {

struct AvxLanes : YmmFloatLanes {
  struct I {
    __m128i lo;
    __m128i hi;
  };

  static constexpr bool kFma = false;
  static constexpr int kLanes = 8;

  static I asI(F a) {
    return {_mm_castps_si128(_mm256_castps256_ps128(a)), _mm_castps_si128(_mm256_extractf128_ps(a, 1))};
  }
  static F asF(I a) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_castsi128_ps(a.lo)), _mm_castsi128_ps(a.hi), 1);
  }

  // ---- 32-bit and 64-bit integer lanes, half by half ----
  static I bitsI(uint32_t b) {
    const __m128i v = _mm_set1_epi32(static_cast<int>(b));
    return {v, v};
  }
  static I bits64(uint64_t b) {
    const __m128i v = _mm_set1_epi64x(static_cast<long long>(b));
    return {v, v};
  }
  static I andI(I a, I b) { return {_mm_and_si128(a.lo, b.lo), _mm_and_si128(a.hi, b.hi)}; }
  static I orI(I a, I b) { return {_mm_or_si128(a.lo, b.lo), _mm_or_si128(a.hi, b.hi)}; }
  static I srl32(I a, int n) { return {_mm_srli_epi32(a.lo, n), _mm_srli_epi32(a.hi, n)}; }
  static I sll32(I a, int n) { return {_mm_slli_epi32(a.lo, n), _mm_slli_epi32(a.hi, n)}; }
  static I srl64(I a, int n) { return {_mm_srli_epi64(a.lo, n), _mm_srli_epi64(a.hi, n)}; }
  static I sll64(I a, int n) { return {_mm_slli_epi64(a.lo, n), _mm_slli_epi64(a.hi, n)}; }
  static I add64(I a, I b) { return {_mm_add_epi64(a.lo, b.lo), _mm_add_epi64(a.hi, b.hi)}; }
  // The full 64-bit products of the even 32-bit lanes.
  static I mulEven(I a, I b) { return {_mm_mul_epu32(a.lo, b.lo), _mm_mul_epu32(a.hi, b.hi)}; }
  // The odd 32-bit lanes moved down into the even ones.
  static I oddToEven(I a) { return {_mm_srli_epi64(a.lo, 32), _mm_srli_epi64(a.hi, 32)}; }

  template <typename Row>
  static void gatherRowsF(const Row* table, I idx, F& c0, F& c1, F& c2, F& c3) {
    YmmFloatLanes::gatherRowsF(table, idx.lo, idx.hi, c0, c1, c2, c3);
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
