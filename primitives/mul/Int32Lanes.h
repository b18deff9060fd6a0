// Signed 64-bit lanes for the 32-bit real and complex products: exact
// products of 32-bit values, the plain and _Bound kinds on them, the
// replacement of the one complex sum that wraps, and the 4- and 8-byte
// accesses that gather and scatter the parts at any address.
//
//   const __m128i x = products(load2(a), load2(b));    // two exact products
//   store2(d, lanesOf(Plain{}, x));                    // clamped, one 8-byte store
//
// SSE4.1 has no signed 64-bit greater-than, so every comparison is taken
// from the sign of a 64-bit difference, corrected where the operands'
// signs differ; PBLENDVB then selects by that sign spread over the lane.
#ifndef NRX_MUL_INT32LANES_H
#define NRX_MUL_INT32LANES_H

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "primitives/mul/Int32Kinds.h"
#include "primitives/mul/MulAccess.h"

namespace nrx {
namespace mul {
namespace i32 {

// All ones in each 64-bit lane whose value is negative, else zero.
inline __m128i signMask64(__m128i x) {
  return _mm_shuffle_epi32(_mm_srai_epi32(x, 31), _MM_SHUFFLE(3, 3, 1, 1));
}

// Signed 64-bit comparisons. In general a < b is the sign of
// a ^ andnot(a ^ b, (a - b) ^ a): the sign of the difference where a and
// b agree in sign, else the sign of a. With b a constant of known sign the
// exclusive-ors fold away:
//   x > 2147483647:  sign of andnot(x, 2147483647 - x)  (x >= 0 and the difference negative)
//   x < -2147483648: sign of x & (x + 2147483648)       (x < 0 and the difference negative)
//   x < 0:           sign of x
// which hold for every 64-bit x: the difference can only overflow where
// the sign of x already settles the answer.
inline __m128i max64() { return _mm_set1_epi64x(INT32_MAX); }
inline __m128i min64() { return _mm_set1_epi64x(INT32_MIN); }

inline __m128i aboveMax(__m128i x) { return signMask64(_mm_andnot_si128(x, _mm_sub_epi64(max64(), x))); }
inline __m128i belowMin(__m128i x) { return signMask64(_mm_and_si128(x, _mm_sub_epi64(x, min64()))); }

// Each lane clamped to the 32-bit range.
inline __m128i clampLanes(__m128i x) {
  return _mm_blendv_epi8(_mm_blendv_epi8(x, max64(), aboveMax(x)), min64(), belowMin(x));
}

// 0 for a zero lane, else the bound of its sign; the replaced imaginary
// sum 2^63 - 1 is positive.
inline __m128i boundLanes(__m128i x) {
  const __m128i bound = _mm_blendv_epi8(max64(), min64(), signMask64(x));
  return _mm_andnot_si128(_mm_cmpeq_epi64(x, _mm_setzero_si128()), bound);
}

// The imaginary sum 2^63, read as -2^63 after the lane addition wrapped,
// becomes 2^63 - 1; no true sum is -2^63.
inline __m128i replaceWrapped(__m128i sum) {
  const __m128i wrapped = _mm_cmpeq_epi64(sum, _mm_set1_epi64x(INT64_MIN));
  return _mm_blendv_epi8(sum, _mm_set1_epi64x(INT64_MAX), wrapped);
}

// The kinds that have vector loops, on 64-bit lanes; the others run as
// scalar 64-bit code.
inline __m128i lanesOf(Plain, __m128i x) { return clampLanes(x); }
inline __m128i lanesOf(Bound, __m128i x) { return boundLanes(x); }
template <class K>
constexpr bool kHasLanes = std::is_same_v<K, Plain> || std::is_same_v<K, Bound>;

// Exact products of the low 32 bits of each lane, sign-extended values.
inline __m128i products(__m128i a, __m128i b) { return _mm_mul_epi32(a, b); }

// The parts of two complex products, the real parts of both operands in
// one register each and the imaginary parts in another (lane by lane as
// realPart and imaginaryPart).
inline __m128i realLanes(__m128i ar, __m128i ai, __m128i br, __m128i bi) {
  return _mm_sub_epi64(products(ar, br), products(ai, bi));
}
template <bool kReplace>
inline __m128i imaginaryLanes(__m128i ar, __m128i ai, __m128i br, __m128i bi) {
  const __m128i sum = _mm_add_epi64(products(ar, bi), products(ai, br));
  if constexpr (kReplace) return replaceWrapped(sum);
  return sum;
}

// Two 32-bit values sign-extended to 64-bit lanes: from one 8-byte load,
// or gathered by two 4-byte loads.
inline __m128i load2(const uint8_t* p) {
  return _mm_cvtepi32_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
inline __m128i gather2(const uint8_t* p0, const uint8_t* p1) {
  return _mm_cvtepi32_epi64(_mm_insert_epi32(_mm_cvtsi32_si128(loadUnaligned<int32_t>(p0)), loadUnaligned<int32_t>(p1), 1));
}

// The low 32-bit halves of the lanes of x01, then of x23, as four dwords;
// of x01 alone, in the low 8 bytes.
inline __m128i lowHalves(__m128i x01) { return _mm_shuffle_epi32(x01, _MM_SHUFFLE(3, 1, 2, 0)); }
inline __m128i lowHalves(__m128i x01, __m128i x23) {
  return _mm_blend_epi16(lowHalves(x01), _mm_shuffle_epi32(x23, _MM_SHUFFLE(2, 0, 3, 1)), 0xF0);
}

// The two results of lanes x: one 8-byte store, or two 4-byte stores.
inline void store2(uint8_t* p, __m128i x) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), lowHalves(x)); }
inline void scatter2(uint8_t* p0, uint8_t* p1, __m128i x) {
  storeUnaligned<int32_t>(p0, _mm_cvtsi128_si32(x));
  storeUnaligned<int32_t>(p1, _mm_extract_epi32(x, 2));
}

}  // namespace i32
}  // namespace mul
}  // namespace nrx

#endif
