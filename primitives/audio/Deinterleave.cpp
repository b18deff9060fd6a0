// Splitting interleaved frames into one array per channel, for 16-bit
// samples and for floats. Floats move as 32-bit patterns, never through
// float arithmetic, so NaN payloads, signalling NaNs and signed zeros pass
// unchanged.
#include <nrx.h>
#include <smmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "primitives/audio/DeinterleaveKernels.h"
#include "primitives/core/Access.h"
#include "primitives/core/ArgChecks.h"

namespace nrx::deinterleave {
namespace {


inline __m128i load(const void* p, bool aligned) {
  return aligned ? _mm_load_si128(static_cast<const __m128i*>(p)) : _mm_loadu_si128(static_cast<const __m128i*>(p));
}

inline void store(void* p, __m128i v, bool aligned) {
  if (aligned) {
    _mm_store_si128(static_cast<__m128i*>(p), v);
  } else {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
  }
}

// One channel of frames of `channels` samples of T: 32-bit samples as
// integer patterns. Eight samples per step into the destination once it is
// 16-byte aligned, single ones before that, at the end, and whenever the
// destination overlaps the source (so one channel copied onto itself stays
// as it is).
template <typename T>
void oneChannel(const T* src, size_t channels, size_t frames, T* dst) {
  const size_t srcBytes = frames * channels * sizeof(T);
  const size_t dstBytes = frames * sizeof(T);
  const bool overlap = address(dst) < address(src) + srcBytes && address(src) < address(dst) + dstBytes;
  size_t i = 0;
  if (!overlap && (address(dst) & (sizeof(T) - 1)) == 0) {
    size_t head = ((16 - (address(dst) & 15)) & 15) / sizeof(T);
    head = head < frames ? head : frames;
    for (; i < head; ++i) std::memcpy(dst + i, src + i * channels, sizeof(T));
    for (; i + 8 <= frames; i += 8) {
      const T* s = src + i * channels;
      if constexpr (sizeof(T) == 2) {
        const __m128i v = _mm_setr_epi16(s[0], s[channels], s[2 * channels], s[3 * channels], s[4 * channels],
                                         s[5 * channels], s[6 * channels], s[7 * channels]);
        _mm_store_si128(reinterpret_cast<__m128i*>(dst + i), v);
      } else {
        int32_t w[8];
        for (size_t j = 0; j < 8; ++j) std::memcpy(&w[j], s + j * channels, sizeof(int32_t));
        _mm_store_si128(reinterpret_cast<__m128i*>(dst + i), _mm_setr_epi32(w[0], w[1], w[2], w[3]));
        _mm_store_si128(reinterpret_cast<__m128i*>(dst + i + 4), _mm_setr_epi32(w[4], w[5], w[6], w[7]));
      }
    }
  }
  for (; i < frames; ++i) std::memcpy(dst + i, src + i * channels, sizeof(T));
}

// Eight frames per step: each 32-bit pair (first, second) times (1, 0) or
// (0, 1) is one sample, exactly, so the saturating pack never saturates.
// Both channels come from one pass over the source, which reads it once
// and gives the same samples as a pass per channel. Eight steps run per
// turn of the main loop: the step is store-bound only when the loop's own
// counting and branch are spread over many steps, since the madds and the
// register copies they need already fill the dispatch width. Then single
// steps, and the remaining frames one by one.
template <bool Aligned>
NRX_ALWAYS_INLINE void twoShortStep(const int16_t* src, int16_t* dst0, int16_t* dst1, size_t i) {
  const __m128i first = _mm_set1_epi32(1);
  const __m128i second = _mm_set1_epi32(1 << 16);
  const __m128i a = load(src + 2 * i, Aligned);
  const __m128i b = load(src + 2 * i + 8, Aligned);
  store(dst0 + i, _mm_packs_epi32(_mm_madd_epi16(a, first), _mm_madd_epi16(b, first)), Aligned);
  store(dst1 + i, _mm_packs_epi32(_mm_madd_epi16(a, second), _mm_madd_epi16(b, second)), Aligned);
}

template <bool Aligned>
void twoShortChannels(const int16_t* src, int16_t* dst0, int16_t* dst1, size_t frames) {
  size_t i = 0;
  for (; i + 64 <= frames; i += 64) {
#pragma GCC unroll 8
    for (size_t j = 0; j < 64; j += 8) twoShortStep<Aligned>(src, dst0, dst1, i + j);
  }
  for (; i + 8 <= frames; i += 8) twoShortStep<Aligned>(src, dst0, dst1, i);
  for (; i < frames; ++i) {
    dst0[i] = src[2 * i];
    dst1[i] = src[2 * i + 1];
  }
}

// Sixteen floats (eight frames) per step split into even and odd elements
// by shuffles, which move bits only; then one step of eight floats, one of
// four and a last single frame. Aligned accesses when the source and both
// destinations are multiples of 32, unaligned ones otherwise.
template <bool Aligned>
void twoFloatChannels(const float* src, float* dst0, float* dst1, size_t frames) {
  auto split = [&](size_t i) {
    const __m128 a = _mm_castsi128_ps(load(src + 2 * i, Aligned));
    const __m128 b = _mm_castsi128_ps(load(src + 2 * i + 4, Aligned));
    store(dst0 + i, _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))), Aligned);
    store(dst1 + i, _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))), Aligned);
  };
  size_t i = 0;
  for (; i + 8 <= frames; i += 8) {
    split(i);
    split(i + 4);
  }
  if (i + 4 <= frames) {
    split(i);
    i += 4;
  }
  if (i + 2 <= frames) {
    const __m128i v = load(src + 2 * i, false);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst0 + i), _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst1 + i), _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 3, 1)));
    i += 2;
  }
  if (i < frames) {
    std::memcpy(dst0 + i, src + 2 * i, sizeof(float));
    std::memcpy(dst1 + i, src + 2 * i + 1, sizeof(float));
  }
}

