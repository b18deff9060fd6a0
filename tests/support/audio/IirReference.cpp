/*
 * Runs a whole signal through a filter with simple loops and judges another output against the
 * result. The generators return taps still scaled by a0, while the loops expect them already
 * divided by it, so the caller normalises in between. The double loops then give the reference and
 * the float loops a yardstick for rounding error, and the comparison needs both besides the output
 * under test. No state outlives a call: each filter starts from zero and each generator seeds its
 * own engine.
 */
#include "tests/support/audio/IirReference.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace nrxtest {
namespace iir {

namespace {

// Keeps the full input and output as history, so there is no delay line to manage. The order of b
// and a may differ, since each sum stops at its own length.
template <class T>
std::vector<T> direct(const std::vector<T>& b, const std::vector<T>& a, const std::vector<T>& x) {
  std::vector<T> y(x.size());
  for (size_t n = 0; n < x.size(); ++n) {
    T acc{};
    // Stopping at i <= n stands for the zero state before the first sample, and also keeps the
    // unsigned n - i from wrapping.
    for (size_t i = 0; i < b.size() && i <= n; ++i) acc += b[i] * x[n - i];
    for (size_t k = 1; k < a.size() && k <= n; ++k) acc -= a[k] * y[n - k];
    y[n] = acc;
  }
  return y;
}

// Filters the whole signal through one section before the next starts. Fewer than five taps left
// at the end are ignored, and with no sections the input comes back unchanged. T(1) only fills
// a[0], so that a1 and a2 sit at their own indices.
template <class T>
std::vector<T> cascade(const std::vector<T>& sections, const std::vector<T>& x) {
  std::vector<T> y = x;
  for (size_t s = 0; s + 5 <= sections.size(); s += 5) {
    const std::vector<T> b{sections[s], sections[s + 1], sections[s + 2]};
    const std::vector<T> a{T(1), sections[s + 3], sections[s + 4]};
    y = direct(b, a, y);
  }
  return y;
}

// Needs a non-empty b and an a at least as long. With b = {1, 0}, a = {1, -0.5} and input 1, 0,
// the first output is 1 and leaves d[0] = 0.5, which is the second output.
template <class T>
std::vector<T> tdf2(const std::vector<T>& b, const std::vector<T>& a, const std::vector<T>& x) {
  const size_t n = b.size() - 1;
  // The extra last delay is never written and stays 0, so the update needs no special case for the
  // highest tap.
  std::vector<T> d(n + 1, T(0));
  std::vector<T> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    const T out = b[0] * x[i] + d[0];
    // k must ascend: d[k] takes d[k + 1] as the previous sample left it.
    for (size_t k = 0; k < n; ++k) d[k] = b[k + 1] * x[i] - a[k + 1] * out + d[k + 1];
    y[i] = out;
  }
  return y;
}

// Each section's output is held in T before the next reads it, so a float cascade passes its
// rounding errors on from section to section.
template <class T>
std::vector<T> tdf2Cascade(const std::vector<T>& sections, const std::vector<T>& x) {
  std::vector<T> y = x;
  for (size_t s = 0; s + 5 <= sections.size(); s += 5) {
    y = tdf2(std::vector<T>{sections[s], sections[s + 1], sections[s + 2]},
             std::vector<T>{T(1), sections[s + 3], sections[s + 4]}, y);
  }
  return y;
}

template <class L, class R>
::testing::AssertionResult within(const std::vector<L>& lib, const std::vector<L>& plain, const std::vector<R>& ref,
                                  double factor) {
  if (lib.size() != ref.size() || plain.size() != ref.size()) {
    return ::testing::AssertionFailure() << "length mismatch";
  }
  double libErr = 0.0;
  double plainErr = 0.0;
  double peak = 0.0;
  size_t worst = 0;
  for (size_t i = 0; i < ref.size(); ++i) {
    const double e = std::abs(R(lib[i]) - ref[i]);
    if (!(e <= libErr)) {
      libErr = e;
      worst = i;
    }
    plainErr = std::max(plainErr, std::abs(R(plain[i]) - ref[i]));
    peak = std::max(peak, std::abs(ref[i]));
  }
  // The peak term keeps the bound above zero when the plain loop happens to be exact. With factor
  // 8, a plain error of 1e-7 and a peak of 1, the bound is about 8e-7 + 2.4e-7 = 1.04e-6.
  const double bound = factor * plainErr + std::ldexp(peak, -22);
  if (libErr <= bound) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "largest error " << libErr << " at " << worst << " exceeds " << bound
                                       << " (plain loop " << plainErr << ", peak " << peak << ")";
}

// The monic polynomial with the given roots, highest power first in the
// result's order z^0 .. z^-N of a filter.
std::vector<cdouble> fromRoots(const std::vector<cdouble>& roots) {
  std::vector<cdouble> p{1.0};
  for (const cdouble& r : roots) {
    // Multiplies p by (1 - r z^-1). Roots 0.5 and -0.5 take {1} to {1, -0.5} and then to {1, 0,
    // -0.25}.
    std::vector<cdouble> q(p.size() + 1, 0.0);
    for (size_t i = 0; i < p.size(); ++i) {
      q[i] += p[i];
      q[i + 1] -= r * p[i];
    }
    p = q;
  }
  return p;
}

// Conjugate pairs make the polynomial's coefficients real; an odd count ends with one real root of
// either sign. The angles stay clear of 0 and pi, so the pairs are truly complex.
std::vector<cdouble> realRoots(int count, double maxModulus, std::mt19937& rng) {
  std::uniform_real_distribution<double> mod(0.05, maxModulus);
  std::uniform_real_distribution<double> ang(0.1, 3.0);
  std::uniform_real_distribution<double> sign(-1.0, 1.0);
  std::vector<cdouble> roots;
  while (static_cast<int>(roots.size()) + 2 <= count) {
    const cdouble r = std::polar(mod(rng), ang(rng));
    roots.push_back(r);
    roots.push_back(std::conj(r));
  }
  if (static_cast<int>(roots.size()) < count) roots.push_back(sign(rng) < 0 ? -mod(rng) : mod(rng));
  return roots;
}

// Values within 0.05 of 1 become 1.7, so 1.03 is replaced and 0.94 kept. This makes a0 clearly
// different from 1, and a filter that skips the division by a0 gives a different result.
double gain(std::mt19937& rng) {
  std::uniform_real_distribution<double> g(0.4, 2.5);
  double v = g(rng);
  return std::abs(v - 1.0) < 0.05 ? 1.7 : v;
}

}  // namespace

