#ifndef QAST_TESTS_SUPPORT_AUDIO_QUANTORACLE_H
#define QAST_TESTS_SUPPORT_AUDIO_QUANTORACLE_H

// References for the quantisation helpers: exact integer proofs that a
// float is the one nearest to k^(4/3) or to 2^(j/4), the small fixed-point
// tables recomputed from their rules in long double, a second writing of
// the fixed-point power 3/4, and a one-lane model of the hardware-estimate
// power 3/4 built from the same intrinsics.

#include <cstdint>
#include <vector>

namespace nrxtest {
namespace quant {

// Every int16_t value once, from -32768 up: index x + 32768 holds x.
std::vector<int16_t> everyInt16();

// True when the float with these bits is the float nearest to k^(4/3)
// (k >= 0): k^4 lies strictly between the cubes of the midpoints to its
// neighbours, compared in exact integers.
bool isNearestPow43(uint32_t k, uint32_t bits);
// True when the float with these bits is the float nearest to 2^(j/4),
// subnormals included: 2^j lies strictly between the fourth powers of the
// midpoints to its neighbours.
bool isNearestQuarterPower(int32_t j, uint32_t bits);

// The tables of the fixed-point power by their rules, in long double.
int normalisationRule(int x);             // x = 1 .. 255
uint32_t mantissaRule(int i);             // i = 128 .. 255: high << 16 | low
int refinementRule(int k);                // k = 0 .. 255, the six +1 entries included
uint32_t quarterPowerRule(int b);         // b = 0 .. 3

// One element of the fixed-point power 3/4 from the tables above: the
// mantissa estimate m, the quarter power, and the shift s, rounded half to
// even by the exact integer oracle; s below 15 gives 32767, s from 32 on 0.
int16_t pow34FixedModel(int16_t x, int inScaleFactor, int scaleFactor);

// One element of the estimate forms on this processor under the current
// MXCSR: (a * rsqrt(a)) * rsqrt(rsqrt(a)) for a = |x|, with the special
// values of each form.
float pow34EstimateModel(float x);
int16_t pow34EstimateToIntModel(float x);

}  // namespace quant
}  // namespace nrxtest

#endif
