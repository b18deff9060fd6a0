// Gather and scatter of a block of rows between a strided array and a
// contiguous block in a work buffer, 8 elements (64 bytes of block) per
// step; the split forms build and take apart quad-split runs (four real
// parts, then the four imaginary parts of the same values). `rows` >= 1,
// `cols` a positive multiple of 8; nothing is checked.
#ifndef NRX_FFT_FFTBLOCKCOPY_H
#define NRX_FFT_FFTBLOCKCOPY_H

extern "C" {

void nrxs_cFft_BlkMerge_32fc(const void* pSrc, void* pDst, int rowStride, int rows, int cols);
void nrxs_cFft_BlkSplit_32fc(void* pDst, const void* pSrc, int rowStride, int rows, int cols, int quadSplit);
void nrxs_crFft_BlkMerge_32f(const float* pSrcRe, const float* pSrcIm, void* pDst, int rowStride, int rows, int cols);
void nrxs_crFft_BlkSplit_32f(float* pDstRe, float* pDstIm, const void* pSrc, int rowStride, int rows, int cols);

}  // extern "C"

#endif