std::vector<double> referenceDirect(const std::vector<double>& b, const std::vector<double>& a,
                                    const std::vector<double>& x) {
  return direct(b, a, x);
}
std::vector<cdouble> referenceDirect(const std::vector<cdouble>& b, const std::vector<cdouble>& a,
                                     const std::vector<cdouble>& x) {
  return direct(b, a, x);
}
std::vector<double> referenceCascade(const std::vector<double>& sections, const std::vector<double>& x) {
  return cascade(sections, x);
}
std::vector<cdouble> referenceCascade(const std::vector<cdouble>& sections, const std::vector<cdouble>& x) {
  return cascade(sections, x);
}
std::vector<float> plainTdf2(const std::vector<float>& b, const std::vector<float>& a, const std::vector<float>& x) {
  return tdf2(b, a, x);
}
std::vector<cfloat> plainTdf2(const std::vector<cfloat>& b, const std::vector<cfloat>& a,
                              const std::vector<cfloat>& x) {
  return tdf2(b, a, x);
}
std::vector<float> plainTdf2Cascade(const std::vector<float>& sections, const std::vector<float>& x) {
  return tdf2Cascade(sections, x);
}
std::vector<cfloat> plainTdf2Cascade(const std::vector<cfloat>& sections, const std::vector<cfloat>& x) {
  return tdf2Cascade(sections, x);
}

::testing::AssertionResult withinReference(const std::vector<float>& lib, const std::vector<float>& plain,
                                           const std::vector<double>& ref, double factor) {
  return within(lib, plain, ref, factor);
}
::testing::AssertionResult withinReference(const std::vector<cfloat>& lib, const std::vector<cfloat>& plain,
                                           const std::vector<cdouble>& ref, double factor) {
  return within(lib, plain, ref, factor);
}

