// The low-accuracy sine and cosine on AVX2: blocks of sixteen as two
// vectors of eight, fused multiply-adds where their recipe fuses, special
// values through handlers of their own; the AVX2 kernel tables hold them in
// their low-accuracy slot.
#include "primitives/vmath/sincos_frame.h"
#include "primitives/vmath/sincos_la.h"
#include "primitives/vmath/sincos_lanes_avx2.h"

namespace {

using nrx::vmath::Avx2Lanes;
using nrx::vmath::LaSinCos;

// Each kernel's own zero word, the empty name it hands to the error hook.
const uint32_t kSinWord = 0;
const uint32_t kCosWord = 0;

__attribute__((noinline)) int own_nrxs_sSin_Avx2LA_special(const float* pIn, float* pOut) {
  return nrx::vmath::specialValue(pIn, pOut);
}

__attribute__((noinline)) int own_nrxs_sCos_Avx2LA_special(const float* pIn, float* pOut) {
  return nrx::vmath::specialValue(pIn, pOut);
}

}  // namespace

extern "C" {

nrxStatus own_nrxs_sSin_Avx2LA(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<Avx2Lanes, LaSinCos<Avx2Lanes, false>>(pSrc, pDst, len, &kSinWord,
                                                                             own_nrxs_sSin_Avx2LA_special);
}

nrxStatus own_nrxs_sCos_Avx2LA(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<Avx2Lanes, LaSinCos<Avx2Lanes, true>>(pSrc, pDst, len, &kCosWord,
                                                                            own_nrxs_sCos_Avx2LA_special);
}

}  // extern "C"
