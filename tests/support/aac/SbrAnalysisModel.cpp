/*
 * Computes SBR analysis values by direct sums, without state between calls. The output of
 * sbrModelFold feeds sbrModelModulation to give one QMF slot, while the resampler and the tonality
 * stand alone.
 */
#include "tests/support/aac/SbrAnalysisModel.h"

#include <cmath>

namespace nrxtest::aac {

std::vector<double> sbrModelFold(const float* x, const float* window) {
  std::vector<double> u(128);
  for (int n = 0; n < 128; ++n) {
    double s = 0;
    // Reads exactly x[0..639], newest end first. The cast makes each product double rather than
    // float.
    for (int j = 0; j < 5; ++j) s += static_cast<double>(x[639 - n - 128 * j]) * window[n + 128 * j];
    u[static_cast<size_t>(n)] = s;
  }
  return u;
}

std::vector<Cd> sbrModelModulation(const std::vector<double>& u) {
  const double pi = 3.14159265358979323846;
  std::vector<Cd> y(64);
  for (int k = 0; k < 64; ++k) {
    Cd s = 0;
    for (int n = 0; n < 128; ++n) s += u[static_cast<size_t>(n)] * std::polar(1.0, pi * (k + 0.5) * (2 * n + 1) / 128);
    y[static_cast<size_t>(k)] = s;
  }
  return y;
}

std::vector<double> sbrModelResampler(const float* src, const float* taps) {
  std::vector<double> d(1024);
  for (int i = 0; i < 1024; ++i) {
    double s = 0;
    // The index runs from 2 (i = 0, j = 63) to 2111 (i = 1023, j = 0), so src needs 2112 values.
    for (int j = 0; j < 64; ++j) s += static_cast<double>(taps[j]) * src[65 + 2 * i - j];
    d[static_cast<size_t>(i)] = s;
  }
  return d;
}

SbrModelTonality sbrModelTonality(const std::vector<Cd>& band) {
  double tnr[2], r00h[2];
  for (int h = 0; h < 2; ++h) {
    const Cd* x = band.data() + 16 * h;
    double r00 = 0, r11 = 0, r22 = 0;
    Cd r01 = 0, r02 = 0, r12 = 0;
    // Starting at 2 keeps both lags inside this half.
    for (int n = 2; n < 16; ++n) {
      r00 += std::norm(x[n]);
      r11 += std::norm(x[n - 1]);
      r22 += std::norm(x[n - 2]);
      r01 += x[n] * std::conj(x[n - 1]);
      r02 += x[n] * std::conj(x[n - 2]);
      r12 += x[n - 1] * std::conj(x[n - 2]);
    }
    const double det = r11 * r22 - std::norm(r12);
    Cd a1 = 0, a2 = 0;
    // When the squared determinant is zero, as in silence, the coefficients and the tonality stay
    // 0.
    if (det * det > 0) {
      a2 = (r01 * r12 - r02 * r11) / det;
      if (r11 * r11 > 0) a1 = -(r01 + a2 * std::conj(r12)) / r11;
    }
    double t = 0;
    if (r00 * r00 > 0) {
      const double g = -std::real(std::conj(a1) * r01 + std::conj(a2) * r02) / r00;
      // g is the predicted share of the energy: 0.9 gives about 9. The tiny term avoids dividing
      // by zero at g = 1.
      t = g / ((1 - g) + 1e-18);
    }
    tnr[h] = t;
    r00h[h] = r00;
  }
  return {tnr[0], tnr[1], (r00h[0] + r00h[1]) * 0.5};
}

}  // namespace nrxtest::aac
