// The kernels behind the integer and floating-point conversions of nrx.h.
//
// Kernels check nothing and expect len >= 1 and separate, non-overlapping
// source and destination vectors: a narrowing kernel may read its source
// again after it has written the destination (the NaN rescan).
//
// The main narrowing kernels take a mode (0 truncates, any other value rounds
// to nearest even); the Fin kernels round half away from zero. The Fin
// kernels to 8- and 16-bit destinations expect their caller to have set the
// SSE rounding control to toward zero; the two to 32-bit destinations set it
// themselves. Every narrowing kernel leaves the caller's MXCSR as it found
// it whenever it changed the rounding control or raised the invalid flag.
#ifndef NRX_CORE_CONVERTKERNELS_H
#define NRX_CORE_CONVERTKERNELS_H

#include <cstdint>

extern "C" {

void ownnrxsCnvrt_8s32f(const int8_t* pSrc, float* pDst, int len);
void ownnrxsCnvrt_8u32f(const uint8_t* pSrc, float* pDst, int len);
void ownnrxsCnvrt_16s32f(const int16_t* pSrc, float* pDst, int len);
void ownnrxsCnvrt_16u32f(const uint16_t* pSrc, float* pDst, int len);
void ownnrxsCnvrt_32s64f(const int32_t* pSrc, double* pDst, int len);
void ownnrxsCnvrt_32s32f(const int32_t* pSrc, float* pDst, int len);

void ownnrxsCnvrt_32f8s_Sfs(const float* pSrc, int8_t* pDst, int len, int mode, int scaleFactor);
void ownnrxsCnvrt_32f8u_Sfs(const float* pSrc, uint8_t* pDst, int len, int mode, int scaleFactor);
void ownnrxsCnvrt_32f16s_Sfs(const float* pSrc, int16_t* pDst, int len, int mode, int scaleFactor);
void ownnrxsCnvrt_32f16u_Sfs(const float* pSrc, uint16_t* pDst, int len, int mode, int scaleFactor);
void ownnrxsCnvrt_64f32s_Sfs(const double* pSrc, int32_t* pDst, int len, int mode, int scaleFactor);
void ownnrxsCnvrt_32f32s_Sfs(const float* pSrc, int32_t* pDst, int len, int mode, int scaleFactor);

void ownnrxsCnvrtFin_32f8s_Sfs(const float* pSrc, int8_t* pDst, int len, int scaleFactor);
void ownnrxsCnvrtFin_32f8u_Sfs(const float* pSrc, uint8_t* pDst, int len, int scaleFactor);
void ownnrxsCnvrtFin_32f16s_Sfs(const float* pSrc, int16_t* pDst, int len, int scaleFactor);
void ownnrxsCnvrtFin_32f16u_Sfs(const float* pSrc, uint16_t* pDst, int len, int scaleFactor);
void ownnrxsCnvrtFin_64f32s_Sfs(const double* pSrc, int32_t* pDst, int len, int scaleFactor);
void ownnrxsCnvrtFin_32f32s_Sfs(const float* pSrc, int32_t* pDst, int len, int scaleFactor);

// The multiplier 2^-scaleFactor in all four lanes of pScale. It is formed
// only where it is a normal single (scale factors -127 to 126), so it is
// exact and immune to flush-to-zero and denormals-are-zero: then the result
// is 1. Outside that range nothing is written and the result is 0; the
// kernels then convert by exact integer arithmetic instead.
int32_t ownnrxsCnvrt_SfsScale(int32_t scaleFactor, float* pScale);
int32_t ownnrxsCnvrtFin_SfsScale(int32_t scaleFactor, float* pScale);

// Signed 64-bit to signed 32-bit, times 2^-scaleFactor rounded half away
// from zero and saturated; scaleFactor from 1 to 32.
void ownsConvert_64s32s_SfPosFin(const int64_t* pSrc, int32_t* pDst, int len, int scaleFactor);

}  // extern "C"

#endif
