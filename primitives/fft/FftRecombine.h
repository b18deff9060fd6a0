// The recombination kernels between a real spectrum of N = 2 len points
// and the complex spectrum of len points of its samples read as pairs.
//
// nrxs_cRealRecombine_32f turns Z(1..len-1), the transform of z[m] =
// x[2m] + i x[2m+1], into X(1..len-1) in place; nrxs_cCcsRecombine_32f
// turns X(1..len-1) of pSrc into 2 Z(1..len-1) in pDst (pSrc may be
// pDst). Element 0 is neither read nor written: the drivers set it. len is
// a multiple of 8 and at least 8; the tables are the real and CCS
// recombination tables of the real order, 16-byte aligned: below len 2^19
// one entry per k, from 2^19 fine and coarse twiddles whose product gives
// each one. The int argument is not read.
#ifndef NRX_FFT_FFTRECOMBINE_H
#define NRX_FFT_FFTRECOMBINE_H

#include <nrx.h>

extern "C" {

void nrxs_cRealRecombine_32f(nrx32fc* pSrcDst, int len, int unused, const float* pTwd);
void nrxs_cCcsRecombine_32f(const nrx32fc* pSrc, nrx32fc* pDst, int len, int unused, const float* pTwd);

}  // extern "C"

#endif
