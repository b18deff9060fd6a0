// The small complex FFT kernels, 1 to 32 points, and their dispatch
// tables indexed by the order.
//
// Each kernel is straight-line code for one size, direction, storage form
// and scaling; it reads its N source elements before it writes any, so it
// also runs in place, and works at any 4-byte alignment with the same bits.
// The 1- and 2-point kernels serve both directions. The scaled members
// multiply by their last argument: the results, except in the split
// 4-point and the interleaved 16-point members, which scale the sums and
// differences of the butterflies before their second level.
#ifndef NRX_FFT_FFTSMALLKERNELS_H
#define NRX_FFT_FFTSMALLKERNELS_H

#include <nrx.h>

extern "C" {

typedef void (*nrxsFftSmall_32fc)(const nrx32fc* pSrc, nrx32fc* pDst);
typedef void (*nrxsFftSmallScale_32fc)(const nrx32fc* pSrc, nrx32fc* pDst, float scale);
typedef void (*nrxsFftSmall_32f)(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm);
typedef void (*nrxsFftSmallScale_32f)(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                                      float scale);

void nrxs_cFFT_1_32fc(const nrx32fc* pSrc, nrx32fc* pDst);
void nrxs_cFFT_1_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale);
void nrxs_cFFT_2_32fc(const nrx32fc* pSrc, nrx32fc* pDst);
void nrxs_cFFT_2_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale);
void nrxs_cFFTfwd_4_32fc(const nrx32fc* pSrc, nrx32fc* pDst);
void nrxs_cFFTfwd_4_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale);
void nrxs_cFFTfwd_8_32fc(const nrx32fc* pSrc, nrx32fc* pDst);
void nrxs_cFFTfwd_8_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale);
void nrxs_cFFTfwd_16_32fc(const nrx32fc* pSrc, nrx32fc* pDst);
void nrxs_cFFTfwd_16_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale);
void nrxs_cFFTfwd_32_32fc(const nrx32fc* pSrc, nrx32fc* pDst);
void nrxs_cFFTfwd_32_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale);
void nrxs_cFFTinv_4_32fc(const nrx32fc* pSrc, nrx32fc* pDst);
void nrxs_cFFTinv_4_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale);
void nrxs_cFFTinv_8_32fc(const nrx32fc* pSrc, nrx32fc* pDst);
void nrxs_cFFTinv_8_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale);
void nrxs_cFFTinv_16_32fc(const nrx32fc* pSrc, nrx32fc* pDst);
void nrxs_cFFTinv_16_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale);
void nrxs_cFFTinv_32_32fc(const nrx32fc* pSrc, nrx32fc* pDst);
void nrxs_cFFTinv_32_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale);

void nrxs_crFFT_1_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm);
void nrxs_crFFT_1_scale_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, float scale);
void nrxs_crFFT_2_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm);
void nrxs_crFFT_2_scale_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, float scale);
void nrxs_crFFTfwd_4_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm);
void nrxs_crFFTfwd_4_scale_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, float scale);
void nrxs_crFFTfwd_8_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm);
void nrxs_crFFTfwd_8_scale_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, float scale);
void nrxs_crFFTfwd_16_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm);
void nrxs_crFFTfwd_16_scale_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, float scale);
void nrxs_crFFTfwd_32_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm);
void nrxs_crFFTfwd_32_scale_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, float scale);
void nrxs_crFFTinv_4_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm);
void nrxs_crFFTinv_4_scale_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, float scale);
void nrxs_crFFTinv_8_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm);
void nrxs_crFFTinv_8_scale_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, float scale);
void nrxs_crFFTinv_16_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm);
void nrxs_crFFTinv_16_scale_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, float scale);
void nrxs_crFFTinv_32_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm);
void nrxs_crFFTinv_32_scale_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, float scale);

extern const nrxsFftSmall_32fc nrxs_cFFTfwd_tab_32fc[6];
extern const nrxsFftSmallScale_32fc nrxs_cFFTfwd_scale_tab_32fc[6];
extern const nrxsFftSmall_32fc nrxs_cFFTinv_tab_32fc[6];
extern const nrxsFftSmallScale_32fc nrxs_cFFTinv_scale_tab_32fc[6];
extern const nrxsFftSmall_32f nrxs_crFFTfwd_tab_32f[6];
extern const nrxsFftSmallScale_32f nrxs_crFFTfwd_scale_tab_32f[6];
extern const nrxsFftSmall_32f nrxs_crFFTinv_tab_32f[6];
extern const nrxsFftSmallScale_32f nrxs_crFFTinv_scale_tab_32f[6];

}  // extern "C"

#endif
