// Radix-4 factor passes over quad-split data (16-byte aligned): four
// sub-transforms of quarterLen points in bit-reversed placement (Q1 holds
// y2, Q2 holds y1) become one transform of 4 quarterLen points, for
// blockCount consecutive blocks. With blockCount >= 2 the records (W1, W2,
// W3 of four positions, 96 bytes) restart for every block; with one block
// half records (W1, W2, 64 bytes) serve both halves by the e^(-i pi/4) and
// -i symmetries. The second pointer is never read.
#ifndef NRX_FFT_FFTFACTOR4_H
#define NRX_FFT_FFTFACTOR4_H

extern "C" {

void nrxs_cFftFwd_Fact4_32fc(float* pSrcDst, const float* pUnused, int quarterLen, int blockCount, const float* pTwd);
void nrxs_cFftInv_Fact4_32fc(float* pSrcDst, const float* pUnused, int quarterLen, int blockCount, const float* pTwd);

// The last radix-4 stage out of place: four quarter-length transforms in
// natural placement (quad-split, 16-byte aligned, quarterLen apart) to the
// finished transform, interleaved (c forms) or in two float arrays (cr
// forms) of any alignment, for ceil(len/4) runs of four positions (one run
// at least), one 96-byte record per run. The source is only read.
void nrxs_cFftFwd_Fact4_Last_32fc(float* pSrc, float* pDst, int quarterLen, int len, const float* pTwd);
void nrxs_cFftInv_Fact4_Last_32fc(float* pSrc, float* pDst, int quarterLen, int len, const float* pTwd);
void nrxs_crFftFwd_Fact4_Last_32f(const float* pSrc, float* pDstRe, float* pDstIm, int quarterLen, int len,
                                  const float* pTwd);
void nrxs_crFftInv_Fact4_Last_32f(const float* pSrc, float* pDstRe, float* pDstIm, int quarterLen, int len,
                                  const float* pTwd);

}  // extern "C"

#endif
