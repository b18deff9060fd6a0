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
#include "primitives/core/ArgChecks.h"

namespace nrx::deinterleave {
namespace {

inline uintptr_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
inline bool alignedTo(const void* p, uintptr_t a) { return (addr(p) & (a - 1)) == 0; }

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
  const bool overlap = addr(dst) < addr(src) + srcBytes && addr(src) < addr(dst) + dstBytes;
  size_t i = 0;
  if (!overlap && (addr(dst) & (sizeof(T) - 1)) == 0) {
    size_t head = ((16 - (addr(dst) & 15)) & 15) / sizeof(T);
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

template <typename T>
nrxStatus run(const T* pSrc, int channelCount, int len, T** ppDst, void (*twoChannels)(const T*, T*, T*, int)) {
  if (nrxStatus st = nrx::checkPointers(ppDst, pSrc)) return st;
  if (channelCount < 1) return nrxStatusBadChannelCount;
  if (nrxStatus st = nrx::checkLength(len)) return st;
  bool misaligned = !alignedTo(pSrc, 16);
  for (int c = 0; c < channelCount; ++c) {
    if (ppDst[c] == nullptr) return nrxStatusNullPointer;
    misaligned = misaligned || !alignedTo(ppDst[c], 16);
  }
  if (channelCount == 2) {
    twoChannels(pSrc, ppDst[0], ppDst[1], len);
  } else {
    // len * channelCount may pass 2^31: sizes and indices in size_t.
    for (int c = 0; c < channelCount; ++c) {
      oneChannel(pSrc + c, static_cast<size_t>(channelCount), static_cast<size_t>(len), ppDst[c]);
    }
  }
  return misaligned ? nrxStatusMisaligned : nrxStatusOk;
}

}  // namespace
}  // namespace nrx::deinterleave

using nrx::deinterleave::alignedTo;
using nrx::deinterleave::load;
using nrx::deinterleave::store;

extern "C" {

void ownnrxsDeinterleave_16s_2(const int16_t* pSrc, int16_t* pDst0, int16_t* pDst1, int len) {
  const size_t frames = static_cast<size_t>(len);
  const size_t body = frames & ~size_t{7};
  const bool aligned = alignedTo(pSrc, 16) && alignedTo(pDst0, 16) && alignedTo(pDst1, 16);
  // Each 32-bit pair (first, second) times (1, 0) or (0, 1) is one sample,
  // exactly; the saturating pack then cannot saturate.
  const __m128i weights[2] = {_mm_set1_epi32(1), _mm_set1_epi32(1 << 16)};
  int16_t* const dsts[2] = {pDst0, pDst1};
  for (int c = 0; c < 2; ++c) {
    for (size_t i = 0; i < body; i += 8) {
      const __m128i a = _mm_madd_epi16(load(pSrc + 2 * i, aligned), weights[c]);
      const __m128i b = _mm_madd_epi16(load(pSrc + 2 * i + 8, aligned), weights[c]);
      store(dsts[c] + i, _mm_packs_epi32(a, b), aligned);
    }
  }
  for (size_t i = body; i < frames; ++i) {
    pDst0[i] = pSrc[2 * i];
    pDst1[i] = pSrc[2 * i + 1];
  }
}

void ownnrxsDeinterleave_32f_2(const float* pSrc, float* pDst0, float* pDst1, int len) {
  const size_t frames = static_cast<size_t>(len);
  const bool storeAligned0 = alignedTo(pDst0, 32);
  const bool storeAligned1 = alignedTo(pDst1, 32);
  const bool loadAligned = alignedTo(pSrc, 32) && storeAligned0 && storeAligned1;
  // Shuffles move bits only; the float loads and stores are plain moves.
  auto split = [&](size_t i, size_t quads) {
    for (size_t q = 0; q < quads; ++q) {
      const __m128i a = load(pSrc + 2 * i + 8 * q, loadAligned);
      const __m128i b = load(pSrc + 2 * i + 8 * q + 4, loadAligned);
      const __m128 fa = _mm_castsi128_ps(a);
      const __m128 fb = _mm_castsi128_ps(b);
      store(pDst0 + i + 4 * q, _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0))), storeAligned0);
      store(pDst1 + i + 4 * q, _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1))), storeAligned1);
    }
  };
  size_t i = 0;
  for (; i + 8 <= frames; i += 8) split(i, 2);
  if (i + 4 <= frames) {
    split(i, 1);
    i += 4;
  }
  if (i + 2 <= frames) {
    const __m128i v = load(pSrc + 2 * i, false);
    const __m128i even = _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128i odd = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 3, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pDst0 + i), even);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pDst1 + i), odd);
    i += 2;
  }
  if (i < frames) {
    std::memcpy(pDst0 + i, pSrc + 2 * i, sizeof(float));
    std::memcpy(pDst1 + i, pSrc + 2 * i + 1, sizeof(float));
  }
}

nrxStatus nrxsDeinterleave_16s(const int16_t* pSrc, int channelCount, int len, int16_t** ppDst) {
  return nrx::deinterleave::run(pSrc, channelCount, len, ppDst, ownnrxsDeinterleave_16s_2);
}

nrxStatus nrxsDeinterleave_32f(const float* pSrc, int channelCount, int len, float** ppDst) {
  return nrx::deinterleave::run(pSrc, channelCount, len, ppDst, ownnrxsDeinterleave_32f_2);
}

}  // extern "C"
