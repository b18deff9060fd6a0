// The kernels of the float and double products. They check nothing, take
// non-null pointers and len >= 1, and compute each element as one rounded
// IEEE multiplication (real) or as RN(RN(a*c) - RN(b*d)), RN(RN(a*d) + RN(b*c))
// (complex) under the caller's MXCSR.
#ifndef NRX_MUL_FLOATMULKERNELS_H
#define NRX_MUL_FLOATMULKERNELS_H

#include <nrx.h>

extern "C" {

void ownsMul_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len);
void ownsMul_32f_I(const float* pSrc, float* pSrcDst, int len);
void ownsMulC_32f(const float* pSrc, float val, float* pDst, int len);
void ownsMulC_32f_I(float val, float* pSrcDst, int len);

void ownsMul_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len);
void ownsMul_64f_I(const double* pSrc, double* pSrcDst, int len);
void ownsMulC_64f(const double* pSrc, double val, double* pDst, int len);
void ownsMulC_64f_I(double val, double* pSrcDst, int len);

void ownsMul_32fc(const nrx32fc* pSrc1, const nrx32fc* pSrc2, nrx32fc* pDst, int len);
void ownsMul_32fc_I(const nrx32fc* pSrc, nrx32fc* pSrcDst, int len);
void ownsMulC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len);
void ownsMulC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len);

void ownsMul_64fc(const nrx64fc* pSrc1, const nrx64fc* pSrc2, nrx64fc* pDst, int len);
void ownsMul_64fc_I(const nrx64fc* pSrc, nrx64fc* pSrcDst, int len);
void ownsMulC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len);
void ownsMulC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len);

}  // extern "C"

#endif
