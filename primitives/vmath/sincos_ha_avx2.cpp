// The eight-lane high-accuracy sine and cosine on AVX2 with fused
// multiply-adds where their recipe fuses, special values inline; the AVX2
// kernel tables hold them in their high-accuracy slot.
#include "primitives/vmath/sincos_frame.h"
#include "primitives/vmath/sincos_ha.h"
#include "primitives/vmath/sincos_lanes_avx2.h"

namespace {

using nrx::vmath::Avx2Lanes;
using nrx::vmath::HaSinCos;

// Each kernel's own zero word, the empty name it hands to the error hook.
const uint32_t kSinWord = 0;
const uint32_t kCosWord = 0;

}  // namespace

extern "C" {

nrxStatus own_nrxs_sSin_Avx2HA(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<Avx2Lanes, HaSinCos<Avx2Lanes, false>>(pSrc, pDst, len, &kSinWord, nullptr);
}

nrxStatus own_nrxs_sCos_Avx2HA(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<Avx2Lanes, HaSinCos<Avx2Lanes, true>>(pSrc, pDst, len, &kCosWord, nullptr);
}

}  // extern "C"
