// The four-lane high-accuracy sine and cosine, SSE2 only; the SSE2, SSSE3
// and SSE4.1 kernel tables hold them in their high-accuracy slot.
#include "primitives/vmath/sincos_frame.h"
#include "primitives/vmath/sincos_ha.h"
#include "primitives/vmath/sincos_lanes_sse2.h"

namespace {

using nrx::vmath::HaSinCos;
using nrx::vmath::Sse2Lanes;

// Each kernel's own zero word, the empty name it hands to the error hook.
const uint32_t kSinWord = 0;
const uint32_t kCosWord = 0;

__attribute__((noinline)) int own_nrxs_sSin_Sse2HA_special(const float* pIn, float* pOut) {
  return nrx::vmath::specialValue(pIn, pOut);
}

__attribute__((noinline)) int own_nrxs_sCos_Sse2HA_special(const float* pIn, float* pOut) {
  return nrx::vmath::specialValue(pIn, pOut);
}

}  // namespace

extern "C" {

nrxStatus own_nrxs_sSin_Sse2HA(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<Sse2Lanes, HaSinCos<Sse2Lanes, false>>(pSrc, pDst, len, &kSinWord,
                                                                             own_nrxs_sSin_Sse2HA_special);
}

nrxStatus own_nrxs_sCos_Sse2HA(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<Sse2Lanes, HaSinCos<Sse2Lanes, true>>(pSrc, pDst, len, &kCosWord,
                                                                            own_nrxs_sCos_Sse2HA_special);
}

}  // extern "C"
