/*
 * Evaluates sine and cosine in MPFR at float precision, so the result is the float nearest the
 * true value and owes nothing to the C math library.
 */
#include "tests/primitives/fft/FftMpfr.h"

#include <mpfr.h>

namespace ffttest {
namespace {

// A 24-bit result rounded once to nearest: exactly the nearest float.
class Single {
 public:
  Single() { mpfr_init2(mV, 24); }
  ~Single() { mpfr_clear(mV); }
  Single(const Single&) = delete;
  Single& operator=(const Single&) = delete;
  mpfr_ptr get() { return mV; }
  float value() { return mpfr_get_flt(mV, MPFR_RNDN); }

 private:
  mpfr_t mV;
};

}  // namespace

float mpfrSin(float x) {
  Single in, out;
  mpfr_set_flt(in.get(), x, MPFR_RNDN);
  mpfr_sin(out.get(), in.get(), MPFR_RNDN);
  return out.value();
}

float mpfrCos(float x) {
  Single in, out;
  mpfr_set_flt(in.get(), x, MPFR_RNDN);
  mpfr_cos(out.get(), in.get(), MPFR_RNDN);
  return out.value();
}

float mpfrSinTurns(unsigned long k, unsigned long u) {
  mpfr_t in;
  // A 64-bit significand holds a 64-bit k exactly, and mpfr_sinu applies the turn itself: k = 1, u
  // = 4 gives 1.
  mpfr_init2(in, 64);
  mpfr_set_ui(in, k, MPFR_RNDN);
  Single out;
  mpfr_sinu(out.get(), in, u, MPFR_RNDN);
  mpfr_clear(in);
  return out.value();
}

}  // namespace ffttest
