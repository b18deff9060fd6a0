// Helpers of the large-transform tests: one public transform of a built
// context on a copy of the input, and FFTW double references.
#ifndef QAST_TESTS_PRIMITIVES_FFT_FFTLARGESUPPORT_H
#define QAST_TESTS_PRIMITIVES_FFT_FFTLARGESUPPORT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/primitives/fft/FftTestUtil.h"
#include "tests/support/fft/FftOracle.h"

namespace ffttest {
namespace large {

// The transform of x with a null work buffer, in place or into a separate
// destination (the source checked unchanged).
std::vector<fftmodel::Cf> run(const BuiltContext& ctx, Type t, bool inverse, bool inPlace,
                              const std::vector<fftmodel::Cf>& x);
std::vector<fftoracle::Cld> fftwDouble(const std::vector<fftmodel::Cf>& x, bool inverse);
// The N/2 + 1 bins of the real forward transform.
std::vector<fftoracle::Cld> fftwDoubleReal(const std::vector<float>& x);
// A real context's forward CCS transform of x against FFTW double and,
// with roundTrip, the inverse back to x (flag 2 contexts).
void checkReal(const BuiltContext& ctx, const std::vector<float>& x, bool roundTrip);
// Deterministic real samples in [-1, 1).
std::vector<float> randomReal(size_t n, uint32_t seed);
// The factor a context's flag applies in a direction.
double scaleOf(int flag, bool inverse, size_t n);

}  // namespace large
}  // namespace ffttest

#endif
