/*
 * Recursive filters on float samples as scalar loops: a single section of order n, real or
 * complex, and cascades of second-order sections. The caller owns the delay values, which are read
 * at the start and left updated, so a signal cut into consecutive calls gives the same output as
 * one call. Feedback coefficients are taken as already divided by the leading one: a[0] is never
 * read, and a cascade section holds just b0, b1, b2, a1, a2.
 */
#include "bench/primitives/audio/iir_anchors/IirAnchors.h"

namespace qastbench {

// Needs n of at least 1, n + 1 coefficients in b and a, and n delays in d. With n = 1, b = {1, 0},
// a[1] = -0.5 and zero delay, the input 1, 0 gives 1, then 0.5.
__attribute__((noinline)) void tdf2(const float* b, const float* a, int n, float* d, const float* x, float* y,
                                    int len) {
  for (int i = 0; i < len; ++i) {
    const float in = x[i];
    const float out = b[0] * in + d[0];
    // k must rise, as d[k] takes the value d[k + 1] still has from the previous sample.
    for (int k = 0; k < n - 1; ++k) d[k] = b[k + 1] * in - a[k + 1] * out + d[k + 1];
    d[n - 1] = b[n] * in - a[n] * out;
    y[i] = out;
  }
}

__attribute__((noinline)) void tdf2Biquads(const float* s, int count, float* d, const float* x, float* y, int len) {
  for (int k = 0; k < count; ++k) {
    const float b0 = s[5 * k], b1 = s[5 * k + 1], b2 = s[5 * k + 2], a1 = s[5 * k + 3], a2 = s[5 * k + 4];
    float d0 = d[2 * k], d1 = d[2 * k + 1];
    // The first section reads x and later ones filter y in place; each input is read before its
    // output is stored. With count 0, y is left unwritten.
    const float* in = k == 0 ? x : y;
    for (int i = 0; i < len; ++i) {
      const float v = in[i];
      const float out = b0 * v + d0;
      d0 = b1 * v - a1 * out + d1;
      d1 = b2 * v - a2 * out;
      y[i] = out;
    }
    d[2 * k] = d0;
    d[2 * k + 1] = d1;
  }
}

// Keeps past inputs and outputs, four floats per section with the older of each pair first, unlike
// the two of tdf2Biquads.
__attribute__((noinline)) void df1Biquads(const float* s, int count, float* st, const float* x, float* y, int len) {
  for (int k = 0; k < count; ++k) {
    const float b0 = s[5 * k], b1 = s[5 * k + 1], b2 = s[5 * k + 2], a1 = s[5 * k + 3], a2 = s[5 * k + 4];
    float x2 = st[4 * k], x1 = st[4 * k + 1], y2 = st[4 * k + 2], y1 = st[4 * k + 3];
    const float* in = k == 0 ? x : y;
    for (int i = 0; i < len; ++i) {
      const float v = in[i];
      const float out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      // The older value moves first, or x2 would receive the new sample.
      x2 = x1;
      x1 = v;
      y2 = y1;
      y1 = out;
      y[i] = out;
    }
    st[4 * k] = x2;
    st[4 * k + 1] = x1;
    st[4 * k + 2] = y2;
    st[4 * k + 3] = y1;
  }
}

// The recurrence of tdf2 with the products left to std::complex, whose operator may add checks for
// NaN results.
__attribute__((noinline)) void tdf2Complex(const std::complex<float>* b, const std::complex<float>* a, int n,
                                           std::complex<float>* d, const std::complex<float>* x,
                                           std::complex<float>* y, int len) {
  for (int i = 0; i < len; ++i) {
    const std::complex<float> in = x[i];
    const std::complex<float> out = b[0] * in + d[0];
    for (int k = 0; k < n - 1; ++k) d[k] = b[k + 1] * in - a[k + 1] * out + d[k + 1];
    d[n - 1] = b[n] * in - a[n] * out;
    y[i] = out;
  }
}

__attribute__((noinline)) void tdf2ComplexExplicit(const std::complex<float>* bc, const std::complex<float>* ac,
                                                   int n, std::complex<float>* dc, const std::complex<float>* xc,
                                                   std::complex<float>* yc, int len) {
  // The standard lets an array of std::complex<float> be read as alternating real and imaginary
  // floats, so b[2 * k + 2] is the real part of coefficient k + 1.
  const float* b = reinterpret_cast<const float*>(bc);
  const float* a = reinterpret_cast<const float*>(ac);
  float* d = reinterpret_cast<float*>(dc);
  const float* x = reinterpret_cast<const float*>(xc);
  float* y = reinterpret_cast<float*>(yc);
  for (int i = 0; i < len; ++i) {
    const float xr = x[2 * i], xi = x[2 * i + 1];
    const float outR = b[0] * xr - b[1] * xi + d[0];
    const float outI = b[0] * xi + b[1] * xr + d[1];
    for (int k = 0; k < n - 1; ++k) {
      const float br = b[2 * k + 2], bi = b[2 * k + 3], ar = a[2 * k + 2], ai = a[2 * k + 3];
      d[2 * k] = (br * xr - bi * xi) - (ar * outR - ai * outI) + d[2 * k + 2];
      d[2 * k + 1] = (br * xi + bi * xr) - (ar * outI + ai * outR) + d[2 * k + 3];
    }
    // The last delay has no successor to add: for n = 2 it is d[2] and d[3].
    const float br = b[2 * n], bi = b[2 * n + 1], ar = a[2 * n], ai = a[2 * n + 1];
    d[2 * n - 2] = (br * xr - bi * xi) - (ar * outR - ai * outI);
    d[2 * n - 1] = (br * xi + bi * xr) - (ar * outI + ai * outR);
    y[2 * i] = outR;
    y[2 * i + 1] = outI;
  }
}

}  // namespace qastbench
