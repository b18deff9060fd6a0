// The AVX2 path of the RGB-to-NV12 blit: 32 pixels of a pair of rows per
// step, the same integer rule as the plain path (see RgbToNv12.h).

#include <immintrin.h>

#include "RgbToNv12.h"

namespace android {
namespace rgb_to_nv12 {

namespace {

struct Constants {
  __m256i flip, lumaWeights, lumaBias, pairOrder, ones, ones16, cb, cr, chromaBias, laneOrder;

  explicit Constants(bool bgra)
      : flip(_mm256_set1_epi8(char(0x80))),
        lumaWeights(_mm256_set1_epi32(rgb_to_nv12::lumaWeights(bgra))),
        // The weights meet pixels less 128, so the bias adds 128 x 220 back.
        lumaBias(_mm256_set1_epi16(int16_t(kYBias + 128 * (kYR + kYG + kYB)))),
        pairOrder(_mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1,
                                   5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15)),
        ones(_mm256_set1_epi8(1)),
        ones16(_mm256_set1_epi16(1)),
        cb(bgra ? _mm256_setr_epi16(kCbB, kCbG, kCbR, 0, kCbB, kCbG, kCbR, 0, kCbB, kCbG, kCbR, 0,
                                    kCbB, kCbG, kCbR, 0)
                : _mm256_setr_epi16(kCbR, kCbG, kCbB, 0, kCbR, kCbG, kCbB, 0, kCbR, kCbG, kCbB, 0,
                                    kCbR, kCbG, kCbB, 0)),
        cr(bgra ? _mm256_setr_epi16(kCrB, kCrG, kCrR, 0, kCrB, kCrG, kCrR, 0, kCrB, kCrG, kCrR, 0,
                                    kCrB, kCrG, kCrR, 0)
                : _mm256_setr_epi16(kCrR, kCrG, kCrB, 0, kCrR, kCrG, kCrB, 0, kCrR, kCrG, kCrB, 0,
                                    kCrR, kCrG, kCrB, 0)),
        chromaBias(_mm256_set1_epi32(kChromaBias)),
        // The packs work within 128-bit lanes; groups of 4 bytes come out in
        // this order.
        laneOrder(_mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)) {}
};

// The luma sum of each pixel, weight x (pixel - 128), as 32 bits.
inline __m256i lumaSums(const Constants& k, __m256i p) {
  return _mm256_madd_epi16(_mm256_maddubs_epi16(k.lumaWeights, _mm256_xor_si256(p, k.flip)),
                           k.ones16);
}

// 32 luma samples of 32 pixels, in order. The sums fit 16 bits signed, and
// with the bias they end in 0..65535.
inline __m256i luma32(const Constants& k, __m256i p0, __m256i p1, __m256i p2, __m256i p3) {
  __m256i lo = _mm256_packs_epi32(lumaSums(k, p0), lumaSums(k, p1));
  __m256i hi = _mm256_packs_epi32(lumaSums(k, p2), lumaSums(k, p3));
  lo = _mm256_srli_epi16(_mm256_add_epi16(lo, k.lumaBias), 8);
  hi = _mm256_srli_epi16(_mm256_add_epi16(hi, k.lumaBias), 8);
  return _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), k.laneOrder);
}

// Cb and Cr of the two blocks of 4 pixels of each lane, interleaved as
// NV12 stores them: Cb0, Cr0, Cb1, Cr1.
inline __m256i chroma4(const Constants& k, __m256i top, __m256i bottom) {
  __m256i sums =
      _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(top, k.pairOrder), k.ones),
                       _mm256_maddubs_epi16(_mm256_shuffle_epi8(bottom, k.pairOrder), k.ones));
  // Each block gives two partial products; the shifts add them into the
  // even dword for Cb and the odd one for Cr.
  __m256i cb = _mm256_madd_epi16(sums, k.cb);
  __m256i cr = _mm256_madd_epi16(sums, k.cr);
  cb = _mm256_add_epi32(cb, _mm256_srli_epi64(cb, 32));
  cr = _mm256_add_epi32(cr, _mm256_slli_epi64(cr, 32));
  __m256i c = _mm256_blend_epi32(cb, cr, 0xAA);
  return _mm256_srai_epi32(_mm256_add_epi32(c, k.chromaBias), kChromaShift);
}

inline __m256i load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

}  // namespace

void rowPairAvx2(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1, uint8_t* uv,
                 uint32_t w, bool bgra) {
  const Constants k(bgra);
  uint32_t x = 0;
  for (; x + 32 <= w; x += 32) {
    const uint8_t* a = s0 + size_t(x) * 4;
    const uint8_t* b = s1 + size_t(x) * 4;
    const __m256i a0 = load(a), a1 = load(a + 32), a2 = load(a + 64), a3 = load(a + 96);
    const __m256i b0 = load(b), b1 = load(b + 32), b2 = load(b + 64), b3 = load(b + 96);
    store(y0 + x, luma32(k, a0, a1, a2, a3));
    store(y1 + x, luma32(k, b0, b1, b2, b3));
    __m256i lo = _mm256_packs_epi32(chroma4(k, a0, b0), chroma4(k, a1, b1));
    __m256i hi = _mm256_packs_epi32(chroma4(k, a2, b2), chroma4(k, a3, b3));
    store(uv + x, _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), k.laneOrder));
  }
  // AVX-to-SSE transitions cost nothing once the upper halves are clean.
  _mm256_zeroupper();
  rowPairPlainFrom(s0, s1, y0, y1, uv, x, w, bgra);
}

}  // namespace rgb_to_nv12
}  // namespace android
