#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_VMATHREFERENCE_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_VMATHREFERENCE_H

// Independent references for the vector sine and cosine, built on long
// double and on MPFR (tests that use them link mpfr and gmp): correctly
// rounded results, the reduction modulo pi/2, and the library's constant
// tables recomputed from their rules.

#include <cstdint>

namespace nrxtest {

// The correctly rounded float of sin(x) or cos(x) for the float x (round to
// nearest even). Finite x only. sinl/cosl decide, and MPFR settles every
// element whose long-double value lies within 2^-60 (relative) of a
// midpoint between two floats. usedMpfr, when given, says which one spoke.
float correctlyRoundedSin(float x, bool* usedMpfr = nullptr);
float correctlyRoundedCos(float x, bool* usedMpfr = nullptr);
// Both at once, for the sweeps (one argument reduction for the two).
void correctlyRoundedSinCos(float x, float* s, float* c);

// sinl and cosl of the finite float x, and the correctly rounded floats
// decided from them, for sweeps that measure errors as well.
struct SinCosReference {
  long double sin;
  long double cos;
  float sinRounded;
  float cosRounded;
};
SinCosReference sinCosReference(float x);

// |y - s| in units of ulp(s) = 2^(floor(log2 |s|) - 23), 2^-149 below
// 2^-126; for s = 0, 0 when y is zero and infinity otherwise.
double ulpError(float y, long double s);

// x modulo pi/2 in 1400-bit arithmetic: k the integer nearest to x/(pi/2),
// the quadrant k mod 4 and the remainder x - k*pi/2, returned as a sum of
// three doubles (hi + mid + lo, each rounded from the rest) so a test can
// compare a double-double against it to well below 2^-106.
struct ExactReduction {
  int quadrant;
  double hi;
  double mid;
  double lo;
};
ExactReduction reduceModPiOver2(double x);

// |(head + tail) - exact| in units of 2^-80, evaluated exactly; at most 1
// means the two agree to within 2^-80.
double reductionErrorUnits(double head, double tail, const ExactReduction& exact);

// Row j (0 to 63) of the generic kernels' value table by its rule:
// t1 = RN(sin a), t2 = RN24(sin a - t1), t3 = the signed power of two
// nearest |cos a| by ratio (the smaller on a tie), t0 = RN(cos a - t3),
// a = j*pi/32, with the zero signs the kernels' table uses.
struct GenericRowRule {
  double t0;
  double t1;
  double t2;
  double t3;
};
GenericRowRule genericValueRowRule(int j);

// T[i] = c_i * 2^(201 - 25 i), c_i = floor(4/pi * 2^(25 i - 1)) mod 2^25;
// T[0] = 0.
double fourOverPiPieceRule(int i);

inline uint32_t floatBits(float f) { return __builtin_bit_cast(uint32_t, f); }
inline float floatFromBits(uint32_t u) { return __builtin_bit_cast(float, u); }
inline uint64_t doubleBits(double d) { return __builtin_bit_cast(uint64_t, d); }
inline double doubleFromBits(uint64_t u) { return __builtin_bit_cast(double, u); }

}  // namespace nrxtest

#endif
