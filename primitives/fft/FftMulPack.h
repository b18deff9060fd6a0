// The routines behind the products of packed spectra: the complex-vector
// kernels for the pairs (count complex values from each pointer, any
// alignment, the destination may be either source; count >= 0), the
// conjugate products of whole Pack vectors without checks, and the
// constants of the 16-bit kernels.
//
// Products are (ar br - ai bi, ai br + ar bi) with a from the first
// operand, each product and sum rounded in the element's precision. The
// 16-bit kernels form both parts exactly (the imaginary sum of four -32768
// parts saturated to 2147483647), then floor(x 2^-scaleFactor), or
// x 2^-scaleFactor for a negative factor, saturated to 16 bits.
#ifndef NRX_FFT_FFTMULPACK_H
#define NRX_FFT_FFTMULPACK_H

#include <nrx.h>

#include <cstdint>

extern "C" {

// Four 16-byte vectors: the imaginary halves of 32-bit lanes
// (0xFFFF0000), the real halves (0x0000FFFF), -32768 in every 16-bit lane
// and 0x80000000 in every 32-bit lane.
extern const uint32_t ownps_Mpy16scConsts[16];

void ownps_Mpy2_16sc(const nrx16sc* pSrc, nrx16sc* pSrcDst, int count, int scaleFactor);
void ownps_Mpy3_16sc(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int count, int scaleFactor);
void ownps_Mpy2_32fc(const nrx32fc* pSrc, nrx32fc* pSrcDst, int count);
void ownps_Mpy3_32fc(const nrx32fc* pSrc1, const nrx32fc* pSrc2, nrx32fc* pDst, int count);
void ownps_Mpy2_64fc(const nrx64fc* pSrc, nrx64fc* pSrcDst, int count);
void ownps_Mpy3_64fc(const nrx64fc* pSrc1, const nrx64fc* pSrc2, nrx64fc* pDst, int count);

// pDst = pSrc1 x conj(pSrc2) in the Pack layout, len >= 1; always 0.
nrxStatus ownsMulPackConj_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len);
nrxStatus ownsMulPackConj_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len);

}  // extern "C"

#endif
