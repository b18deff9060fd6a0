// The kernels behind the element-wise minimum and maximum of two vectors.
// They take the public functions' arguments, check nothing and return
// nothing. For element i, a is the first source and b the second (pSrcDst
// in place): min is (a < b) ? a : b and max (a > b) ? a : b.
#ifndef NRX_CORE_STATSMINMAXEVERYKERNELS_H
#define NRX_CORE_STATSMINMAXEVERYKERNELS_H

#include <cstdint>

extern "C" {

void ownps_MinEvery_8u_I(const uint8_t* pSrc, uint8_t* pSrcDst, int len);
void ownps_MaxEvery_8u_I(const uint8_t* pSrc, uint8_t* pSrcDst, int len);
void ownps_MinEvery_16u_I(const uint16_t* pSrc, uint16_t* pSrcDst, int len);
void ownps_MaxEvery_16u_I(const uint16_t* pSrc, uint16_t* pSrcDst, int len);
void ownps_MinEvery_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len);
void ownps_MaxEvery_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len);
void ownps_MinEvery_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len);
void ownps_MaxEvery_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len);
void ownps_MinEvery_32f_I(const float* pSrc, float* pSrcDst, int len);
void ownps_MaxEvery_32f_I(const float* pSrc, float* pSrcDst, int len);
void ownsMaxEvery_64f_I(const double* pSrc, double* pSrcDst, int len);

void ownsMinEvery_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, uint32_t len);
void ownsMaxEvery_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, uint32_t len);
void ownsMinEvery_16u(const uint16_t* pSrc1, const uint16_t* pSrc2, uint16_t* pDst, uint32_t len);
void ownsMaxEvery_16u(const uint16_t* pSrc1, const uint16_t* pSrc2, uint16_t* pDst, uint32_t len);
void ownsMinEvery_32f(const float* pSrc1, const float* pSrc2, float* pDst, uint32_t len);
void ownsMaxEvery_32f(const float* pSrc1, const float* pSrc2, float* pDst, uint32_t len);
void ownsMinEvery_64f(const double* pSrc1, const double* pSrc2, double* pDst, uint32_t len);
void ownsMaxEvery_64f(const double* pSrc1, const double* pSrc2, double* pDst, uint32_t len);

}  // extern "C"

#endif
