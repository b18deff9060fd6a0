// Products of 16-bit complex vectors with a scale factor: the two public
// functions and their ten kernels.
#include <nrx.h>

#include <cstddef>
#include <cstdint>

#include "primitives/mul/Complex16Lanes.h"
#include "primitives/mul/IntScheme.h"
#include "primitives/mul/MulAccess.h"
#include "primitives/mul/Mul16scKernels.h"

using namespace nrx::mul;
using namespace nrx::mul::c16;

extern "C" {

// ---- Kernels ------------------------------------------------------------------

void ownsMul_16sc(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len) {
  vectorWalk<7, 1, Ahead::kT0, false>(product(VectorLanes{}, Plain{}), pSrc1, pSrc2, pDst, len);
}
void ownsMul_16sc_1Sfs(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len) {
  vectorWalk<7, 1, Ahead::kNone, false>(product(VectorLanes{}, OneSfs{}), pSrc1, pSrc2, pDst, len);
}
void ownsMul_16sc_PosSfs(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len, int scaleFactor) {
  vectorWalk<7, 1, Ahead::kNone, false>(product(VectorLanes{}, PosSfs(scaleFactor)), pSrc1, pSrc2, pDst, len);
}
void ownsMul_16sc_NegSfs(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len, int shift) {
  pieceWalk(product(VectorLanes{}, NegSfs(shift)), pSrc1, pSrc2, pDst, len);
}
void ownsMul_16sc_Bound(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len) {
  pairWalk(product(VectorLanes{}, Bound{}), pSrc1, pSrc2, pDst, len);
}

void ownsMul_16sc_I(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len) {
  vectorWalk<7, 1, Ahead::kT0, true>(product(VectorLanes{}, Plain{}), pSrcDst, pSrc, pSrcDst, len);
}
void ownsMul_16sc_I_1Sfs(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len) {
  vectorWalk<11, 2, Ahead::kNone, true>(product(VectorLanes{}, OneSfs{}), pSrcDst, pSrc, pSrcDst, len);
}
void ownsMul_16sc_I_PosSfs(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len, int scaleFactor) {
  vectorWalk<7, 1, Ahead::kNone, true>(product(VectorLanes{}, PosSfs(scaleFactor)), pSrcDst, pSrc, pSrcDst, len);
}
void ownsMul_16sc_I_NegSfs(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len, int shift) {
  pieceWalk(product(VectorLanes{}, NegSfs(shift)), pSrcDst, pSrc, pSrcDst, len);
}
void ownsMul_16sc_I_Bound(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len) {
  pairWalk(product(VectorLanes{}, Bound{}), pSrcDst, pSrc, pSrcDst, len);
}

// ---- Public functions -------------------------------------------------------------

nrxStatus nrxsMul_16sc_ISfs(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len, int scaleFactor) {
  return scaledProduct<Family16sc>(
      len, scaleFactor,
      ScaledKernels{[&] { ownsMul_16sc_I(pSrc, pSrcDst, len); }, [&] { ownsMul_16sc_I_1Sfs(pSrc, pSrcDst, len); },
                    [&](int sf) { ownsMul_16sc_I_PosSfs(pSrc, pSrcDst, len, sf); },
                    [&](int k) { ownsMul_16sc_I_NegSfs(pSrc, pSrcDst, len, k); },
                    [&] { ownsMul_16sc_I_Bound(pSrc, pSrcDst, len); }, [&] { return nrxsZero_16sc(pSrcDst, len); }},
      pSrc, pSrcDst);
}

// A destination that is one of the sources goes to the in-place form before
// any test, so it gives the values of separate arrays.
nrxStatus nrxsMul_16sc_Sfs(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len, int scaleFactor) {
  if (pDst == pSrc2) return nrxsMul_16sc_ISfs(pSrc1, pDst, len, scaleFactor);
  if (pDst == pSrc1) return nrxsMul_16sc_ISfs(pSrc2, pDst, len, scaleFactor);
  return scaledProduct<Family16sc>(
      len, scaleFactor,
      ScaledKernels{[&] { ownsMul_16sc(pSrc1, pSrc2, pDst, len); }, [&] { ownsMul_16sc_1Sfs(pSrc1, pSrc2, pDst, len); },
                    [&](int sf) { ownsMul_16sc_PosSfs(pSrc1, pSrc2, pDst, len, sf); },
                    [&](int k) { ownsMul_16sc_NegSfs(pSrc1, pSrc2, pDst, len, k); },
                    [&] { ownsMul_16sc_Bound(pSrc1, pSrc2, pDst, len); }, [&] { return nrxsZero_16sc(pDst, len); }},
      pSrc1, pSrc2, pDst);
}

}  // extern "C"
