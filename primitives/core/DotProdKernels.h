// The nine dot-product kernels. They take (pSrc1, pSrc2, len, pDp) with
// len >= 1, check nothing and write the result; complex products are not
// conjugated. The 16-bit kernels are exact for every len up to 2^31 - 1.
#ifndef NRX_CORE_DOTPRODKERNELS_H
#define NRX_CORE_DOTPRODKERNELS_H

#include <nrx.h>

#include <cstdint>

extern "C" {

void DotProd_32f(const float* pSrc1, const float* pSrc2, int len, float* pDp);
void DotProd_32fc(const nrx32fc* pSrc1, const nrx32fc* pSrc2, int len, nrx32fc* pDp);
void DotProd_32f32fc(const float* pSrc1, const nrx32fc* pSrc2, int len, nrx32fc* pDp);
void DotProd_64f(const double* pSrc1, const double* pSrc2, int len, double* pDp);
void DotProd_64fc(const nrx64fc* pSrc1, const nrx64fc* pSrc2, int len, nrx64fc* pDp);
void DotProd_64f64fc(const double* pSrc1, const nrx64fc* pSrc2, int len, nrx64fc* pDp);
void DotProd_16s64s(const int16_t* pSrc1, const int16_t* pSrc2, int len, int64_t* pDp);
void DotProd_16sc64sc(const nrx16sc* pSrc1, const nrx16sc* pSrc2, int len, nrx64sc* pDp);
void DotProd_16s16sc64sc(const int16_t* pSrc1, const nrx16sc* pSrc2, int len, nrx64sc* pDp);

}  // extern "C"

#endif
