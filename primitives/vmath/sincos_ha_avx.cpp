// The eight-lane high-accuracy sine and cosine on AVX, without fused
// operations: bit for bit the SSE2 kernels; the AVX kernel tables hold them
// in their high-accuracy slot.
#include "primitives/vmath/sincos_frame.h"
#include "primitives/vmath/sincos_ha.h"
#include "primitives/vmath/sincos_lanes_avx.h"

namespace {

using nrx::vmath::HaSinCos;
using nrx::vmath::AvxLanes;

// Each kernel's own zero word, the empty name it hands to the error hook.
const uint32_t kSinWord = 0;
const uint32_t kCosWord = 0;

__attribute__((noinline)) int own_nrxs_sSin_AvxHA_special(const float* pIn, float* pOut) {
  return nrx::vmath::specialValue(pIn, pOut);
}

__attribute__((noinline)) int own_nrxs_sCos_AvxHA_special(const float* pIn, float* pOut) {
  return nrx::vmath::specialValue(pIn, pOut);
}

}  // namespace

extern "C" {

nrxStatus own_nrxs_sSin_AvxHA(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<AvxLanes, HaSinCos<AvxLanes, false>>(pSrc, pDst, len, &kSinWord,
                                                                             own_nrxs_sSin_AvxHA_special);
}

nrxStatus own_nrxs_sCos_AvxHA(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<AvxLanes, HaSinCos<AvxLanes, true>>(pSrc, pDst, len, &kCosWord,
                                                                            own_nrxs_sCos_AvxHA_special);
}

}  // extern "C"
