// The AVX2 path of the RGB-to-NV12 blit: 32 pixels of a pair of rows per
// step, the same integer rule as the plain path (see RgbToNv12.h) and the
// same steps as the SSE4.1 path, each lane doing what an SSE4.1 vector
// does.

#include <immintrin.h>

#include "RgbToNv12.h"

namespace android {
namespace rgb_to_nv12 {

namespace {

// Each constant is a 128-bit pattern repeated in both lanes.
inline __m256i lanes(__m128i v) { return _mm256_broadcastsi128_si256(v); }

template <bool kBgra>
struct Constants {
  __m256i lumaWeights, lumaMix, flip, lumaBias, highBytesLow, highBytesHigh;
  __m256i chromaOrder, chromaSigns, ones16, cbWeights, crWeights, chromaBias;

  Constants()
      : lumaWeights(_mm256_set1_epi32(LumaRule<kBgra>::bytes)),
        lumaMix(_mm256_set1_epi32(LumaRule<kBgra>::mix)),
        flip(_mm256_set1_epi8(char(0x80))),
        lumaBias(_mm256_set1_epi16(int16_t(LumaRule<kBgra>::bias))),
        highBytesLow(lanes(_mm_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1,
                                         -1))),
        highBytesHigh(lanes(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 1, 3, 5, 7, 9, 11, 13,
                                          15))),
        chromaOrder(lanes(kBgra ? _mm_setr_epi8(2, 6, 1, 5, 0, 4, 1, 5, 10, 14, 9, 13, 8, 12, 9, 13)
                                : _mm_setr_epi8(0, 4, 1, 5, 2, 6, 1, 5, 8, 12, 9, 13, 10, 14, 9,
                                                13))),
        chromaSigns(_mm256_set1_epi64x(int64_t(0xFFFF0101FFFF0101ull))),
        ones16(_mm256_set1_epi16(1)),
        cbWeights(_mm256_set1_epi32(int32_t(uint32_t(uint16_t(kCbR)) | (uint32_t(kCbB) << 16)))),
        crWeights(_mm256_set1_epi32(
            int32_t(uint32_t(uint16_t(kCrR)) | (uint32_t(uint16_t(kCrB)) << 16)))),
        chromaBias(_mm256_set1_epi16(kChromaBias >> 16)) {}
};

// The luma sum of each of 8 pixels as 32 bits, 66 R + 129 G + 25 B (less
// 128 x 220 where the pixels are taken less 128).
template <bool kBgra>
inline __m256i lumaSums(const Constants<kBgra>& k, __m256i p) {
  if (kBgra) {
    return _mm256_madd_epi16(_mm256_maddubs_epi16(k.lumaWeights, _mm256_xor_si256(p, k.flip)),
                             k.lumaMix);
  }
  return _mm256_madd_epi16(_mm256_maddubs_epi16(p, k.lumaWeights), k.lumaMix);
}

// Two sets of 8 sums as 16 biased words, each in 0..65535 with the sample
// in its high byte.
template <bool kBgra>
inline __m256i lumaWords(const Constants<kBgra>& k, __m256i a, __m256i b) {
  const __m256i w = kBgra ? _mm256_packs_epi32(a, b) : _mm256_packus_epi32(a, b);
  return _mm256_add_epi16(w, k.lumaBias);
}

// 32 luma samples of 32 pixels, from vectors that hold pixels 4i to 4i + 3
// in their low lane and 16 + 4i to 16 + 4i + 3 in their high lane, so that
// the packs, which work within lanes, leave the samples in order.
template <bool kBgra>
inline __m256i luma32(const Constants<kBgra>& k, __m256i p0, __m256i p1, __m256i p2,
                      __m256i p3) {
  const __m256i lo = lumaWords(k, lumaSums(k, p0), lumaSums(k, p1));
  const __m256i hi = lumaWords(k, lumaSums(k, p2), lumaSums(k, p3));
  return _mm256_or_si256(_mm256_shuffle_epi8(lo, k.highBytesLow),
                         _mm256_shuffle_epi8(hi, k.highBytesHigh));
}

// SR - SG and SB - SG of the four 2 x 2 blocks of two rows' vectors, as 32
// bits: each row's pixels in pairs of R, R, G, G, B, B, G, G weighed 1 or
// -1.
template <bool kBgra>
inline __m256i blockDifferences(const Constants<kBgra>& k, __m256i top, __m256i bottom) {
  const __m256i t = _mm256_maddubs_epi16(_mm256_shuffle_epi8(top, k.chromaOrder), k.chromaSigns);
  const __m256i b =
      _mm256_maddubs_epi16(_mm256_shuffle_epi8(bottom, k.chromaOrder), k.chromaSigns);
  return _mm256_madd_epi16(_mm256_add_epi16(t, b), k.ones16);
}

// Cb and Cr of the blocks of two sets of differences as words, interleaved
// as NV12 stores them. The chroma weights sum to 0, so Cb and Cr are each
// one product of the two differences; the high halves of the products with
// the bias added give the samples after one more shift.
template <bool kBgra>
inline __m256i chromaWords(const Constants<kBgra>& k, __m256i d0, __m256i d1) {
  const __m256i d = _mm256_packs_epi32(d0, d1);
  const __m256i cb = _mm256_madd_epi16(d, k.cbWeights);
  const __m256i cr = _mm256_madd_epi16(d, k.crWeights);
  const __m256i high = _mm256_blend_epi16(_mm256_srli_epi32(cb, 16), cr, 0xAA);
  return _mm256_srli_epi16(_mm256_add_epi16(high, k.chromaBias), kChromaShift - 16);
}

// 4 pixels at p in the low lane and 4 at p + 64 bytes in the high lane.
inline __m256i load(const uint8_t* p) {
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 64)), 1);
}
inline void store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

template <bool kBgra>
void rowPair(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1, uint8_t* uv,
             uint32_t w) {
  const Constants<kBgra> k;
  uint32_t x = 0;
  for (; x + 32 <= w; x += 32) {
    const uint8_t* a = s0 + size_t(x) * 4;
    const uint8_t* b = s1 + size_t(x) * 4;
    const __m256i a0 = load(a), a1 = load(a + 16), a2 = load(a + 32), a3 = load(a + 48);
    const __m256i b0 = load(b), b1 = load(b + 16), b2 = load(b + 32), b3 = load(b + 48);
    store(y0 + x, luma32(k, a0, a1, a2, a3));
    store(y1 + x, luma32(k, b0, b1, b2, b3));
    const __m256i lo = chromaWords(k, blockDifferences(k, a0, b0), blockDifferences(k, a1, b1));
    const __m256i hi = chromaWords(k, blockDifferences(k, a2, b2), blockDifferences(k, a3, b3));
    store(uv + x, _mm256_packus_epi16(lo, hi));
  }
  // AVX-to-SSE transitions cost nothing once the upper halves are clean.
  _mm256_zeroupper();
  rowPairPlainFrom(s0, s1, y0, y1, uv, x, w, kBgra);
}

}  // namespace

void rowPairAvx2(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1, uint8_t* uv,
                 uint32_t w, bool bgra) {
  if (bgra) {
    rowPair<true>(s0, s1, y0, y1, uv, w);
  } else {
    rowPair<false>(s0, s1, y0, y1, uv, w);
  }
}

}  // namespace rgb_to_nv12
}  // namespace android
