// Double-precision references of the SBR analysis: the QMF slot as the
// direct sum of the modulation over the folded window, the down-sampler's
// formula and the second-order prediction behind the tonality.
#ifndef QAST_TESTS_SUPPORT_AAC_SBRANALYSISMODEL_H
#define QAST_TESTS_SUPPORT_AAC_SBRANALYSISMODEL_H

#include <complex>
#include <vector>

namespace nrxtest::aac {

using Cd = std::complex<double>;

// The fold u[n] = sum_j x[639 - n - 128 j] c[n + 128 j] of 640 samples.
std::vector<double> sbrModelFold(const float* x, const float* window);

// Y[k] = sum_n u[n] e^(i pi (k + 1/2)(2n + 1) / 128), k = 0..63.
std::vector<Cd> sbrModelModulation(const std::vector<double>& u);

// dst[i] = sum_j h[j] src[65 + 2i - j], i = 0..1023.
std::vector<double> sbrModelResampler(const float* src, const float* taps);

struct SbrModelTonality {
  double first = 0, second = 0, meanEnergy = 0;
};

// The tonality of both halves of a band's 32 values.
SbrModelTonality sbrModelTonality(const std::vector<Cd>& band);

}  // namespace nrxtest::aac

#endif
