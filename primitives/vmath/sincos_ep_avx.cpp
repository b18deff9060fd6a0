// The eight-lane enhanced-performance sine and cosine on AVX, without fused
// operations: the SSE2 kernels' values, the cosine's non-finite test taken
// from x + pi/2; the AVX kernel tables hold them in their
// enhanced-performance slot.
#include "primitives/vmath/sincos_frame.h"
#include "primitives/vmath/sincos_ep.h"
#include "primitives/vmath/sincos_lanes_avx.h"

namespace {

using nrx::vmath::AvxLanes;
using nrx::vmath::EpSinCos;

// Each kernel's own zero word, the empty name it hands to the error hook.
const uint32_t kSinWord = 0;
const uint32_t kCosWord = 0;

__attribute__((noinline)) int own_nrxs_sSin_AvxEP_special(const float* pIn, float* pOut) {
  return nrx::vmath::specialValue(pIn, pOut);
}

__attribute__((noinline)) int own_nrxs_sCos_AvxEP_special(const float* pIn, float* pOut) {
  return nrx::vmath::specialValue(pIn, pOut);
}

}  // namespace

extern "C" {

nrxStatus own_nrxs_sSin_AvxEP(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<AvxLanes, EpSinCos<AvxLanes, false, true>>(pSrc, pDst, len, &kSinWord,
                                                                                 own_nrxs_sSin_AvxEP_special);
}

nrxStatus own_nrxs_sCos_AvxEP(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<AvxLanes, EpSinCos<AvxLanes, true, true>>(pSrc, pDst, len, &kCosWord,
                                                                                own_nrxs_sCos_AvxEP_special);
}

}  // extern "C"
