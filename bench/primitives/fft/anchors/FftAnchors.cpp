/*
 * Computes squared magnitudes and an in-place conjugate product with scalar loops.
 */
#include "bench/primitives/fft/anchors/FftAnchors.h"

namespace fftanchor {

void powerSpectrum(const float* src, float* dst, int len) {
  for (int i = 0; i < len; ++i) dst[i] = src[2 * i] * src[2 * i] + src[2 * i + 1] * src[2 * i + 1];
}

void mulPackConj(const float* src, float* srcDst, int len) {
  srcDst[0] *= src[0];
  int end = len;
  // An even length ends in a lone real term: len = 8 multiplies index 7 here and leaves pairs
  // (1,2), (3,4), (5,6).
  if (len % 2 == 0) {
    srcDst[len - 1] *= src[len - 1];
    --end;
  }
  for (int i = 1; i + 1 < end; i += 2) {
    const float ar = src[i], ai = src[i + 1], br = srcDst[i], bi = srcDst[i + 1];
    srcDst[i] = ar * br + ai * bi;
    srcDst[i + 1] = ai * br - ar * bi;
  }
}

}  // namespace fftanchor
