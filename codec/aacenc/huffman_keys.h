/* The packed keys of the spectrum books (the formula in huffman.h), shared
 * by the codebook search and the spectral data writer. Internal to the
 * encoder: SSE2 only, so the tests include it as well. */
#ifndef QAST_CODEC_AACENC_HUFFMAN_KEYS_H
#define QAST_CODEC_AACENC_HUFFMAN_KEYS_H

#include <emmintrin.h>
#include <stdint.h>

#include "codec/aacenc/huffman.h"

namespace aacenc_keys {

/* Four keys from the low 16 bits of four 32-bit lanes: sign-extended from
 * their low halves first, the lanes pass the saturating pack unchanged. */
static inline void storeKeys(int16_t* keys, __m128i k) {
  const __m128i low = _mm_srai_epi32(_mm_slli_epi32(k, 16), 16);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(keys), _mm_packs_epi32(low, low));
}

static inline __m128i load8(const int16_t* x) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(x)); }

/* The keys of `tuples` tuples of the signed values from x on (four values a
 * tuple for AACENC_VLC_QUAD, else two) for a book of shift s and offset o;
 * returns `tuples`. Each key is the formula in int, truncated to 16 bits.
 * Four keys at a time by one multiply-add of the values with the powers of
 * two and the offsets added as one constant: the same integers, as a value
 * times 2^(3s) stays far inside int32 (s <= 3 for the quadruple books, s <= 5
 * for the pair books). */
static inline int packKeys(const int16_t* x, int tuples, int kind, int s, int o, int16_t* keys) {
  const int16_t w1 = static_cast<int16_t>(1 << s);
  int n = 0;
  if (kind == AACENC_VLC_QUAD) {
    const int16_t w2 = static_cast<int16_t>(1 << (2 * s));
    const int16_t w3 = static_cast<int16_t>(1 << (3 * s));
    const __m128i weights = _mm_setr_epi16(w3, w2, w1, 1, w3, w2, w1, 1);
    const __m128i bias = _mm_set1_epi32(o * w2 + o * w1 + o);
    for (; n + 4 <= tuples; n += 4, x += 16) {
      const __m128 a = _mm_castsi128_ps(_mm_madd_epi16(load8(x), weights));
      const __m128 b = _mm_castsi128_ps(_mm_madd_epi16(load8(x + 8), weights));
      // The two halves of each quadruple's sum side by side, for one add.
      const __m128i first = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
      const __m128i second = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
      storeKeys(keys + n, _mm_add_epi32(_mm_add_epi32(first, second), bias));
    }
    for (; n < tuples; ++n, x += 4) {
      keys[n] = static_cast<int16_t>(x[0] * w3 + (x[1] + o) * w2 + (x[2] + o) * w1 + (x[3] + o));
    }
    return n;
  }
  const __m128i weights = _mm_setr_epi16(w1, 1, w1, 1, w1, 1, w1, 1);
  const __m128i bias = _mm_set1_epi32(o);
  for (; n + 4 <= tuples; n += 4, x += 8) {
    storeKeys(keys + n, _mm_add_epi32(_mm_madd_epi16(load8(x), weights), bias));
  }
  for (; n < tuples; ++n, x += 2) keys[n] = static_cast<int16_t>(x[0] * w1 + (x[1] + o));
  return n;
}

}  // namespace aacenc_keys

#endif