// Channel counts other than two; the pointers and the length are checked.
template <typename T>
__attribute__((noinline)) nrxStatus manyChannels(const T* pSrc, int channelCount, int len, T** ppDst) {
  bool misaligned = !isAligned(pSrc, 16);
  for (int c = 0; c < channelCount; ++c) {
    if (ppDst[c] == nullptr) return nrxStatusNullPointer;
    misaligned = misaligned || !isAligned(ppDst[c], 16);
  }
  // len * channelCount may pass 2^31: sizes and indices in size_t.
  for (int c = 0; c < channelCount; ++c) {
    oneChannel(pSrc + c, static_cast<size_t>(channelCount), static_cast<size_t>(len), ppDst[c]);
  }
  return misaligned ? nrxStatusMisaligned : nrxStatusOk;
}

// The checks, then two channels inline (the encoder's case, where the call
// itself is a noticeable part of a 1024-frame split) and any other count
// out of line. twoChannels gets whether all three arrays are 16-byte
// aligned.
template <typename T, typename TwoChannels>
NRX_ALWAYS_INLINE nrxStatus run(const T* pSrc, int channelCount, int len, T** ppDst, TwoChannels twoChannels) {
  if (nrxStatus st = nrx::checkPointers(ppDst, pSrc)) return st;
  if (channelCount < 1) return nrxStatusBadChannelCount;
  if (nrxStatus st = nrx::checkLength(len)) return st;
  if (channelCount != 2) return manyChannels(pSrc, channelCount, len, ppDst);
  T* const dst0 = ppDst[0];
  T* const dst1 = ppDst[1];
  if (dst0 == nullptr || dst1 == nullptr) return nrxStatusNullPointer;
  const bool aligned = isAligned(pSrc, 16) && isAligned(dst0, 16) && isAligned(dst1, 16);
  twoChannels(pSrc, dst0, dst1, static_cast<size_t>(len), aligned);
  return aligned ? nrxStatusOk : nrxStatusMisaligned;
}

NRX_ALWAYS_INLINE void twoShorts(const int16_t* src, int16_t* dst0, int16_t* dst1, size_t frames, bool aligned16) {
  if (aligned16) {
    twoShortChannels<true>(src, dst0, dst1, frames);
  } else {
    twoShortChannels<false>(src, dst0, dst1, frames);
  }
}

NRX_ALWAYS_INLINE void twoFloats(const float* src, float* dst0, float* dst1, size_t frames) {
  if (isAligned(src, 32) && isAligned(dst0, 32) && isAligned(dst1, 32)) {
    twoFloatChannels<true>(src, dst0, dst1, frames);
  } else {
    twoFloatChannels<false>(src, dst0, dst1, frames);
  }
}

}  // namespace
}  // namespace nrx::deinterleave

using nrx::isAligned;

extern "C" {

void ownnrxsDeinterleave_16s_2(const int16_t* pSrc, int16_t* pDst0, int16_t* pDst1, int len) {
  const bool aligned = isAligned(pSrc, 16) && isAligned(pDst0, 16) && isAligned(pDst1, 16);
  nrx::deinterleave::twoShorts(pSrc, pDst0, pDst1, static_cast<size_t>(len), aligned);
}

void ownnrxsDeinterleave_32f_2(const float* pSrc, float* pDst0, float* pDst1, int len) {
  nrx::deinterleave::twoFloats(pSrc, pDst0, pDst1, static_cast<size_t>(len));
}

nrxStatus nrxsDeinterleave_16s(const int16_t* pSrc, int channelCount, int len, int16_t** ppDst) {
  return nrx::deinterleave::run(pSrc, channelCount, len, ppDst, nrx::deinterleave::twoShorts);
}

nrxStatus nrxsDeinterleave_32f(const float* pSrc, int channelCount, int len, float** ppDst) {
  return nrx::deinterleave::run(pSrc, channelCount, len, ppDst,
                                [](const float* src, float* dst0, float* dst1, size_t frames, bool) {
                                  nrx::deinterleave::twoFloats(src, dst0, dst1, frames);
                                });
}

}  // extern "C"
