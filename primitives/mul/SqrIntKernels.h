// The kernels of the integer squares with a scale factor. Each range kernel
// serves every scale factor: the signed ones pass those whose results
// depend on the values to their SIMD core and write the constant and
// sign-only results themselves; the unsigned ones choose one computation
// per call. They check nothing, take non-null pointers and len >= 1, and
// pSrc and pDst are the same array or do not overlap.
#ifndef NRX_MUL_SQRINTKERNELS_H
#define NRX_MUL_SQRINTKERNELS_H

#include <nrx.h>

#include <cstdint>

extern "C" {

void ownnrxsSqr_16s(const int16_t* pSrc, int16_t* pDst, int len, int scaleFactor);
void ownnrxsSqr_16sc(const nrx16sc* pSrc, nrx16sc* pDst, int len, int scaleFactor);
// Scale factors -14 to 30 (16s) and -14 to 31 (16sc) only.
void ownnrxsSqr_16s_ASM(const int16_t* pSrc, int16_t* pDst, int len, int scaleFactor);
void ownnrxsSqr_16sc_ASM(const nrx16sc* pSrc, nrx16sc* pDst, int len, int scaleFactor);

void ownnrxsSqr_8u(const uint8_t* pSrc, uint8_t* pDst, int len, int scaleFactor);
void ownnrxsSqr_16u(const uint16_t* pSrc, uint16_t* pDst, int len, int scaleFactor);

}  // extern "C"

#endif
