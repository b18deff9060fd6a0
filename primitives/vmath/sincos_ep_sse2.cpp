// The four-lane enhanced-performance sine and cosine, SSE2 only, and the
// second copy of the cosine that the SSE4.1 cosine table holds; the SSE2,
// SSSE3 and SSE4.1 kernel tables hold them in their enhanced-performance
// slot.
#include "primitives/vmath/sincos_frame.h"
#include "primitives/vmath/sincos_ep.h"
#include "primitives/vmath/sincos_lanes_sse2.h"

namespace {

using nrx::vmath::Sse2Lanes;
using nrx::vmath::EpSinCos;

// Each kernel's own zero word, the empty name it hands to the error hook.
const uint32_t kSinWord = 0;
const uint32_t kCosWord = 0;
const uint32_t kSsse3CosWord = 0;

using Sse2EpSin = EpSinCos<Sse2Lanes, false, false>;
using Sse2EpCos = EpSinCos<Sse2Lanes, true, false>;

__attribute__((noinline)) int own_nrxs_sSin_Sse2EP_special(const float* pIn, float* pOut) {
  return nrx::vmath::specialValue(pIn, pOut);
}

__attribute__((noinline)) int own_nrxs_sCos_Sse2EP_special(const float* pIn, float* pOut) {
  return nrx::vmath::specialValue(pIn, pOut);
}

__attribute__((noinline)) int own_nrxs_sCos_Ssse3EP_special(const float* pIn, float* pOut) {
  return nrx::vmath::specialValue(pIn, pOut);
}

}  // namespace

extern "C" {

nrxStatus own_nrxs_sSin_Sse2EP(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<Sse2Lanes, Sse2EpSin>(pSrc, pDst, len, &kSinWord, own_nrxs_sSin_Sse2EP_special);
}

nrxStatus own_nrxs_sCos_Sse2EP(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<Sse2Lanes, Sse2EpCos>(pSrc, pDst, len, &kCosWord, own_nrxs_sCos_Sse2EP_special);
}

// The same algorithm, with a handler and a word of its own.
nrxStatus own_nrxs_sCos_Ssse3EP(const float* pSrc, float* pDst, int len) {
  return nrx::vmath::runSinCosKernel<Sse2Lanes, Sse2EpCos>(pSrc, pDst, len, &kSsse3CosWord,
                                                            own_nrxs_sCos_Ssse3EP_special);
}

}  // extern "C"
