/*
 * Provides a slow long double DFT to measure float transforms against, the error figures for that
 * comparison, a tolerance that grows with the order, and repeatable input. A test draws a signal,
 * transforms it, and passes the result with the naiveDft output to compare.
 */
#include "tests/support/fft/FftOracle.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace fftoracle {

std::vector<Cld> naiveDft(const std::vector<fftmodel::Cf>& x, bool inverse) {
  const size_t n = x.size();
  const long double pi = 3.141592653589793238462643383279502884L;
  std::vector<Cld> w(n);
  for (size_t m = 0; m < n; ++m) {
    const long double a = 2 * pi * static_cast<long double>(m) / static_cast<long double>(n);
    w[m] = Cld(std::cos(a), inverse ? std::sin(a) : -std::sin(a));
  }
  std::vector<Cld> y(n);
  for (size_t k = 0; k < n; ++k) {
    long double re = 0;
    long double im = 0;
    size_t idx = 0;  // (n k) mod N, stepped by k
    for (size_t j = 0; j < n; ++j) {
      const long double xr = x[j].re, xi = x[j].im;
      re += xr * w[idx].real() - xi * w[idx].imag();
      im += xr * w[idx].imag() + xi * w[idx].real();
      idx += k;
      // Both idx and k are below n, so one subtraction is enough: n = 8, k = 5 steps 0, 5, 2, 7.
      if (idx >= n) idx -= n;
    }
    y[k] = Cld(re, im);
  }
  return y;
}

Errors compare(const std::vector<fftmodel::Cf>& y, const std::vector<Cld>& ref) {
  long double err2 = 0;
  long double ref2 = 0;
  long double maxAbs = 0;
  for (size_t i = 0; i < y.size(); ++i) {
    const Cld d = Cld(y[i].re, y[i].im) - ref[i];
    const long double e = std::norm(d);
    err2 += e;
    ref2 += std::norm(ref[i]);
    maxAbs = std::max(maxAbs, std::sqrt(e));
  }
  Errors out;
  // With an all-zero reference this falls back to the absolute root of the summed squared error.
  out.rmsRelative = ref2 > 0 ? static_cast<double>(std::sqrt(err2 / ref2)) : static_cast<double>(std::sqrt(err2));
  out.maxAbs = static_cast<double>(maxAbs);
  out.rmsRef = static_cast<double>(std::sqrt(ref2 / static_cast<long double>(y.size())));
  return out;
}

// Order 1 gets the floor of 2 units, order 10 gets 15.
double rmsBound(int order) { return std::max(2.0, 1.5 * order) * std::ldexp(1.0, -24); }

std::vector<fftmodel::Cf> randomSignal(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<fftmodel::Cf> x(n);
  // Braces fix the draw order: re before im.
  for (auto& v : x) v = {dist(gen), dist(gen)};
  return x;
}

}  // namespace fftoracle
