// Products of 32-bit real and complex vectors by a constant with a scale
// factor, every kind computed here in exact 64-bit arithmetic: four public
// functions, no kernels.
#include <nrx.h>

#include <cstddef>
#include <cstdint>

#include "primitives/mul/Int32Kinds.h"
#include "primitives/mul/IntScheme.h"

namespace {

using namespace nrx::mul;
using namespace nrx::mul::i32;

// Each element is read before its result is written, so pDst equal to
// pSrc gives the values of separate arrays.
template <class K>
void mulCReal(const K kind, const int32_t* s, int32_t val, int32_t* d, int len) {
  const int64_t v = val;
  for (size_t i = 0, n = static_cast<size_t>(len); i < n; ++i) put32(d, i, kind(v * at32(s, i)));
}

template <bool kReplace, class K>
void mulCComplex(const K kind, const nrx32sc* s, nrx32sc val, nrx32sc* d, int len) {
  const int64_t vr = val.re;
  const int64_t vi = val.im;
  for (size_t i = 0, n = static_cast<size_t>(len); i < n; ++i) {
    const int64_t sr = at32(s, 2 * i);
    const int64_t si = at32(s, 2 * i + 1);
    const int64_t re = realDifference(vr * sr, vi * si);
    const int64_t im = imaginarySum<kReplace>(vi * sr, vr * si);
    put32(d, 2 * i, kind(re));
    put32(d, 2 * i + 1, kind(im));
  }
}

// Only val.im = -2147483648 can make the imaginary sum 2^63: the one test
// per call picks the loops that look for it.
template <class KDirect, class KHalved>
void complexPath(const KDirect& direct, const KHalved& halved, const nrx32sc* s, nrx32sc val, nrx32sc* d, int len) {
  if (val.im == INT32_MIN) {
    mulCComplex<true>(halved, s, val, d, len);
  } else {
    mulCComplex<false>(direct, s, val, d, len);
  }
}

nrxStatus zeroReal(int32_t* p, int len) { return nrxsZero_16sc(reinterpret_cast<nrx16sc*>(p), len); }

nrxStatus mulCRealScaled(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int32_t sf, bool inPlace) {
  return scaledConstantProduct<Family32s>(
      len, sf, val == 0, val == 1,
      ScaledKernels{[&] { mulCReal(Plain{}, pSrc, val, pDst, len); },
                    [&] { mulCReal(OneDirect{}, pSrc, val, pDst, len); },
                    [&](int s) { mulCReal(PosDirect(s), pSrc, val, pDst, len); },
                    [&](int k) { mulCReal(Neg(k), pSrc, val, pDst, len); },
                    [&] { mulCReal(Bound{}, pSrc, val, pDst, len); }, [&] { return zeroReal(pDst, len); }},
      [&]() -> nrxStatus {
        if (inPlace) return nrxStatusOk;
        return nrxsCopy_16sc(reinterpret_cast<const nrx16sc*>(pSrc), reinterpret_cast<nrx16sc*>(pDst), len);
      },
      pSrc, pDst);
}

}  // namespace

extern "C" {

nrxStatus nrxsMulC_32s_Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor) {
  return mulCRealScaled(pSrc, val, pDst, len, scaleFactor, false);
}

nrxStatus nrxsMulC_32s_ISfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor) {
  return mulCRealScaled(pSrcDst, val, pSrcDst, len, scaleFactor, true);
}

nrxStatus nrxsMulC_32sc_ISfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor) {
  const nrx32sc* s = pSrcDst;
  nrx32sc* d = pSrcDst;
  return scaledProduct<Family32sc>(
      len, scaleFactor,
      ScaledKernels{[&] { complexPath(Plain{}, Plain{}, s, val, d, len); },
                    [&] { complexPath(OneDirect{}, OneHalved{}, s, val, d, len); },
                    [&](int sf) { complexPath(PosHalved(sf), PosHalved(sf), s, val, d, len); },
                    [&](int k) { complexPath(Neg(k), Neg(k), s, val, d, len); },
                    [&] { complexPath(Bound{}, Bound{}, s, val, d, len); }, [&] { return zeroComplex(d, len); }},
      pSrcDst);
}

// pSrc equal to pDst (both null included) goes to the in-place form first.
nrxStatus nrxsMulC_32sc_Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor) {
  if (pSrc == pDst) return nrxsMulC_32sc_ISfs(val, pDst, len, scaleFactor);
  return scaledProduct<Family32sc>(
      len, scaleFactor,
      ScaledKernels{[&] { complexPath(Plain{}, Plain{}, pSrc, val, pDst, len); },
                    [&] { complexPath(OneDirect{}, OneHalved{}, pSrc, val, pDst, len); },
                    [&](int sf) { complexPath(PosHalved(sf), PosHalved(sf), pSrc, val, pDst, len); },
                    [&](int k) { complexPath(Neg(k), Neg(k), pSrc, val, pDst, len); },
                    [&] { complexPath(Bound{}, Bound{}, pSrc, val, pDst, len); },
                    [&] { return zeroComplex(pDst, len); }},
      pSrc, pDst);
}

}  // extern "C"
