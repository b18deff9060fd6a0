// The kernels of the float squares, shared by the in-place forms (which
// pass their one pointer twice) and the out-of-place ones. They check
// nothing and take non-null pointers and len >= 1.
#ifndef NRX_MUL_SQRKERNELS_H
#define NRX_MUL_SQRKERNELS_H

#include <nrx.h>

extern "C" {

void ownnrxsSqr_32f(const float* pSrc, float* pDst, int len);
void ownnrxsSqr_64f(const double* pSrc, double* pDst, int len);
void ownnrxsSqr_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len);
void ownnrxsSqr_64fc(const nrx64fc* pSrc, nrx64fc* pDst, int len);

}  // extern "C"

#endif
