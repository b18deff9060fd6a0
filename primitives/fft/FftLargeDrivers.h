// The large-order drivers: complex transforms of 2^18 to 2^28 points from
// a context with the large-order plan's tables. The whole input is put in
// bit-reversed order in the destination, then each level runs its 2^a
// sub-transforms (in-block kernels or a nested level), scaled by the
// context when the direction's flag is set, and combines them with a/2
// factor passes per gathered 64-column group. pBuffer is 64-byte aligned
// and holds at least context word 6 bytes. Nothing is checked.
#ifndef NRX_FFT_FFTLARGEDRIVERS_H
#define NRX_FFT_FFTLARGEDRIVERS_H

#include <nrx.h>

#include <cstdint>

extern "C" {

void nrxs_cFftFwd_Large_32fc(const void* pContext, const nrx32fc* pSrc, nrx32fc* pDst, int order, uint8_t* pBuffer);
void nrxs_cFftInv_Large_32fc(const void* pContext, const nrx32fc* pSrc, nrx32fc* pDst, int order, uint8_t* pBuffer);
void nrxs_crFftFwd_Large_32f(const void* pContext, const float* pSrcRe, const float* pSrcIm, float* pDstRe,
                             float* pDstIm, int order, uint8_t* pBuffer);
void nrxs_crFftInv_Large_32f(const void* pContext, const float* pSrcRe, const float* pSrcIm, float* pDstRe,
                             float* pDstIm, int order, uint8_t* pBuffer);

}  // extern "C"

#endif
