// The kernels of the 32-bit real vector products, evaluated in double
// precision. The plain kernels serve scale factor 0, the _Sfs kernels every
// scale factor from -31 to 62 but 0. They check nothing, take non-null
// pointers and len >= 1, and accept a destination that is the same array as
// a source.
#ifndef NRX_MUL_MUL32SKERNELS_H
#define NRX_MUL_MUL32SKERNELS_H

#include <cstdint>

extern "C" {

void ownsMul_32s(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len);
void ownsMul_32s_Sfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int scaleFactor);
void ownsMul_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len);
void ownsMul_32s_I_Sfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int scaleFactor);

}  // extern "C"

#endif
