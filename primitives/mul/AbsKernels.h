// The kernels of the absolute values, shared by the in-place forms (which
// pass their one pointer twice) and the out-of-place ones. They check
// nothing and take non-null pointers and len >= 1.
#ifndef NRX_MUL_ABSKERNELS_H
#define NRX_MUL_ABSKERNELS_H

#include <cstdint>

extern "C" {

void ownnrxsAbs_32f(const float* pSrc, float* pDst, int len);
void ownnrxsAbs_64f(const double* pSrc, double* pDst, int len);
void ownnrxsAbs_16s(const int16_t* pSrc, int16_t* pDst, int len);
void ownnrxsAbs_32s(const int32_t* pSrc, int32_t* pDst, int len);

}  // extern "C"

#endif
