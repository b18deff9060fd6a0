// The SSE4.1 path of the RGB-to-NV12 blit: 16 pixels of a pair of rows per
// step, the same integer rule as the plain path (see RgbToNv12.h).

#include <immintrin.h>

#include "RgbToNv12.h"

namespace android {
namespace rgb_to_nv12 {

namespace {

struct Constants {
  __m128i flip, lumaWeights, lumaBias, pairOrder, ones, ones16, cb, cr, chromaBias;

  explicit Constants(bool bgra)
      : flip(_mm_set1_epi8(char(0x80))),
        lumaWeights(_mm_set1_epi32(rgb_to_nv12::lumaWeights(bgra))),
        // The weights meet pixels less 128, so the bias adds 128 x 220 back.
        lumaBias(_mm_set1_epi16(int16_t(kYBias + 128 * (kYR + kYG + kYB)))),
        pairOrder(_mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15)),
        ones(_mm_set1_epi8(1)),
        ones16(_mm_set1_epi16(1)),
        cb(bgra ? _mm_setr_epi16(kCbB, kCbG, kCbR, 0, kCbB, kCbG, kCbR, 0)
                : _mm_setr_epi16(kCbR, kCbG, kCbB, 0, kCbR, kCbG, kCbB, 0)),
        cr(bgra ? _mm_setr_epi16(kCrB, kCrG, kCrR, 0, kCrB, kCrG, kCrR, 0)
                : _mm_setr_epi16(kCrR, kCrG, kCrB, 0, kCrR, kCrG, kCrB, 0)),
        chromaBias(_mm_set1_epi32(kChromaBias)) {}
};

// The luma sum of each of 4 pixels, weight x (pixel - 128), as 32 bits.
inline __m128i lumaSums(const Constants& k, __m128i p) {
  return _mm_madd_epi16(_mm_maddubs_epi16(k.lumaWeights, _mm_xor_si128(p, k.flip)), k.ones16);
}

// 16 luma samples of 16 pixels. The sums fit 16 bits signed, and with the
// bias they end in 0..65535.
inline __m128i luma16(const Constants& k, __m128i p0, __m128i p1, __m128i p2, __m128i p3) {
  __m128i lo = _mm_packs_epi32(lumaSums(k, p0), lumaSums(k, p1));
  __m128i hi = _mm_packs_epi32(lumaSums(k, p2), lumaSums(k, p3));
  lo = _mm_srli_epi16(_mm_add_epi16(lo, k.lumaBias), 8);
  hi = _mm_srli_epi16(_mm_add_epi16(hi, k.lumaBias), 8);
  return _mm_packus_epi16(lo, hi);
}

// Cb and Cr of the two blocks of 4 pixels, interleaved as NV12 stores them:
// Cb0, Cr0, Cb1, Cr1.
inline __m128i chroma2(const Constants& k, __m128i top, __m128i bottom) {
  __m128i sums = _mm_add_epi16(_mm_maddubs_epi16(_mm_shuffle_epi8(top, k.pairOrder), k.ones),
                               _mm_maddubs_epi16(_mm_shuffle_epi8(bottom, k.pairOrder), k.ones));
  // Each block gives two partial products; the shifts add them into the
  // even dword for Cb and the odd one for Cr.
  __m128i cb = _mm_madd_epi16(sums, k.cb);
  __m128i cr = _mm_madd_epi16(sums, k.cr);
  cb = _mm_add_epi32(cb, _mm_srli_epi64(cb, 32));
  cr = _mm_add_epi32(cr, _mm_slli_epi64(cr, 32));
  __m128i c = _mm_blend_epi16(cb, cr, 0xCC);
  return _mm_srai_epi32(_mm_add_epi32(c, k.chromaBias), kChromaShift);
}

inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

}  // namespace

void rowPairSse41(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1, uint8_t* uv,
                  uint32_t w, bool bgra) {
  const Constants k(bgra);
  uint32_t x = 0;
  for (; x + 16 <= w; x += 16) {
    const uint8_t* a = s0 + size_t(x) * 4;
    const uint8_t* b = s1 + size_t(x) * 4;
    const __m128i a0 = load(a), a1 = load(a + 16), a2 = load(a + 32), a3 = load(a + 48);
    const __m128i b0 = load(b), b1 = load(b + 16), b2 = load(b + 32), b3 = load(b + 48);
    store(y0 + x, luma16(k, a0, a1, a2, a3));
    store(y1 + x, luma16(k, b0, b1, b2, b3));
    __m128i lo = _mm_packs_epi32(chroma2(k, a0, b0), chroma2(k, a1, b1));
    __m128i hi = _mm_packs_epi32(chroma2(k, a2, b2), chroma2(k, a3, b3));
    store(uv + x, _mm_packus_epi16(lo, hi));
  }
  rowPairPlainFrom(s0, s1, y0, y1, uv, x, w, bgra);
}

}  // namespace rgb_to_nv12
}  // namespace android
