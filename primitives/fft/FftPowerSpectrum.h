// The power-spectrum kernels: re^2 + im^2 of len complex values, with the
// public functions' arguments, checking nothing.
//
// Below one block (8 float elements, 16 integer ones) they go element by
// element; otherwise an aligned block loop when every pointer is 16-byte
// aligned, else an unaligned one for the whole run, then the remainder one
// at a time with the same arithmetic, so results never depend on
// alignment. Each block reads its input before it stores, so pDst may be a
// source array whose elements are at least as wide as the output's (not
// in nrxsPwrStr_16s32f). len >= 0; the two Sfs kernels need scaleFactor
// >= -14.
#ifndef NRX_FFT_FFTPOWERSPECTRUM_H
#define NRX_FFT_FFTPOWERSPECTRUM_H

#include <nrx.h>

#include <cstdint>

extern "C" {

void nrxsPwrStr_64fc(const nrx64fc* pSrc, double* pDst, int len);
void nrxsPwrStr_64f(const double* pSrcRe, const double* pSrcIm, double* pDst, int len);
void nrxsPwrStr_32fc(const nrx32fc* pSrc, float* pDst, int len);
void nrxsPwrStr_32f(const float* pSrcRe, const float* pSrcIm, float* pDst, int len);
void nrxsPwrStr_16sc(const nrx16sc* pSrc, int16_t* pDst, int len, int scaleFactor);
void nrxsPwrStr_16s(const int16_t* pSrcRe, const int16_t* pSrcIm, int16_t* pDst, int len, int scaleFactor);
void nrxsPwrStr_16sc32f(const nrx16sc* pSrc, float* pDst, int len);
void nrxsPwrStr_16s32f(const int16_t* pSrcRe, const int16_t* pSrcIm, float* pDst, int len);

}  // extern "C"

#endif
