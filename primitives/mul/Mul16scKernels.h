// The kernels of the 16-bit complex vector products. The _PosSfs kernels
// take the scale factor (2 to 31), the _NegSfs kernels the shift
// k = -scaleFactor (1 to 15). They check nothing, take non-null pointers
// and len >= 1, and accept a destination that is the same array as a
// source (the in-place kernels also pSrc equal to pSrcDst).
#ifndef NRX_MUL_MUL16SCKERNELS_H
#define NRX_MUL_MUL16SCKERNELS_H

#include <nrx.h>

extern "C" {

void ownsMul_16sc(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len);
void ownsMul_16sc_1Sfs(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len);
void ownsMul_16sc_PosSfs(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len, int scaleFactor);
void ownsMul_16sc_NegSfs(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len, int shift);
void ownsMul_16sc_Bound(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len);

void ownsMul_16sc_I(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len);
void ownsMul_16sc_I_1Sfs(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len);
void ownsMul_16sc_I_PosSfs(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len, int scaleFactor);
void ownsMul_16sc_I_NegSfs(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len, int shift);
void ownsMul_16sc_I_Bound(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len);

}  // extern "C"

#endif
