// The SSE4.1 path of the RGB-to-NV12 blit: 16 pixels of a pair of rows per
// step, the same integer rule as the plain path (see RgbToNv12.h) and the
// same steps as the AVX2 path.

#include <immintrin.h>

#include "RgbToNv12.h"

namespace android {
namespace rgb_to_nv12 {

namespace {

template <bool kBgra>
struct Constants {
  __m128i lumaWeights, lumaMix, flip, lumaBias, highBytesLow, highBytesHigh;
  __m128i chromaOrder, chromaSigns, ones16, cbWeights, crWeights, chromaBias;

  Constants()
      : lumaWeights(_mm_set1_epi32(LumaRule<kBgra>::bytes)),
        lumaMix(_mm_set1_epi32(LumaRule<kBgra>::mix)),
        flip(_mm_set1_epi8(char(0x80))),
        lumaBias(_mm_set1_epi16(int16_t(LumaRule<kBgra>::bias))),
        highBytesLow(_mm_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1, -1)),
        highBytesHigh(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 1, 3, 5, 7, 9, 11, 13, 15)),
        chromaOrder(kBgra ? _mm_setr_epi8(2, 6, 1, 5, 0, 4, 1, 5, 10, 14, 9, 13, 8, 12, 9, 13)
                          : _mm_setr_epi8(0, 4, 1, 5, 2, 6, 1, 5, 8, 12, 9, 13, 10, 14, 9, 13)),
        chromaSigns(_mm_set1_epi64x(int64_t(0xFFFF0101FFFF0101ull))),
        ones16(_mm_set1_epi16(1)),
        cbWeights(_mm_set1_epi32(int32_t(uint32_t(uint16_t(kCbR)) | (uint32_t(kCbB) << 16)))),
        crWeights(
            _mm_set1_epi32(int32_t(uint32_t(uint16_t(kCrR)) | (uint32_t(uint16_t(kCrB)) << 16)))),
        chromaBias(_mm_set1_epi16(kChromaBias >> 16)) {}
};

// The luma sum of each of 4 pixels as 32 bits (see LumaRule).
template <bool kBgra>
inline __m128i lumaSums(const Constants<kBgra>& k, __m128i p) {
  if (kBgra) {
    return _mm_madd_epi16(_mm_maddubs_epi16(k.lumaWeights, _mm_xor_si128(p, k.flip)), k.lumaMix);
  }
  return _mm_madd_epi16(_mm_maddubs_epi16(p, k.lumaWeights), k.lumaMix);
}

// Two sets of 4 sums as 8 biased words with the samples in their high bytes.
template <bool kBgra>
inline __m128i lumaWords(const Constants<kBgra>& k, __m128i a, __m128i b) {
  const __m128i w = kBgra ? _mm_packs_epi32(a, b) : _mm_packus_epi32(a, b);
  return _mm_add_epi16(w, k.lumaBias);
}

// 16 luma samples of 16 pixels.
template <bool kBgra>
inline __m128i luma16(const Constants<kBgra>& k, __m128i p0, __m128i p1, __m128i p2,
                      __m128i p3) {
  const __m128i lo = lumaWords(k, lumaSums(k, p0), lumaSums(k, p1));
  const __m128i hi = lumaWords(k, lumaSums(k, p2), lumaSums(k, p3));
  return _mm_or_si128(_mm_shuffle_epi8(lo, k.highBytesLow), _mm_shuffle_epi8(hi, k.highBytesHigh));
}

// SR - SG and SB - SG of the two 2 x 2 blocks of 4 pixels of two rows, as
// 32 bits.
template <bool kBgra>
inline __m128i blockDifferences(const Constants<kBgra>& k, __m128i top, __m128i bottom) {
  const __m128i t = _mm_maddubs_epi16(_mm_shuffle_epi8(top, k.chromaOrder), k.chromaSigns);
  const __m128i b = _mm_maddubs_epi16(_mm_shuffle_epi8(bottom, k.chromaOrder), k.chromaSigns);
  return _mm_madd_epi16(_mm_add_epi16(t, b), k.ones16);
}

// Cb and Cr of the blocks of two sets of differences as words, interleaved.
template <bool kBgra>
inline __m128i chromaWords(const Constants<kBgra>& k, __m128i d0, __m128i d1) {
  const __m128i d = _mm_packs_epi32(d0, d1);
  const __m128i cb = _mm_madd_epi16(d, k.cbWeights);
  const __m128i cr = _mm_madd_epi16(d, k.crWeights);
  const __m128i high = _mm_blend_epi16(_mm_srli_epi32(cb, 16), cr, 0xAA);
  return _mm_srli_epi16(_mm_add_epi16(high, k.chromaBias), kChromaShift - 16);
}

inline __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

template <bool kBgra>
void rowPair(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1, uint8_t* uv,
             uint32_t w) {
  const Constants<kBgra> k;
  uint32_t x = 0;
  for (; x + 16 <= w; x += 16) {
    const uint8_t* a = s0 + size_t(x) * 4;
    const uint8_t* b = s1 + size_t(x) * 4;
    const __m128i a0 = load(a), a1 = load(a + 16), a2 = load(a + 32), a3 = load(a + 48);
    const __m128i b0 = load(b), b1 = load(b + 16), b2 = load(b + 32), b3 = load(b + 48);
    store(y0 + x, luma16(k, a0, a1, a2, a3));
    store(y1 + x, luma16(k, b0, b1, b2, b3));
    const __m128i lo = chromaWords(k, blockDifferences(k, a0, b0), blockDifferences(k, a1, b1));
    const __m128i hi = chromaWords(k, blockDifferences(k, a2, b2), blockDifferences(k, a3, b3));
    store(uv + x, _mm_packus_epi16(lo, hi));
  }
  rowPairPlainFrom(s0, s1, y0, y1, uv, x, w, kBgra);
}

}  // namespace

void rowPairSse41(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1, uint8_t* uv,
                  uint32_t w, bool bgra) {
  if (bgra) {
    rowPair<true>(s0, s1, y0, y1, uv, w);
  } else {
    rowPair<false>(s0, s1, y0, y1, uv, w);
  }
}

}  // namespace rgb_to_nv12
}  // namespace android
