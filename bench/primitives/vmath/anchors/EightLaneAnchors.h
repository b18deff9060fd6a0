// Array loops over the eight-lane sine and cosine of libmvec and SLEEF, for
// n a multiple of 8. Built with -mavx2 -mfma; call the AVX ones only where
// the processor has AVX, the AVX2 ones only where it has AVX2 and FMA.
#ifndef QAST_BENCH_PRIMITIVES_VMATH_ANCHORS_EIGHTLANEANCHORS_H
#define QAST_BENCH_PRIMITIVES_VMATH_ANCHORS_EIGHTLANEANCHORS_H

namespace vmathbench {

void mvecAvx(bool cosine, const float* src, float* dst, int n);
void mvecAvx2(bool cosine, const float* src, float* dst, int n);
void sleefAvx(bool cosine, const float* src, float* dst, int n);
void sleefAvx2(bool cosine, const float* src, float* dst, int n);
// SLEEF's 3.5-ulp functions.
void sleefAvxU35(bool cosine, const float* src, float* dst, int n);
void sleefAvx2U35(bool cosine, const float* src, float* dst, int n);

}  // namespace vmathbench

#endif
