#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_SSEORACLE_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_SSEORACLE_H

#include <nrx.h>

#include <cstdint>

namespace nrxtest {

// Single scalar SSE instructions, each run by the processor under the MXCSR
// in force at the call (rounding, FTZ, DAZ, sticky flags), written in asm so
// that the compiler neither folds them nor moves them across a mode change.
// References for the float families, independent of their kernels.
float sseMul(float a, float b);     // mulss
double sseMul(double a, double b);  // mulsd
float sseAdd(float a, float b);     // addss
double sseAdd(double a, double b);  // addsd
float sseSub(float a, float b);     // subss
double sseSub(double a, double b);  // subsd
double sseWiden(float a);           // cvtss2sd
float sseNarrow(double a);          // cvtsd2ss
int32_t sseToInt32(float a);        // cvtss2si, the current rounding mode
float sseFromInt32(int32_t a);      // cvtsi2ss

// (a, b)(c, d) as RN(RN(a*c) - RN(b*d)), RN(RN(a*d) + RN(b*c)), one scalar
// instruction at a time.
nrx32fc sseComplexMul(nrx32fc x, nrx32fc y);
nrx64fc sseComplexMul(nrx64fc x, nrx64fc y);

}  // namespace nrxtest

#endif
