/*
 * Converts between half precision and float or int16_t with the F16C instructions, taking eight
 * elements per step through unaligned loads and stores. Each loop stops while fewer than eight
 * elements remain and finishes them with the single-element forms under the same rounding choice,
 * so nothing past n is read or written.
 */
#include <immintrin.h>

#include "bench/primitives/core/convert_anchors/ConvertAnchors.h"

namespace anchors {

void f16cHalfToFloat(const uint16_t* src, float* dst, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // The eight halves fill one register, but the conversion reads only its low four. Shifting
    // right by 8 bytes brings the upper four down for the second store.
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_ps(dst + i, _mm_cvtph_ps(h));
    _mm_storeu_ps(dst + i + 4, _mm_cvtph_ps(_mm_srli_si128(h, 8)));
  }
  for (; i < n; ++i) dst[i] = _cvtsh_ss(src[i]);
}

void f16cFloatToHalf(const float* src, uint16_t* dst, int n, bool truncate) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128 a = _mm_loadu_ps(src + i);
    const __m128 b = _mm_loadu_ps(src + i + 4);
    // The rounding control must be a compile-time constant, hence two calls rather than one with a
    // variable: 3 rounds toward zero, 0 to nearest even. Each result sits in the low 64 bits, so
    // the unpack joins the two in source order.
    const __m128i ha = truncate ? _mm_cvtps_ph(a, 3) : _mm_cvtps_ph(a, 0);
    const __m128i hb = truncate ? _mm_cvtps_ph(b, 3) : _mm_cvtps_ph(b, 0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi64(ha, hb));
  }
  for (; i < n; ++i) dst[i] = truncate ? _cvtss_sh(src[i], 3) : _cvtss_sh(src[i], 0);
}

void f16cInt16ToHalf(const int16_t* src, uint16_t* dst, int n, bool truncate) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // int16_t widens to int32_t and then to float without loss, so the only rounding is the one in
    // the conversion to half.
    const __m128 a = _mm_cvtepi32_ps(_mm_cvtepi16_epi32(v));
    const __m128 b = _mm_cvtepi32_ps(_mm_cvtepi16_epi32(_mm_srli_si128(v, 8)));
    const __m128i ha = truncate ? _mm_cvtps_ph(a, 3) : _mm_cvtps_ph(a, 0);
    const __m128i hb = truncate ? _mm_cvtps_ph(b, 3) : _mm_cvtps_ph(b, 0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi64(ha, hb));
  }
  for (; i < n; ++i) {
    const float f = static_cast<float>(src[i]);
    dst[i] = truncate ? _cvtss_sh(f, 3) : _cvtss_sh(f, 0);
  }
}

void f16cHalfToInt16(const uint16_t* src, int16_t* dst, int n, float scale, bool truncate) {
  const __m128 s = _mm_set1_ps(scale);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128 a = _mm_mul_ps(_mm_cvtph_ps(h), s);
    const __m128 b = _mm_mul_ps(_mm_cvtph_ps(_mm_srli_si128(h, 8)), s);
    // The non-truncating form rounds by the current MXCSR mode, to nearest even by default. The
    // pack then saturates, so 65504 at scale 1 becomes 32767.
    const __m128i ia = truncate ? _mm_cvttps_epi32(a) : _mm_cvtps_epi32(a);
    const __m128i ib = truncate ? _mm_cvttps_epi32(b) : _mm_cvtps_epi32(b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packs_epi32(ia, ib));
  }
  for (; i < n; ++i) {
    const float f = _cvtsh_ss(src[i]) * scale;
    const int v = truncate ? _mm_cvttss_si32(_mm_set_ss(f)) : _mm_cvtss_si32(_mm_set_ss(f));
    // Repeats by hand the saturation that the pack instruction gives the full blocks.
    dst[i] = static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
  }
}

}  // namespace anchors
