// The in-place kernels of the 16-bit complex constant products. The plain
// kernels take val.im other than -32768, the overflow-aware ones (Ovf in
// the kind) val.im = -32768. The _PosSfs kinds take the scale factor (2 to
// 31), the _NegSfs kinds the shift k = -scaleFactor (1 to 15). They check
// nothing and take a non-null pointer and len >= 1.
#ifndef NRX_MUL_MULC16SCKERNELS_H
#define NRX_MUL_MULC16SCKERNELS_H

#include <nrx.h>

extern "C" {

void ownsMulC_16sc_I(nrx16sc val, nrx16sc* pSrcDst, int len);
void ownsMulC_16sc_I_1Sfs(nrx16sc val, nrx16sc* pSrcDst, int len);
void ownsMulC_16sc_I_PosSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor);
void ownsMulC_16sc_I_NegSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int shift);
void ownsMulC_16sc_I_Bound(nrx16sc val, nrx16sc* pSrcDst, int len);

void ownsMulC_16sc_I_Ovf(nrx16sc val, nrx16sc* pSrcDst, int len);
void ownsMulC_16sc_I_1OvfSfs(nrx16sc val, nrx16sc* pSrcDst, int len);
void ownsMulC_16sc_I_PosOvfSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor);
void ownsMulC_16sc_I_NegOvfSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int shift);
void ownsMulC_16sc_I_BoundOvf(nrx16sc val, nrx16sc* pSrcDst, int len);

}  // extern "C"

#endif
