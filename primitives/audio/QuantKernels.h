// The kernels behind the quantisation helpers. They check nothing: the
// public functions have tested the pointers and the length (at least 1).
#ifndef NRX_AUDIO_QUANTKERNELS_H
#define NRX_AUDIO_QUANTKERNELS_H

#include <nrx.h>

#include <cstdint>

extern "C" {

// |x|^(3/4) from two reciprocal-square-root estimates; +0.0 for |x| up to
// 1.0e-37 and for NaN, NaN for an infinity.
void ownnrxsPow34_32f(const float* pSrc, float* pDst, int len);
// The same estimate for |x| up to 1.0e6 converted in the caller's rounding
// mode, 31623 for larger finite |x|, 0 for zeros, subnormals, infinities
// and NaNs.
void ownnrxsPow34_32f16s_2(const float* pSrc, int16_t* pDst, int len);
// The power 4/3 table entry of min(|x|, 8191) with the sign of x.
void ownPow43_16s32f(const int16_t* pSrc, float* pDst, int len);
// The gain table entry (x - base) mod 1024, base the saturated offset + 512.
void ownCalcSF_16s32f(const int16_t* pSrc, int16_t base, float* pDst, int len);

}  // extern "C"

#endif
