// The eight-lane enhanced-performance sine and cosine on AVX2 with fused
// multiply-adds where their recipe fuses, special values inline, the
// cosine's non-finite test taken from x + pi/2; the AVX2 kernel tables hold
// them in their enhanced-performance slot.
#include "primitives/vmath/sincos_frame.h"
#include "primitives/vmath/sincos_ep.h"
#include "primitives/vmath/sincos_lanes_avx2.h"

namespace {

using nrx::vmath::Avx2Lanes;
using nrx::vmath::EpSinCos;

// Each kernel's own zero word, the empty name it hands to the error hook.
const uint32_t kSinWord = 0;
const uint32_t kCosWord = 0;

}  // namespace

extern "C" {

nrxStatus own_nrxs_sSin_Avx2EP(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<Avx2Lanes, EpSinCos<Avx2Lanes, false, true>>(pSrc, pDst, len, &kSinWord,
                                                                                   nullptr);
}

nrxStatus own_nrxs_sCos_Avx2EP(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<Avx2Lanes, EpSinCos<Avx2Lanes, true, true>>(pSrc, pDst, len, &kCosWord,
                                                                                  nullptr);
}

}  // extern "C"