std::vector<float> randomDirectTaps(int order, uint32_t seed) {
  std::mt19937 rng(seed);
  const std::vector<cdouble> a = fromRoots(realRoots(order, 0.9, rng));
  // Zeros may lie outside the unit circle, as only the poles decide stability.
  const std::vector<cdouble> b = fromRoots(realRoots(order, 1.2, rng));
  const double g = gain(rng);
  std::uniform_real_distribution<double> bg(0.2, 1.0);
  const double gb = bg(rng);
  std::vector<float> taps;
  // The imaginary parts are at most rounding residue of the conjugate pairs. g scales both tap
  // sets and cancels on division by a0, while gb stays as the filter's b0 / a0.
  for (const cdouble& v : b) taps.push_back(static_cast<float>(v.real() * gb * g));
  for (const cdouble& v : a) taps.push_back(static_cast<float>(v.real() * g));
  return taps;
}

std::vector<float> randomBiquadTaps(int numBq, uint32_t seed) {
  std::vector<float> taps;
  for (int k = 0; k < numBq; ++k) {
    // Sections take consecutive seeds: seed 2 gives 62, 63 and so on. Neighbouring seeds share
    // none up to 31 sections.
    const std::vector<float> s = randomDirectTaps(2, seed * 31u + static_cast<uint32_t>(k));
    taps.insert(taps.end(), s.begin(), s.end());
  }
  return taps;
}

std::vector<nrx32fc> randomComplexDirectTaps(int order, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> mod(0.05, 0.9);
  std::uniform_real_distribution<double> ang(-3.1, 3.1);
  std::vector<cdouble> poles;
  std::vector<cdouble> zeros;
  for (int i = 0; i < order; ++i) poles.push_back(std::polar(mod(rng), ang(rng)));
  for (int i = 0; i < order; ++i) zeros.push_back(std::polar(mod(rng) * 1.3, ang(rng)));
  const std::vector<cdouble> a = fromRoots(poles);
  const std::vector<cdouble> b = fromRoots(zeros);
  // A complex g makes a0 complex too, so normalising takes a full complex division. Here b0 / a0
  // is 1 up to rounding.
  const cdouble g = std::polar(gain(rng), ang(rng));
  std::vector<nrx32fc> taps;
  for (const cdouble& v : b) taps.push_back({static_cast<float>((v * g).real()), static_cast<float>((v * g).imag())});
  for (const cdouble& v : a) taps.push_back({static_cast<float>((v * g).real()), static_cast<float>((v * g).imag())});
  return taps;
}

std::vector<nrx32fc> randomComplexBiquadTaps(int numBq, uint32_t seed) {
  std::vector<nrx32fc> taps;
  for (int k = 0; k < numBq; ++k) {
    const std::vector<nrx32fc> s = randomComplexDirectTaps(2, seed * 31u + static_cast<uint32_t>(k));
    taps.insert(taps.end(), s.begin(), s.end());
  }
  return taps;
}

std::vector<float> randomSignal(size_t len, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> v(len);
  for (float& x : v) x = u(rng);
  return v;
}

std::vector<nrx32fc> randomComplexSignal(size_t len, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<nrx32fc> v(len);
  for (nrx32fc& x : v) {
    x.re = u(rng);
    x.im = u(rng);
  }
  return v;
}

// Every float is exact in double, so widening adds no error of its own.
std::vector<double> widen(const std::vector<float>& v) { return std::vector<double>(v.begin(), v.end()); }

std::vector<cdouble> widen(const std::vector<cfloat>& v) {
  std::vector<cdouble> out;
  for (const cfloat& c : v) out.emplace_back(c.real(), c.imag());
  return out;
}

std::vector<cfloat> toStd(const nrx32fc* p, size_t n) {
  std::vector<cfloat> out;
  for (size_t i = 0; i < n; ++i) out.emplace_back(p[i].re, p[i].im);
  return out;
}

std::vector<nrx32fc> toNrx(const std::vector<cfloat>& v) {
  std::vector<nrx32fc> out;
  for (const cfloat& c : v) out.push_back({c.real(), c.imag()});
  return out;
}

}  // namespace iir
}  // namespace nrxtest
