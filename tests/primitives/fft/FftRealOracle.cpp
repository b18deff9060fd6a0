/*
 * Produces the reference results that real transforms are measured against. The forward functions
 * compute bins 0 to n / 2 and pack them into a Perm vector of n values; the inverse functions
 * unpack such a vector into half a spectrum before transforming it. Short inputs go through the
 * long-double naive DFT and longer ones through FFTW in double, while the single-precision pair
 * uses FFTW at any size. compareFloats joins neighbouring floats into complex values, so the
 * complex error measure can serve real data.
 */
#include "tests/primitives/fft/FftRealOracle.h"

#include <fftw3.h>

#include <array>
#include <cmath>
#include <cstring>

namespace ffttest {

namespace {

using fftmodel::Cf;
using fftoracle::Cld;

// The imaginary parts of bins 0 and n / 2 are dropped because they are zero for real input, which
// is how n values hold the whole spectrum. For n = 8 the result is Re 0, Re 4, Re 1, Im 1, Re 2,
// Im 2, Re 3, Im 3.
template <typename F, typename C>
std::vector<F> permFromHalf(const C* half, size_t n) {
  std::vector<F> p(n);
  p[0] = static_cast<F>(half[0][0]);
  if (n == 1) return p;
  p[1] = static_cast<F>(half[n / 2][0]);
  for (size_t k = 1; k < n / 2; ++k) {
    p[2 * k] = static_cast<F>(half[k][0]);
    p[2 * k + 1] = static_cast<F>(half[k][1]);
  }
  return p;
}

template <typename C>
void halfFromPerm(const std::vector<float>& p, C* half) {
  const size_t n = p.size();
  half[0][0] = p[0];
  half[0][1] = 0;
  // With one point, bin n / 2 is bin 0 itself and p[1] does not exist.
  if (n == 1) return;
  half[n / 2][0] = p[1];
  half[n / 2][1] = 0;
  for (size_t k = 1; k < n / 2; ++k) {
    half[k][0] = p[2 * k];
    half[k][1] = p[2 * k + 1];
  }
}

}  // namespace

std::vector<long double> realForwardPerm(const std::vector<float>& x) {
  const size_t n = x.size();
  if (n <= (static_cast<size_t>(1) << kNaiveRealOrder)) {
    std::vector<Cf> z(n);
    for (size_t i = 0; i < n; ++i) z[i] = {x[i], 0.0f};
    const std::vector<Cld> y = fftoracle::naiveDft(z, false);
    std::vector<std::array<long double, 2>> half(n / 2 + 1);
    for (size_t k = 0; k <= n / 2 && k < n; ++k) {
      half[k][0] = y[k].real();
      half[k][1] = y[k].imag();
    }
    return permFromHalf<long double>(half.data(), n);
  }
  double* in = fftw_alloc_real(n);
  fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
  for (size_t i = 0; i < n; ++i) in[i] = x[i];
  fftw_execute(plan);
  std::vector<long double> p = permFromHalf<long double>(out, n);
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
  return p;
}

std::vector<long double> realInverse(const std::vector<float>& perm) {
  const size_t n = perm.size();
  if (n <= (static_cast<size_t>(1) << kNaiveRealOrder)) {
    std::vector<std::array<float, 2>> half(n / 2 + 1);
    halfFromPerm(perm, half.data());
    std::vector<Cf> full(n);
    for (size_t k = 0; k < n; ++k) {
      // Bins above n / 2 are the conjugates of their mirrors, as a real signal requires: for n =
      // 8, bin 5 is bin 3 with its imaginary part negated.
      full[k] = k <= n / 2 ? Cf{half[k][0], half[k][1]} : Cf{half[n - k][0], -half[n - k][1]};
    }
    const std::vector<Cld> y = fftoracle::naiveDft(full, true);
    std::vector<long double> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = y[i].real();
    return x;
  }
  fftw_complex* in = fftw_alloc_complex(n / 2 + 1);
  double* out = fftw_alloc_real(n);
  fftw_plan plan = fftw_plan_dft_c2r_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
  // A c2r transform may overwrite its input, so it is given this unpacked copy.
  halfFromPerm(perm, in);
  fftw_execute(plan);
  std::vector<long double> x(out, out + n);
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
  return x;
}

std::vector<float> fftwSingleForwardPerm(const std::vector<float>& x) {
  const size_t n = x.size();
  float* in = fftwf_alloc_real(n);
  fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
  std::memcpy(in, x.data(), n * sizeof(float));
  fftwf_execute(plan);
  std::vector<float> p = permFromHalf<float>(out, n);
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
  return p;
}

std::vector<float> fftwSingleInverse(const std::vector<float>& perm) {
  const size_t n = perm.size();
  fftwf_complex* in = fftwf_alloc_complex(n / 2 + 1);
  float* out = fftwf_alloc_real(n);
  fftwf_plan plan = fftwf_plan_dft_c2r_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
  halfFromPerm(perm, in);
  fftwf_execute(plan);
  std::vector<float> x(out, out + n);
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
  return x;
}

fftoracle::Errors compareFloats(const std::vector<float>& y, const std::vector<long double>& ref) {
  const size_t pairs = (y.size() + 1) / 2;
  std::vector<Cf> a(pairs, Cf{0.0f, 0.0f});
  std::vector<Cld> b(pairs);
  for (size_t i = 0; i < y.size(); ++i) {
    (i % 2 == 0 ? a[i / 2].re : a[i / 2].im) = y[i];
    // With an odd count, such as the single float of order 0, the last imaginary part stays zero
    // on both sides and adds no error.
    b[i / 2] = i % 2 == 0 ? Cld(ref[i], b[i / 2].imag()) : Cld(b[i / 2].real(), ref[i]);
  }
  fftoracle::Errors e = fftoracle::compare(a, b);
  // The rms of the reference per float, not per pair.
  e.rmsRef *= std::sqrt(static_cast<double>(pairs) / static_cast<double>(y.size()));
  return e;
}

std::vector<float> randomReal(size_t n, uint32_t seed) {
  const std::vector<Cf> z = fftoracle::randomSignal((n + 1) / 2, seed);
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = i % 2 == 0 ? z[i / 2].re : z[i / 2].im;
  return x;
}

}  // namespace ffttest
