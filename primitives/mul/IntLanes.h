// Lane arithmetic shared by the integer products and squares: exact
// products of 16-bit values in 32-bit lanes, the rounding of 32-bit lanes
// by the scale rule, and the kinds built on it.
//
//   const RoundLanes round(sf);                 // once per call, sf 1 .. 30
//   __m128i r = round.apply(products16Lo(x, y));
//
// A lane holds at most 2^30 + 2^29 during the rounding (for |p| <= 2^30),
// so no sum overflows; families with wider products halve them first.
#ifndef NRX_MUL_INTLANES_H
#define NRX_MUL_INTLANES_H

#include <smmintrin.h>

#include <cstdint>

#include "primitives/mul/IntScheme.h"

namespace nrx {
namespace mul {

// The exact products of the low (or high) four signed words of x and y as
// 32-bit lanes: each word paired with a zero word in the multiply-add, so
// its one overflowing case (two pairs of -32768 * -32768) never arises.
inline __m128i products16Lo(__m128i x, __m128i y) {
  const __m128i z = _mm_setzero_si128();
  return _mm_madd_epi16(_mm_unpacklo_epi16(x, z), _mm_unpacklo_epi16(y, z));
}
inline __m128i products16Hi(__m128i x, __m128i y) {
  const __m128i z = _mm_setzero_si128();
  return _mm_madd_epi16(_mm_unpackhi_epi16(x, z), _mm_unpackhi_epi16(y, z));
}

// The same from the low and high halves of the 16-bit products, for blocks
// that multiply eight words at once.
inline __m128i widenProductsLo(__m128i x, __m128i y) {
  return _mm_unpacklo_epi16(_mm_mullo_epi16(x, y), _mm_mulhi_epi16(x, y));
}
inline __m128i widenProductsHi(__m128i x, __m128i y) {
  return _mm_unpackhi_epi16(_mm_mullo_epi16(x, y), _mm_mulhi_epi16(x, y));
}

// floor((p + bit 1 of p) / 2): the scale rule at scale factor 1.
inline __m128i roundOneLanes(__m128i p) {
  const __m128i parity = _mm_and_si128(_mm_srli_epi32(p, 1), _mm_set1_epi32(1));
  return _mm_srai_epi32(_mm_add_epi32(p, parity), 1);
}

// floor((p + 2^(sf-1) - 1 + bit sf of p) / 2^sf): the scale rule at a
// positive scale factor, with its addend and shift formed once per call.
struct RoundLanes {
  __m128i addend;
  __m128i count;
  __m128i one;

  explicit RoundLanes(int sf)
      : addend(_mm_set1_epi32(static_cast<int32_t>((uint32_t{1} << (sf - 1)) - 1))),
        count(_mm_cvtsi32_si128(sf)),
        one(_mm_set1_epi32(1)) {}

  __m128i apply(__m128i p) const {
    const __m128i parity = _mm_and_si128(_mm_srl_epi32(p, count), one);
    return _mm_sra_epi32(_mm_add_epi32(_mm_add_epi32(p, addend), parity), count);
  }
};

// The kinds of scale factors 0, 1 and 2 to T on 32-bit product lanes, for a
// destination type T: lanes() for vectors (the caller packs or stores them
// with its own clamp), value() for one element by the scale rule.
template <typename T>
struct ExactKind {
  __m128i lanes(__m128i p) const { return p; }
  T value(int32_t p) const { return clampedValue<T>(p); }
};

template <typename T>
struct OneSfsKind {
  __m128i lanes(__m128i p) const { return roundOneLanes(p); }
  T value(int32_t p) const { return roundedValue<T>(p, 1); }
};

template <typename T>
struct PosSfsKind {
  int sf;
  RoundLanes round;
  explicit PosSfsKind(int scaleFactor) : sf(scaleFactor), round(scaleFactor) {}
  __m128i lanes(__m128i p) const { return round.apply(p); }
  T value(int32_t p) const { return roundedValue<T>(p, sf); }
};

}  // namespace mul
}  // namespace nrx

#endif
