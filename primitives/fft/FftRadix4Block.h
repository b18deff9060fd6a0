// The radix-4 in-block kernels: the unscaled transform, in place, of a
// block of len points the caller has already put in bit-reversed order
// (over all bits), ending in natural order. The radix-4 table pTwd is that
// of exactly this order; the work buffer holds 8 len bytes, 16-byte
// aligned. The interleaved kernels (len from 32) work in the block itself
// when it is 16-byte aligned and then never touch pBuffer; interleaved 1
// stores pairs, any other value quad-split runs. The split kernels (len
// from 128) always work in pBuffer.
#ifndef NRX_FFT_FFTRADIX4BLOCK_H
#define NRX_FFT_FFTRADIX4BLOCK_H

#include <nrx.h>

extern "C" {

void nrxs_cRadix4Fwd_32fc(nrx32fc* pSrcDst, int len, const float* pTwd, float* pBuffer, int interleaved);
void nrxs_cRadix4Inv_32fc(nrx32fc* pSrcDst, int len, const float* pTwd, float* pBuffer, int interleaved);
void nrxs_crRadix4Fwd_32f(float* pSrcDstRe, float* pSrcDstIm, int len, const float* pTwd, float* pBuffer);
void nrxs_crRadix4Inv_32f(float* pSrcDstRe, float* pSrcDstIm, int len, const float* pTwd, float* pBuffer);

}  // extern "C"

#endif
