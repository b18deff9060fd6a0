// The two-channel kernels of the deinterleave functions: frames of (first,
// second) samples from pSrc into pDst0 and pDst1. They check nothing; len
// is at least 1 and the three arrays are separate.
#ifndef NRX_AUDIO_DEINTERLEAVEKERNELS_H
#define NRX_AUDIO_DEINTERLEAVEKERNELS_H

#include <cstdint>

extern "C" {

void ownnrxsDeinterleave_16s_2(const int16_t* pSrc, int16_t* pDst0, int16_t* pDst1, int len);
void ownnrxsDeinterleave_32f_2(const float* pSrc, float* pDst0, float* pDst1, int len);

}  // extern "C"

#endif
