// The complex IIR kernels: one-sample steps of the direct form and the
// cascade, the moving-average and autoregressive passes, and the direct
// form's block worker. Two complex values share one 128-bit register.
#ifndef NRX_AUDIO_IIRCOMPLEX_H
#define NRX_AUDIO_IIRCOMPLEX_H

#include <nrx.h>

#include "primitives/audio/IirContext.h"

extern "C" {

void ownsIIRAROne_32fc(nrx32fc x, nrx32fc* pY, nrxsIIRContext_32fc* pContext);
void ownsIIRBQOne_32fc(nrx32fc x, nrx32fc* pY, nrxsIIRContext_32fc* pContext);
// pWork[k] = sum over j = 0..N of b'j pSrc[k + N - j], k < len.
void ownsIIRxAR_32fc(const nrx32fc* pSrc, nrx32fc* pWork, int len, const float* pMaTable, int order);
// Reads pDst[0 .. N-1], writes pDst[N + k] = pWork[k] + sum over j of
// cj pDst[N + k - j].
void ownsIIRyAR_32fc(const nrx32fc* pWork, nrx32fc* pDst, int len, const float* pArTable, int order);
// One block of at most 1024 samples through a direct-form context.
void ownsIIRBlock_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len, nrxsIIRContext_32fc* pContext);

}  // extern "C"

#endif
