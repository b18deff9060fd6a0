// The kernels of the products between floats and 16-bit integers. They
// check nothing and take non-null pointers, len >= 1 and a destination
// that overlaps no source.
#ifndef NRX_MUL_FLOATINTMULKERNELS_H
#define NRX_MUL_FLOATINTMULKERNELS_H

#include <cstdint>

extern "C" {

// x * val in the caller's mode, converted to 32 bits in the caller's mode
// (NaN, infinities and |p| >= 2^31 give -2^31), then saturated to 16 bits.
void ownsMulC_Low_32f16s(const float* pSrc, float val, int16_t* pDst, int len);
// x * (val * 2^-s), clamped to [-32768, 32767] (NaN to 32767) and rounded to
// nearest even; sets round to nearest for the call when the caller has
// another mode and then puts back only the rounding field.
void ownsMulC_32f16s_Sfs(const float* pSrc, float val, int16_t* pDst, int len, int scaleFactor);
// The exact 32-bit product, converted once in the caller's mode.
void ownsMul_16s32f(const int16_t* pSrc1, const int16_t* pSrc2, float* pDst, int len);

}  // extern "C"

#endif
