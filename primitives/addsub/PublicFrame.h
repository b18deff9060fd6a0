// The frame of the public addition and subtraction functions, shared by
// the float and the integer families.
//
// Complex Add and Sub without a constant test their length first and then
// run the real function over twice as many parts:
//
//   return nrx::addsub::asRealParts(len, [&](int parts) {
//     return nrxsAdd_32f(reinterpret_cast<const float*>(pSrc1), ..., parts);
//   });
//
// The scaled integer functions test their arguments, then pick one path by
// the scale factor through byScaleFactor<Kind>, with the kind's limits:
//
//   return nrx::addsub::byScaleFactor<S32>(sf, plain, half, pos, zeroFill, neg, bound);
//
// plain(), half() and bound() take nothing, pos(sf) the scale factor and
// neg(n) the left shift n = -sf, formed only after the bound test so that
// INT_MIN is never negated; each returns the function's status.
#ifndef NRX_ADDSUB_PUBLICFRAME_H
#define NRX_ADDSUB_PUBLICFRAME_H

#include <nrx.h>

#include <cstdint>

#include "primitives/core/ArgChecks.h"

namespace nrx {
namespace addsub {

// 2 * len in 32-bit arithmetic: from 2^30 on the count arrives negative and
// the real function refuses it as a bad length.
constexpr int doubledLength(int len) noexcept {
  return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(len) * 2u));
}

// Complex Add and Sub: the length before the pointers, then the real form.
template <class RealCall>
nrxStatus asRealParts(int len, RealCall real) {
  if (const nrxStatus st = nrx::checkLength(len)) return st;
  return real(doubledLength(len));
}

template <class K, class Plain, class Half, class Pos, class ZeroFill, class Neg, class Bound>
nrxStatus byScaleFactor(int32_t sf, Plain plain, Half half, Pos pos, ZeroFill zeroFill, Neg neg, Bound bound) {
  if (sf == 0) return plain();
  if (sf > K::kZeroFillLimit) return zeroFill();
  if (sf == 1) return half();
  if (sf > 0) return pos(sf);
  if (sf > K::kBoundLimit) return neg(-sf);
  return bound();
}

}  // namespace addsub
}  // namespace nrx

#endif
