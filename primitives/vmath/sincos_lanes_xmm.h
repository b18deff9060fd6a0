// The SSE2 pieces every lane policy of the vector sine and cosine shares:
// eight 32-bit integer lanes as two xmm registers, for the SSE2 kernels and
// for the AVX kernels, which have no eight-lane integer instructions; and
// the fetch of four table rows by the indices in a register. SSE2
// intrinsics only; under -mavx they compile to their VEX forms.
#ifndef NRX_VMATH_SINCOS_LANES_XMM_H
#define NRX_VMATH_SINCOS_LANES_XMM_H

#include <emmintrin.h>

#include <cstdint>

namespace nrx {
namespace vmath {
namespace {

// The rows of table at the four indices in v, as four registers. The
// indices move to integer registers through two 64-bit moves: a vector
// store read back lane by lane would stall on the store's forwarding, once
// for every fetch.
template <typename Row>
inline void loadRows4(const Row* table, __m128i v, __m128& r0, __m128& r1, __m128& r2, __m128& r3) {
  const uint64_t lo = static_cast<uint64_t>(_mm_cvtsi128_si64(v));
  const uint64_t hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
  r0 = _mm_load_ps(reinterpret_cast<const float*>(table + static_cast<uint32_t>(lo)));
  r1 = _mm_load_ps(reinterpret_cast<const float*>(table + (lo >> 32)));
  r2 = _mm_load_ps(reinterpret_cast<const float*>(table + static_cast<uint32_t>(hi)));
  r3 = _mm_load_ps(reinterpret_cast<const float*>(table + (hi >> 32)));
}

// Eight 32-bit or four 64-bit integer lanes, half by half.
struct XmmPairInts {
  struct I {
    __m128i lo;
    __m128i hi;
  };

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
};

}  // namespace
}  // namespace vmath
}  // namespace nrx

#endif
