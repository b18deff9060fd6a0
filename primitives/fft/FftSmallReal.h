// The small real FFT kernels, 1 to 32 real points, and their four dispatch
// tables indexed by the order.
//
// A forward kernel turns N real values into the N floats of the Perm
// layout [R0, R(N/2), R1, I1, ..., R(N/2-1), I(N/2-1)] (N = 1: [R0], N = 2:
// [R0, R1]); an inverse kernel turns a Perm spectrum back into N real
// values, taking the imaginary parts of bins 0 and N/2 as zero. Each kernel
// reads its N floats before it writes any, so it also runs in place, and
// works at any 4-byte alignment. The 1- and 2-point kernels serve both
// directions. The scaled members multiply the first-level sums and
// differences by their last argument (N = 1 and 2: the results), so with
// 1.0 they give the plain bits.
#ifndef NRX_FFT_FFTSMALLREAL_H
#define NRX_FFT_FFTSMALLREAL_H

#include <nrx.h>

extern "C" {

typedef void (*nrxsFftSmallReal_32f)(const float* pSrc, float* pDst);
typedef void (*nrxsFftSmallRealScale_32f)(const float* pSrc, float* pDst, float scale);

void nrxs_rFFT_1_32f(const float* pSrc, float* pDst);
void nrxs_rFFT_1_scale_32f(const float* pSrc, float* pDst, float scale);
void nrxs_rFFT_2_32f(const float* pSrc, float* pDst);
void nrxs_rFFT_2_scale_32f(const float* pSrc, float* pDst, float scale);
void nrxs_rFFTfwd_4_32f(const float* pSrc, float* pDst);
void nrxs_rFFTfwd_4_scale_32f(const float* pSrc, float* pDst, float scale);
void nrxs_rFFTfwd_8_32f(const float* pSrc, float* pDst);
void nrxs_rFFTfwd_8_scale_32f(const float* pSrc, float* pDst, float scale);
void nrxs_rFFTfwd_16_32f(const float* pSrc, float* pDst);
void nrxs_rFFTfwd_16_scale_32f(const float* pSrc, float* pDst, float scale);
void nrxs_rFFTfwd_32_32f(const float* pSrc, float* pDst);
void nrxs_rFFTfwd_32_scale_32f(const float* pSrc, float* pDst, float scale);
void nrxs_rFFTinv_4_32f(const float* pSrc, float* pDst);
void nrxs_rFFTinv_4_scale_32f(const float* pSrc, float* pDst, float scale);
void nrxs_rFFTinv_8_32f(const float* pSrc, float* pDst);
void nrxs_rFFTinv_8_scale_32f(const float* pSrc, float* pDst, float scale);
void nrxs_rFFTinv_16_32f(const float* pSrc, float* pDst);
void nrxs_rFFTinv_16_scale_32f(const float* pSrc, float* pDst, float scale);
void nrxs_rFFTinv_32_32f(const float* pSrc, float* pDst);
void nrxs_rFFTinv_32_scale_32f(const float* pSrc, float* pDst, float scale);

extern const nrxsFftSmallReal_32f nrxs_rFFTfwd_tab_32f[6];
extern const nrxsFftSmallRealScale_32f nrxs_rFFTfwd_scale_tab_32f[6];
extern const nrxsFftSmallReal_32f nrxs_rFFTinv_tab_32f[6];
extern const nrxsFftSmallRealScale_32f nrxs_rFFTinv_scale_tab_32f[6];

}  // extern "C"

#endif
