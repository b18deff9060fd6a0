#ifndef QAST_TESTS_PRIMITIVES_FFT_FFTMPFR_H
#define QAST_TESTS_PRIMITIVES_FFT_FFTMPFR_H

namespace ffttest {

// Correctly rounded single-precision values from MPFR.
float mpfrSin(float x);
float mpfrCos(float x);
// sin(2 pi k / u), the angle exact.
float mpfrSinTurns(unsigned long k, unsigned long u);

}  // namespace ffttest

#endif
