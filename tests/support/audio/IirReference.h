// Independent references for the IIR filters: the difference equation in
// double precision (real and complex), the plain float transposed-direct-
// form-II loop whose error sets the tolerance, the tolerance rule itself,
// and a generator of stable random filters.
#ifndef QAST_TESTS_SUPPORT_AUDIO_IIRREFERENCE_H
#define QAST_TESTS_SUPPORT_AUDIO_IIRREFERENCE_H

#include <gtest/gtest.h>

#include <nrx.h>

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nrxtest {
namespace iir {

using cdouble = std::complex<double>;
using cfloat = std::complex<float>;

// y[n] = sum b[i] x[n-i] - sum over k >= 1 of a[k] y[n-k] from a zero state,
// the taps already divided by a0 (a[0] is not read).
std::vector<double> referenceDirect(const std::vector<double>& b, const std::vector<double>& a,
                                    const std::vector<double>& x);
std::vector<cdouble> referenceDirect(const std::vector<cdouble>& b, const std::vector<cdouble>& a,
                                     const std::vector<cdouble>& x);

// A cascade: sections of five normalised taps b0, b1, b2, a1, a2 each.
std::vector<double> referenceCascade(const std::vector<double>& sections, const std::vector<double>& x);
std::vector<cdouble> referenceCascade(const std::vector<cdouble>& sections, const std::vector<cdouble>& x);

// The plain float transposed-direct-form-II loop with the same normalised
// taps (a[0] not read), from a zero state.
std::vector<float> plainTdf2(const std::vector<float>& b, const std::vector<float>& a, const std::vector<float>& x);
std::vector<cfloat> plainTdf2(const std::vector<cfloat>& b, const std::vector<cfloat>& a,
                              const std::vector<cfloat>& x);
std::vector<float> plainTdf2Cascade(const std::vector<float>& sections, const std::vector<float>& x);
std::vector<cfloat> plainTdf2Cascade(const std::vector<cfloat>& sections, const std::vector<cfloat>& x);

// The library's largest error against the double reference is at most
// factor times that of the plain loop, plus 2^-22 max |reference|.
::testing::AssertionResult withinReference(const std::vector<float>& lib, const std::vector<float>& plain,
                                           const std::vector<double>& ref, double factor = 8.0);
::testing::AssertionResult withinReference(const std::vector<cfloat>& lib, const std::vector<cfloat>& plain,
                                           const std::vector<cdouble>& ref, double factor = 8.0);

// Stable random filters: poles of modulus at most 0.9 (real or in conjugate
// pairs for real filters, anywhere in that disc for complex ones), random
// zeros, and every tap scaled so that a0 is not 1. Direct form: b0..bN,
// a0..aN; cascades six taps per section.
std::vector<float> randomDirectTaps(int order, uint32_t seed);
std::vector<float> randomBiquadTaps(int numBq, uint32_t seed);
std::vector<nrx32fc> randomComplexDirectTaps(int order, uint32_t seed);
std::vector<nrx32fc> randomComplexBiquadTaps(int numBq, uint32_t seed);

// Uniform values in [-1, 1).
std::vector<float> randomSignal(size_t len, uint32_t seed);
std::vector<nrx32fc> randomComplexSignal(size_t len, uint32_t seed);

std::vector<double> widen(const std::vector<float>& v);
std::vector<cdouble> widen(const std::vector<cfloat>& v);
std::vector<cfloat> toStd(const nrx32fc* p, size_t n);
std::vector<nrx32fc> toNrx(const std::vector<cfloat>& v);

}  // namespace iir
}  // namespace nrxtest

#endif
