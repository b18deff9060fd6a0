// What the multiplication family adds to the core's call frame
// (primitives/core/CallFrame.h): the copy and zero services its trivial
// cases settle through, and the special constants of the real products.
//
//   return nrx::callFrame(len, [&] { ownsMul_32f(pSrc1, pSrc2, pDst, len); }, pSrc1, pSrc2, pDst);
//
// An integer family's kernel lambda picks its kernel by the scale factor,
// and its settle() returns the fills of the scale-factor ranges that need
// no kernel.
#ifndef NRX_MUL_MULFRAME_H
#define NRX_MUL_MULFRAME_H

#include <nrx.h>

#include <optional>

#include "primitives/core/CallFrame.h"

namespace nrx {
namespace mul {

using nrx::Settled;

// ---- The copy and zero services, by element type ------------------------

inline nrxStatus copyService(const float* pSrc, float* pDst, int len) { return nrxsCopy_32f(pSrc, pDst, len); }
inline nrxStatus copyService(const double* pSrc, double* pDst, int len) { return nrxsCopy_64f(pSrc, pDst, len); }
inline nrxStatus zeroService(float* pDst, int len) { return nrxsZero_32f(pDst, len); }
inline nrxStatus zeroService(double* pDst, int len) { return nrxsZero_64f(pDst, len); }

// ---- The special constants of the real constant products ----------------
// C++ == is an ordered comparison: a NaN val matches neither 1 nor 0, and
// -0.0 matches 0.

// Out of place: 1 copies the source bit for bit, +-0 writes +0.0 everywhere.
template <typename F>
inline Settled realConstant(F val, const F* pSrc, F* pDst, int len) {
  if (val == F(1)) return copyService(pSrc, pDst, len);
  if (val == F(0)) return zeroService(pDst, len);
  return std::nullopt;
}

// In place: 1 leaves the vector untouched, +-0 writes +0.0 everywhere.
template <typename F>
inline Settled realConstantInPlace(F val, F* pSrcDst, int len) {
  if (val == F(1)) return nrxStatusOk;
  if (val == F(0)) return zeroService(pSrcDst, len);
  return std::nullopt;
}

}  // namespace mul
}  // namespace nrx

#endif
