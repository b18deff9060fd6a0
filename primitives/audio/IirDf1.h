// The biquad cascade in direct form I: its set-up, the one- and two-channel
// section kernels and their steps. The real biquad cascade shares the
// set-up and the kernels for every call of more than two samples.
//
// A section state (and a step's history in the kernels' registers) is
// x[n-2], x[n-1], y[n-2], y[n-1]; a section's block table is eight rows of
// four floats at a 16-byte boundary.
#ifndef NRX_AUDIO_IIRDF1_H
#define NRX_AUDIO_IIRDF1_H

#include <nrx.h>

#include <cstdint>

#include "primitives/audio/IirContext.h"

extern "C" {

nrxStatus ownsIIRGetStateSize_BiQuad_DF1_32f(int numBq, int* pSize);
nrxStatus ownsIIRInit_BiQuad_DF1_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int numBq,
                                     const float* pDlyLine, uint8_t* pBuf);
// Normalised taps into pTaps and block tables into pWork, section by
// section, for a direct-form-I or a biquad-cascade context.
nrxStatus ownsIIRSetTaps_BiQuad_DF1_32f(const float* pTaps, nrxsIIRContext_32f* pContext);

// One section over len >= 1 samples; pDst may equal pSrc.
void onwsIIRBQDF1_32f(const float* pSrc, float* pDst, int len, const float* pTable, float* pSectionState);
void onwsIIRBQDF1_ch2_32f(const float* pSrc1, const float* pSrc2, float* pDst1, float* pDst2, int len,
                          const float* pTable1, const float* pTable2, float* pSectionState1,
                          float* pSectionState2);

// One sample per channel: a history is 16 floats at a 16-byte boundary, p,
// q, u and v each in four lanes; both pointers advance by one.
void ownsIIRBQDF1Step_32f(const float** ppSrc, float** ppDst, const float* pTable, float* pHistory);
void ownsIIRBQDF1Step_ch2_32f(const float** ppSrc1, const float** ppSrc2, float** ppDst1, float** ppDst2,
                              const float* pTable1, const float* pTable2, float* pHistory1, float* pHistory2);

}  // extern "C"

#endif
