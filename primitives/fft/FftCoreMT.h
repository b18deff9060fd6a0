// The multi-block core kernels: two transforms of M = subLen points in one
// call, of the source elements 4n (part A) and 4n + 1 (part B), written as
// 2M quad-split values, A first, each in natural order. With the source
// advanced by two elements they give the transforms of 4n + 2 and 4n + 3;
// the last-factor passes then finish the 4M-point transform. pTwd and
// pBitRev are the radix-4 and Norm tables of order log2 M. The c forms work
// in pDst when it is 16-byte aligned and not the source, else in pWork
// (2M values, 16-byte aligned); the cr forms always in pDst (16-byte
// aligned). M >= 32; nothing is checked.
#ifndef NRX_FFT_FFTCOREMT_H
#define NRX_FFT_FFTCOREMT_H

#include <cstdint>

extern "C" {

void nrxs_cFftFwd_CoreMT_32fc(const float* pSrc, float* pDst, int subLen, const float* pTwd, const int32_t* pBitRev,
                              float* pWork);
void nrxs_cFftInv_CoreMT_32fc(const float* pSrc, float* pDst, int subLen, const float* pTwd, const int32_t* pBitRev,
                              float* pWork);
void nrxs_crFftFwd_CoreMT_32f(const float* pSrcRe, const float* pSrcIm, float* pDst, int subLen, const float* pTwd,
                              const int32_t* pBitRev);
void nrxs_crFftInv_CoreMT_32f(const float* pSrcRe, const float* pSrcIm, float* pDst, int subLen, const float* pTwd,
                              const int32_t* pBitRev);

}  // extern "C"

#endif
