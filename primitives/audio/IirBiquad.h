// Biquad-cascade workers: the real cascade's block and one-sample paths and
// its order-2 passes, and the complex cascade's block worker.
#ifndef NRX_AUDIO_IIRBIQUAD_H
#define NRX_AUDIO_IIRBIQUAD_H

#include <nrx.h>

#include "primitives/audio/IirContext.h"

extern "C" {

// len >= 1 samples through every section; pDst may equal pSrc.
void ownsIIRBQBlock_32f(const float* pSrc, float* pDst, int len, nrxsIIRContext_32f* pContext);
void ownsIIRBQOne_32f(float x, float* pY, nrxsIIRContext_32f* pContext);
// pDst[k] = (b'2 pSrc[k] + b'1 pSrc[k+1]) + b'0 pSrc[k+2] over one section's
// MA rows.
void ownsIIRxBQ_32f(const float* pSrc, float* pDst, int len, const float* pMaTable);
// The order-2 AR pass over one section's five AR rows: reads pDst[0..1],
// writes pDst[2 .. len+1].
void ownsIIRyBQ_32f(const float* pWork, float* pDst, int len, const float* pArTable);
// One block of at most 1024 complex samples through every section.
void ownsIIRBQBlock_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len, nrxsIIRContext_32fc* pContext);

}  // extern "C"

#endif
