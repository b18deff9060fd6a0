// Independent references for the FFT tests: the naive DFT in long double
// and the error measures the accuracy tests apply.
#ifndef QAST_TESTS_SUPPORT_FFT_FFTORACLE_H
#define QAST_TESTS_SUPPORT_FFT_FFTORACLE_H

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/fft/FftModel.h"

namespace fftoracle {

using Cld = std::complex<long double>;

// X[k] = sum x[n] exp(-+2 pi i nk/N) in long double, the twiddle index
// reduced exactly as (n k) mod N; no scaling.
std::vector<Cld> naiveDft(const std::vector<fftmodel::Cf>& x, bool inverse);

struct Errors {
  double rmsRelative;  // sqrt(sum |y - ref|^2 / sum |ref|^2)
  double maxAbs;       // largest |y - ref|
  double rmsRef;       // sqrt(sum |ref|^2 / N)
};

Errors compare(const std::vector<fftmodel::Cf>& y, const std::vector<Cld>& ref);

// The bound on the rms relative error of a transform of 2^order points:
// max(2, 1.5 order) units of 2^-24.
double rmsBound(int order);

// Deterministic values in [-1, 1).
std::vector<fftmodel::Cf> randomSignal(size_t n, uint32_t seed);

}  // namespace fftoracle

#endif
