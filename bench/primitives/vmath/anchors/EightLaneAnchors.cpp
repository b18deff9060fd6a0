/*
 * Feeds an array, eight floats at a time, through a vector sine or cosine. Each exported function
 * only binds one library's pair to the shared template loop, which picks between them by the flag.
 */
#include "bench/primitives/vmath/anchors/EightLaneAnchors.h"

#include <immintrin.h>
#include <sleef.h>

// Declared by hand under the x86 vector ABI names: c means AVX, d AVX2, N8 unmasked with eight
// lanes.
extern "C" __m256 _ZGVcN8v_sinf(__m256);
extern "C" __m256 _ZGVcN8v_cosf(__m256);
extern "C" __m256 _ZGVdN8v_sinf(__m256);
extern "C" __m256 _ZGVdN8v_cosf(__m256);

namespace vmathbench {

namespace {

// The function pair comes in as references, so its calls stay direct.
template <typename Sin, typename Cos>
inline void loop(Sin& sinf8, Cos& cosf8, bool cosine, const float* src, float* dst, int n) {
  // Without a scalar tail, n = 12 would touch elements up to 15.
  for (int i = 0; i < n; i += 8) {
    // Unaligned access takes any float address; loading before storing lets dst equal src.
    const __m256 x = _mm256_loadu_ps(src + i);
    _mm256_storeu_ps(dst + i, cosine ? cosf8(x) : sinf8(x));
  }
}

}  // namespace

void mvecAvx(bool cosine, const float* src, float* dst, int n) {
  loop(_ZGVcN8v_sinf, _ZGVcN8v_cosf, cosine, src, dst, n);
}
void mvecAvx2(bool cosine, const float* src, float* dst, int n) {
  loop(_ZGVdN8v_sinf, _ZGVdN8v_cosf, cosine, src, dst, n);
}
void sleefAvx(bool cosine, const float* src, float* dst, int n) {
  loop(Sleef_sinf8_u10avx, Sleef_cosf8_u10avx, cosine, src, dst, n);
}
void sleefAvx2(bool cosine, const float* src, float* dst, int n) {
  loop(Sleef_sinf8_u10avx2, Sleef_cosf8_u10avx2, cosine, src, dst, n);
}
void sleefAvxU35(bool cosine, const float* src, float* dst, int n) {
  loop(Sleef_sinf8_u35avx, Sleef_cosf8_u35avx, cosine, src, dst, n);
}
void sleefAvx2U35(bool cosine, const float* src, float* dst, int n) {
  loop(Sleef_sinf8_u35avx2, Sleef_cosf8_u35avx2, cosine, src, dst, n);
}

}  // namespace vmathbench
