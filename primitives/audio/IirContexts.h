// Building the IIR contexts: the internal initialisers of the four kinds
// (the public Init passes the kind's id), the real tap tables and the delay
// line writer that every real kind shares. They check nothing; the public
// functions in IirContexts.cpp check first.
#ifndef NRX_AUDIO_IIRCONTEXTS_H
#define NRX_AUDIO_IIRCONTEXTS_H

#include <nrx.h>

#include <cstdint>

#include "primitives/audio/IirContext.h"

extern "C" {

nrxStatus ownsIIRInit_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int order, const float* pDlyLine,
                          uint8_t* pBuf, uint32_t id);
nrxStatus ownsIIRInit_BiQuad_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int numBq,
                                 const float* pDlyLine, uint8_t* pBuf, uint32_t id);
nrxStatus ownsIIRInit_32fc(nrxsIIRContext_32fc** ppContext, const nrx32fc* pTaps, int order,
                           const nrx32fc* pDlyLine, uint8_t* pBuf, uint32_t id);
nrxStatus ownsIIRInit_BiQuad_32fc(nrxsIIRContext_32fc** ppContext, const nrx32fc* pTaps, int numBq,
                                  const nrx32fc* pDlyLine, uint8_t* pBuf, uint32_t id);

// Normalised taps and the look-ahead tables of a real direct-form context;
// nrxStatusDivideByZero before anything is written when a0 is zero.
nrxStatus ownsIIRSetTaps_32f(const float* pTaps, nrxsIIRContext_32f* pContext);
// The direct-form-I set-up first, then the MA, AR and one-sample tables.
nrxStatus ownsIIRSetTaps_BiQuad_32f(const float* pTaps, nrxsIIRContext_32f* pContext);
// order elements copied from pDlyLine, or zeroed for a null pDlyLine.
void ownsIIRSetDlyLine_32f(nrxsIIRContext_32f* pContext, const float* pDlyLine);

}  // extern "C"

#endif
