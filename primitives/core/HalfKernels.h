// The kernels behind the half-precision conversions of nrx.h. Halves travel
// as their IEEE binary16 bit patterns in uint16_t.
//
// Kernels check nothing and expect len >= 1 and separate source and
// destination vectors. A mode of 1 rounds to nearest even, any other value
// truncates. The two _Asm kernels expect their caller to have set the SSE
// rounding control to match the mode (and, for 32f to 16f, flush-to-zero
// off); the others set and restore it themselves.
#ifndef NRX_CORE_HALFKERNELS_H
#define NRX_CORE_HALFKERNELS_H

#include <cstdint>

extern "C" {

void ownnrxsCnvrt_16f16s_Sfs(const uint16_t* pSrc, int16_t* pDst, int len, int roundingMode, int scaleFactor);
// Scale factors from -13 up only.
void ownnrxsCnvrt_16f16s_Asm(const uint16_t* pSrc, int16_t* pDst, int len, int mode, int scaleFactor);
void ownnrxsCnvrt_16s16f(const int16_t* pSrc, uint16_t* pDst, int len, int mode);
void ownnrxsCnvrt_16f32f(const uint16_t* pSrc, float* pDst, int len);
void ownnrxsCnvrt_32f16f(const float* pSrc, uint16_t* pDst, int len, int roundingMode);
void ownnrxsCnvrt_32f16f_Asm(const float* pSrc, uint16_t* pDst, int len, int mode);

}  // extern "C"

#endif
