// The frame of every public function of the multiplication family.
//
//   return nrx::mul::frame(len, [&] { ownsMul_32f(pSrc1, pSrc2, pDst, len); }, pSrc1, pSrc2, pDst);
//
// 1. Each pointer, in argument order, then len < 1 (nrx::checkPointersThenLength):
//    a null pointer wins over a bad length, and neither reads nor writes.
// 2. The family's trivial cases, when it has any (frameWithTrivialCases):
//    settle() returns the status of a call it finished itself through one
//    copy or zero service over the whole vector, or nothing.
// 3. Otherwise the kernel once over the whole vector, and nrxStatusOk.
//
// Constants and scale factors are never checked; an integer family's
// kernel lambda picks its kernel by the scale factor, and its settle()
// returns the fills of the scale-factor ranges that need no kernel.
#ifndef NRX_MUL_MULFRAME_H
#define NRX_MUL_MULFRAME_H

#include <nrx.h>

#include <optional>

#include "primitives/core/ArgChecks.h"

namespace nrx {
namespace mul {

// The status of a call that a trivial case finished, or nothing when the
// kernel has to run.
using Settled = std::optional<nrxStatus>;

template <typename Kernel, typename... P>
inline nrxStatus frame(int len, Kernel&& kernel, const P*... ptrs) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, ptrs...)) return st;
  kernel();
  return nrxStatusOk;
}

template <typename Settle, typename Kernel, typename... P>
inline nrxStatus frameWithTrivialCases(int len, Settle&& settle, Kernel&& kernel, const P*... ptrs) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, ptrs...)) return st;
  if (const Settled st = settle()) return *st;
  kernel();
  return nrxStatusOk;
}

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
