// The block loop of the conversion kernels: a head up to one pointer's
// 16-byte boundary, whole blocks, and a tail. Heads and tails run the very
// block step on zero-padded copies, so no element's result can depend on
// where it falls; zeros convert without raising any floating-point flag.
#ifndef NRX_CORE_CONVERTLOOP_H
#define NRX_CORE_CONVERTLOOP_H

#include <cstddef>
#include <cstdint>

#include "primitives/core/Access.h"

namespace nrx {
namespace convert {

// Elements before p reaches a 16-byte boundary, at most len (none when p is
// misaligned for its element type and so never reaches one).
template <typename E>
size_t headCount(const E* p, size_t len) {
  const uintptr_t a = address(p);
  if (a % sizeof(E) != 0) return 0;
  const size_t n = ((16 - (a & 15)) & 15) / sizeof(E);
  return n < len ? n : len;
}

// n elements through step: whole groups of kStep in place, the last few on
// padded copies.
template <size_t kStep, typename S, typename T, typename Step>
void partialBlocks(const S* s, T* d, size_t n, Step& step) {
  for (; n >= kStep; n -= kStep, s += kStep, d += kStep) step(s, d);
  if (n == 0) return;
  S in[kStep] = {};
  T out[kStep];
  for (size_t k = 0; k < n; ++k) in[k] = loadElement(s + k);
  step(in, out);
  for (size_t k = 0; k < n; ++k) storeElement(d + k, out[k]);
}

// step(const S* src, T* dst) converts kStep elements; the head aligns the
// source or the destination as alignSource says. Heads and tails go through
// partial(src, dst), which converts kPartial elements with the same results,
// so a long step need not run whole for a few elements.
template <size_t kStep, size_t kPartial, typename S, typename T, typename Step, typename Partial>
void blockLoop(const S* pSrc, T* pDst, size_t n, bool alignSource, Step step, Partial partial) {
  const size_t head = alignSource ? headCount(pSrc, n) : headCount(pDst, n);
  partialBlocks<kPartial>(pSrc, pDst, head, partial);
  size_t i = head;
  for (; i + kStep <= n; i += kStep) step(pSrc + i, pDst + i);
  partialBlocks<kPartial>(pSrc + i, pDst + i, n - i, partial);
}

template <size_t kStep, typename S, typename T, typename Step>
void blockLoop(const S* pSrc, T* pDst, size_t n, bool alignSource, Step step) {
  blockLoop<kStep, kStep>(pSrc, pDst, n, alignSource, step, step);
}

}  // namespace convert
}  // namespace nrx

#endif
