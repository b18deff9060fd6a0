// The eight-lane low-accuracy sine and cosine on AVX, without fused
// operations: bit for bit the SSE2 kernels; the AVX kernel tables hold them
// in their low-accuracy slot.
#include "primitives/vmath/sincos_frame.h"
#include "primitives/vmath/sincos_la.h"
#include "primitives/vmath/sincos_lanes_avx.h"

namespace {

using nrx::vmath::AvxLanes;
using nrx::vmath::LaSinCos;

// Each kernel's own zero word, the empty name it hands to the error hook.
const uint32_t kSinWord = 0;
const uint32_t kCosWord = 0;

__attribute__((noinline)) int own_nrxs_sSin_AvxLA_special(const float* pIn, float* pOut) {
  return nrx::vmath::specialValue(pIn, pOut);
}

__attribute__((noinline)) int own_nrxs_sCos_AvxLA_special(const float* pIn, float* pOut) {
  return nrx::vmath::specialValue(pIn, pOut);
}

}  // namespace

extern "C" {

nrxStatus own_nrxs_sSin_AvxLA(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<AvxLanes, LaSinCos<AvxLanes, false>>(pSrc, pDst, len, &kSinWord,
                                                                           own_nrxs_sSin_AvxLA_special);
}

nrxStatus own_nrxs_sCos_AvxLA(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<AvxLanes, LaSinCos<AvxLanes, true>>(pSrc, pDst, len, &kCosWord,
                                                                          own_nrxs_sCos_AvxLA_special);
}

}  // extern "C"
