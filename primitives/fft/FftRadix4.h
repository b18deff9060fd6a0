// The radix-4 natural-order kernels: the unscaled transform of len complex
// points, len 8 or a power of two from 16, from natural order to natural
// order.
//
// A first pass gathers the input in bit-reversed order with the 4-point
// transforms into the work buffer, in runs of four values (four real parts,
// then four imaginary parts); radix-4 stages of 16, 64, ... points follow
// there, in 2048-point chunks first when len exceeds 2048; a radix-4 (even
// order) or radix-2 (odd order) last stage writes natural order to the
// destination. pTwd and pBitRev are the radix-4 and Norm tables of exactly
// this order; pBuffer holds 8 len bytes, 16-byte aligned. The interleaved
// kernels work in pDst itself when it is 16-byte aligned and not pSrc, and
// then never touch pBuffer. len 8 needs neither tables nor buffer.
#ifndef NRX_FFT_FFTRADIX4_H
#define NRX_FFT_FFTRADIX4_H

#include <nrx.h>

#include <cstdint>

extern "C" {

// Re W_8^k, Im W_8^k for k = 0..3 (with c = 0x3F3504F4), then the sign
// masks of lane 2, lane 3 and lanes 0 and 2; 16-byte aligned.
extern const float nrxs_cRadix4Consts[20];

void nrxs_cRadix4FwdNorm_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len, const float* pTwd, const int32_t* pBitRev,
                              float* pBuffer);
void nrxs_cRadix4InvNorm_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len, const float* pTwd, const int32_t* pBitRev,
                              float* pBuffer);
void nrxs_crRadix4FwdNorm_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, int len,
                              const float* pTwd, const int32_t* pBitRev, float* pBuffer);
void nrxs_crRadix4InvNorm_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, int len,
                              const float* pTwd, const int32_t* pBitRev, float* pBuffer);

}  // extern "C"

#endif
