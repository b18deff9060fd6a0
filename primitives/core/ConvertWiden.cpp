// Integer to floating-point conversions. All are exact except 32-bit
// integers to single precision, which round by the caller's MXCSR.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/core/ArgChecks.h"
#include "primitives/core/ConvertKernels.h"
#include "primitives/core/ConvertLoop.h"

namespace {

// A scalar head up to the destination's 16-byte boundary, blocks of kStep
// elements, a scalar tail. The scalar conversions are exact, or round as
// the vector ones do, so the split never shows.
template <size_t kStep, typename S, typename D, typename Block>
void widen(const S* pSrc, D* pDst, int len, Block block) {
  using nrx::loadElement;
  using nrx::storeElement;
  const size_t n = static_cast<size_t>(len);
  size_t i = nrx::convert::headCount(pDst, n);
  for (size_t k = 0; k < i; ++k) storeElement(pDst + k, static_cast<D>(loadElement(pSrc + k)));
  for (; i + kStep <= n; i += kStep) block(pSrc + i, pDst + i);
  for (; i < n; ++i) storeElement(pDst + i, static_cast<D>(loadElement(pSrc + i)));
}

inline __m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store4f(float* d, __m128i v) { _mm_storeu_ps(d, _mm_cvtepi32_ps(v)); }

// Sixteen bytes, or sixteen 16-bit values from two loads, extended to
// 32 bits by ext (sign or zero extension) and converted.
template <typename Ext>
inline void bytesToFloats16(__m128i b, float* d, Ext ext) {
  store4f(d, ext(b));
  store4f(d + 4, ext(_mm_srli_si128(b, 4)));
  store4f(d + 8, ext(_mm_srli_si128(b, 8)));
  store4f(d + 12, ext(_mm_srli_si128(b, 12)));
}

template <typename W, typename Ext>
inline void wordsToFloats16(const W* s, float* d, Ext ext) {
  const __m128i a = load(s);
  const __m128i b = load(s + 8);
  store4f(d, ext(a));
  store4f(d + 4, ext(_mm_srli_si128(a, 8)));
  store4f(d + 8, ext(b));
  store4f(d + 12, ext(_mm_srli_si128(b, 8)));
}

// The public functions' checks, then the kernel.
template <typename S, typename D>
nrxStatus checkedWiden(const S* pSrc, D* pDst, int len, void (*kernel)(const S*, D*, int)) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  kernel(pSrc, pDst, len);
  return nrxStatusOk;
}

}  // namespace

extern "C" {

void ownnrxsCnvrt_8s32f(const int8_t* pSrc, float* pDst, int len) {
  widen<16>(pSrc, pDst, len, [](const int8_t* s, float* d) {
    bytesToFloats16(load(s), d, [](__m128i v) { return _mm_cvtepi8_epi32(v); });
  });
}

void ownnrxsCnvrt_8u32f(const uint8_t* pSrc, float* pDst, int len) {
  widen<16>(pSrc, pDst, len, [](const uint8_t* s, float* d) {
    bytesToFloats16(load(s), d, [](__m128i v) { return _mm_cvtepu8_epi32(v); });
  });
}

void ownnrxsCnvrt_16s32f(const int16_t* pSrc, float* pDst, int len) {
  widen<16>(pSrc, pDst, len,
            [](const int16_t* s, float* d) { wordsToFloats16(s, d, [](__m128i v) { return _mm_cvtepi16_epi32(v); }); });
}

void ownnrxsCnvrt_16u32f(const uint16_t* pSrc, float* pDst, int len) {
  widen<16>(pSrc, pDst, len, [](const uint16_t* s, float* d) {
    wordsToFloats16(s, d, [](__m128i v) { return _mm_cvtepu16_epi32(v); });
  });
}

void ownnrxsCnvrt_32s64f(const int32_t* pSrc, double* pDst, int len) {
  widen<8>(pSrc, pDst, len, [](const int32_t* s, double* d) {
    const __m128i a = load(s);
    const __m128i b = load(s + 4);
    _mm_storeu_pd(d, _mm_cvtepi32_pd(a));
    _mm_storeu_pd(d + 2, _mm_cvtepi32_pd(_mm_srli_si128(a, 8)));
    _mm_storeu_pd(d + 4, _mm_cvtepi32_pd(b));
    _mm_storeu_pd(d + 6, _mm_cvtepi32_pd(_mm_srli_si128(b, 8)));
  });
}

// cvtdq2ps and the scalar cvtsi2ss round alike, by the rounding control the
// caller set.
void ownnrxsCnvrt_32s32f(const int32_t* pSrc, float* pDst, int len) {
  widen<8>(pSrc, pDst, len, [](const int32_t* s, float* d) {
    store4f(d, load(s));
    store4f(d + 4, load(s + 4));
  });
}

nrxStatus nrxsConvert_8s32f(const int8_t* pSrc, float* pDst, int len) {
  return checkedWiden(pSrc, pDst, len, ownnrxsCnvrt_8s32f);
}

nrxStatus nrxsConvert_8u32f(const uint8_t* pSrc, float* pDst, int len) {
  return checkedWiden(pSrc, pDst, len, ownnrxsCnvrt_8u32f);
}

nrxStatus nrxsConvert_16s32f(const int16_t* pSrc, float* pDst, int len) {
  return checkedWiden(pSrc, pDst, len, ownnrxsCnvrt_16s32f);
}

nrxStatus nrxsConvert_16u32f(const uint16_t* pSrc, float* pDst, int len) {
  return checkedWiden(pSrc, pDst, len, ownnrxsCnvrt_16u32f);
}

nrxStatus nrxsConvert_32s64f(const int32_t* pSrc, double* pDst, int len) {
  return checkedWiden(pSrc, pDst, len, ownnrxsCnvrt_32s64f);
}

nrxStatus nrxsConvert_32s32f(const int32_t* pSrc, float* pDst, int len) {
  return checkedWiden(pSrc, pDst, len, ownnrxsCnvrt_32s32f);
}

}  // extern "C"
