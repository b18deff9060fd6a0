// Plain scalar IIR loops: the anchors of the IIR benchmark. Taps are
// normalised (a0 = 1, not passed); states carry over between calls.
#ifndef QAST_BENCH_IIR_ANCHORS_H
#define QAST_BENCH_IIR_ANCHORS_H

#include <complex>

namespace qastbench {

// Transposed direct form II of order n: b[0..n], a[1..n], d[0..n-1].
void tdf2(const float* b, const float* a, int n, float* d, const float* x, float* y, int len);
// Biquad sections of five taps b0, b1, b2, a1, a2, each over the whole
// signal: transposed direct form II (two delays per section) or direct
// form I (x[n-2], x[n-1], y[n-2], y[n-1] per section).
void tdf2Biquads(const float* sections, int count, float* d, const float* x, float* y, int len);
void df1Biquads(const float* sections, int count, float* state, const float* x, float* y, int len);
// The complex transposed direct form II.
void tdf2Complex(const std::complex<float>* b, const std::complex<float>* a, int n, std::complex<float>* d,
                 const std::complex<float>* x, std::complex<float>* y, int len);
// The same with every complex product written out as its four real
// products: std::complex's product checks its result for the infinite
// and NaN cases (and calls the library when it finds one), which keeps the
// compiler from vectorising the taps; this form it may.
void tdf2ComplexExplicit(const std::complex<float>* b, const std::complex<float>* a, int n, std::complex<float>* d,
                         const std::complex<float>* x, std::complex<float>* y, int len);

}  // namespace qastbench

#endif
