// Plain loops beside the spectrum operations of the FFT benchmark.
#ifndef QAST_BENCH_PRIMITIVES_FFT_ANCHORS_FFTANCHORS_H
#define QAST_BENCH_PRIMITIVES_FFT_ANCHORS_FFTANCHORS_H

namespace fftanchor {

// dst[i] = re^2 + im^2 of the i-th interleaved pair.
void powerSpectrum(const float* src, float* dst, int len);

// srcDst = src x conj(srcDst) over a Pack spectrum of len floats.
void mulPackConj(const float* src, float* srcDst, int len);

}  // namespace fftanchor

#endif
