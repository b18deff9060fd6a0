// References for the real transforms: the unscaled real DFT and its inverse
// in the Perm arrangement, in long double by the naive sum up to order 13
// and by FFTW in double precision above, FFTW's single-precision real
// transforms as the yardstick of the error, and the error measures over
// float vectors.
#ifndef QAST_TESTS_PRIMITIVES_FFT_FFTREALORACLE_H
#define QAST_TESTS_PRIMITIVES_FFT_FFTREALORACLE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/fft/FftOracle.h"

namespace ffttest {

// Orders up to this one take the naive long-double sum.
constexpr int kNaiveRealOrder = 13;

// X[0], X[N/2], Re X[1], Im X[1], ... of the unscaled forward transform
// (N = 1: X[0]; N = 2: X[0], X[1]).
std::vector<long double> realForwardPerm(const std::vector<float>& x);
// The N real values of the unscaled inverse of a Perm spectrum.
std::vector<long double> realInverse(const std::vector<float>& perm);

std::vector<float> fftwSingleForwardPerm(const std::vector<float>& x);
std::vector<float> fftwSingleInverse(const std::vector<float>& perm);

// rms relative and largest error of y against ref, float by float.
fftoracle::Errors compareFloats(const std::vector<float>& y, const std::vector<long double>& ref);

// Deterministic values in [-1, 1).
std::vector<float> randomReal(size_t n, uint32_t seed);

}  // namespace ffttest

#endif
