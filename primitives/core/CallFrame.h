// The frame of a public primitive: its arguments checked, then its kernel
// once over the whole vector, then its status.
//
//   return nrx::callFrame(len, [&] { ownsMul_32f(pSrc1, pSrc2, pDst, len); }, pSrc1, pSrc2, pDst);
//
// 1. Each pointer, in argument order, then len < 1 (checkPointersThenLength):
//    a null pointer wins over a bad length, and neither reads nor writes.
// 2. With callFrameWithTrivialCases, the function's trivial cases: settle()
//    returns the status of a call it finished itself (a copy, a fill, an
//    untouched vector), or nothing.
// 3. Otherwise the kernel, and nrxStatusOk.
//
// Constants and scale factors are never checked here.
#ifndef NRX_CORE_CALLFRAME_H
#define NRX_CORE_CALLFRAME_H

#include <nrx.h>

#include <optional>

#include "primitives/core/ArgChecks.h"

namespace nrx {

// The status of a call that a trivial case finished, or nothing when the
// kernel has to run.
using Settled = std::optional<nrxStatus>;

template <typename Kernel, typename... P>
inline nrxStatus callFrame(int len, Kernel&& kernel, const P*... ptrs) {
  if (const nrxStatus st = checkPointersThenLength(len, ptrs...)) return st;
  kernel();
  return nrxStatusOk;
}

template <typename Settle, typename Kernel, typename... P>
inline nrxStatus callFrameWithTrivialCases(int len, Settle&& settle, Kernel&& kernel, const P*... ptrs) {
  if (const nrxStatus st = checkPointersThenLength(len, ptrs...)) return st;
  if (const Settled st = settle()) return *st;
  kernel();
  return nrxStatusOk;
}

}  // namespace nrx

#endif
