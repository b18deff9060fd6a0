// IIR kernels for 16-bit data through the float contexts: each is the twin
// of a float kernel, with the inputs converted exactly on entry and every
// output scaled by 2^-scaleFactor (scaleFactor in -127..126), rounded in the
// current rounding mode and saturated to 16 bits (a NaN gives -32768).
#ifndef NRX_AUDIO_IIR16S_H
#define NRX_AUDIO_IIR16S_H

#include <nrx.h>

#include <cstdint>

#include "primitives/audio/IirContext.h"

extern "C" {

void ownsIIRAROne32f_16s(int16_t x, int16_t* pY, nrxsIIRContext_32f* pContext, int scaleFactor);
void ownsIIRAROne32f_16s_32f(int16_t x, int16_t* pY, float* pYf, nrxsIIRContext_32f* pContext, int scaleFactor);
void ownsIIRBQOne32f_16s(int16_t x, int16_t* pY, nrxsIIRContext_32f* pContext, int scaleFactor);
void ownsIIRAROne32fc_16sc(nrx16sc x, nrx16sc* pY, nrxsIIRContext_32fc* pContext, int scaleFactor);
void ownsIIRAROne32fc_16sc_32fc(nrx16sc x, nrx16sc* pY, nrx32fc* pYf, nrxsIIRContext_32fc* pContext,
                                int scaleFactor);
void ownsIIRBQOne32fc_16sc(nrx16sc x, nrx16sc* pY, nrxsIIRContext_32fc* pContext, int scaleFactor);

void ownsIIRxAR32f_16s(const int16_t* pSrc, float* pWork, int len, const float* pMaTable, int order);
void ownsIIRxBQ_32f_16s(const int16_t* pSrc, float* pWork, int len, const float* pMaTable);
void ownsIIRxAR32fc_16sc(const nrx16sc* pSrc, nrx32fc* pWork, int len, const float* pMaTable, int order);

// The float history is pDstf[0 .. N-1] (N = 2 for the biquad form); the
// 16-bit output of step k goes to pDst[N + k]. Float outputs: every one for
// ownsIIRyAR32f_16s and for the complex form from N = 3; the complex form
// of N = 1 and 2 the last two of the grouped part and the single outputs;
// the biquad form the last group of four and the single outputs. The last N
// float outputs are always there.
void ownsIIRyAR32f_16s(const float* pWork, float* pDstf, int len, const float* pArTable, int order, int16_t* pDst,
                       int scaleFactor);
void ownsIIRyBQ_32f_16s(const float* pWork, float* pDstf, int len, const float* pArTable, int16_t* pDst,
                        int scaleFactor);
void ownsIIRyAR32fc_16sc(const nrx32fc* pWork, nrx32fc* pDstf, int len, const float* pArTable, int order,
                         nrx16sc* pDst, int scaleFactor);

}  // extern "C"

#endif
