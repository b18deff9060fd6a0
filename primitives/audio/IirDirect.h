// The real direct-form kernels: the one-sample step and the moving-average
// and autoregressive passes of the block path.
#ifndef NRX_AUDIO_IIRDIRECT_H
#define NRX_AUDIO_IIRDIRECT_H

#include <nrx.h>

#include "primitives/audio/IirContext.h"

extern "C" {

// One step of the transposed-direct-form-II delay line; *pY = the output.
void ownsIIRAROne_32f(float x, float* pY, nrxsIIRContext_32f* pContext);
// pWork[k] = sum over i = 0..N of b'i pSrc[k + N - i] for k < len; pSrc at
// any byte address.
void ownsIIRxAR_32f(const float* pSrc, float* pWork, int len, const float* pMaTable, int order);
// Reads pDst[0 .. N-1] and writes pDst[N .. N+len-1] = sum over j of
// cj pDst[N+k-j] + pWork[k]; pDst at any byte address.
void ownsIIRyAR_32f(const float* pWork, float* pDst, int len, const float* pArTable, int order);

}  // extern "C"

#endif
