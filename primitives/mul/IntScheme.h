// The scale-factor scheme of every integer product and square: the value
// one element receives, and the order in which a public function settles
// its arguments, its constant shortcuts and its scale factor.
//
// The value. R(p, sf) of the exact product p for a destination type T is
// p * 2^-sf rounded half to even and clamped to T's range. Every scalar
// element path calls elementValue<T>(p, sf) (or a kind entry below), which
// is the core's scale rule; vector paths compute the same value in lanes.
//
// The dispatch. A family (ScaleFamilies.h) states its destination type
// and the two limits of the core's scale route, T (the largest scale
// factor its _PosSfs kernel serves) and B (the smallest left shift sent to
// its _Bound kernel):
//
//   struct Family16s : nrx::ScaleLimits<30, 16> { using Dst = int16_t; };
//
// and one kernel for each kind, each a callable over the call's arguments:
//
//   return nrx::mul::scaledProduct<Family16s>(len, scaleFactor,
//       ScaledKernels{[&] { ownsMul_16s(pSrc1, pSrc2, pDst, len); },          // sf 0
//                     [&] { ownsMul_16s_1Sfs(pSrc1, pSrc2, pDst, len); },     // sf 1
//                     [&](int sf) { ownsMul_16s_PosSfs(..., sf); },           // 2 .. T
//                     [&](int k) { ownsMul_16s_NegSfs(..., k); },             // -(B-1) .. -1, k = -sf
//                     [&] { ownsMul_16s_Bound(pSrc1, pSrc2, pDst, len); },    // -B and below
//                     [&] { return nrxsZero_16s(pDst, len); }},               // above T
//       pSrc1, pSrc2, pDst);
//
// A family that departs from the table (a kind it lacks, or a range it
// computes in the public function) says so in the callable it passes.
// The constant products add their shortcuts before the dispatch with
// scaledConstantProduct: a zero constant goes to the zero fill at every
// scale factor, and a unit constant at scale factor 0 to `unit` (a copy out
// of place, nothing in place).
#ifndef NRX_MUL_INTSCHEME_H
#define NRX_MUL_INTSCHEME_H

#include <nrx.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "primitives/core/CallFrame.h"
#include "primitives/core/ScaleRoute.h"
#include "primitives/core/ScaleRule.h"
#include "primitives/mul/MulFrame.h"
#include "primitives/mul/ScaleFamilies.h"

namespace nrx {
namespace mul {

// ---- The value of one element --------------------------------------------

// R(p, sf): the exact value p scaled by 2^-sf, rounded half to even and
// clamped to T. p is formed without loss by the caller.
template <typename T>
constexpr T elementValue(int64_t p, int32_t scaleFactor) noexcept {
  return nrx::scaleSaturate<T>(p, scaleFactor);
}

// R for the kernels that serve one sign of scale factor (a kernel's
// contract bounds its scale argument), so the element loops carry only
// that half of the rule: a positive scale factor sf, or the shift k of a
// negative one, each from 1 to 62.
template <typename T>
inline T roundedValue(int64_t p, int sf) noexcept {
  if (sf < 1 || sf > 62) __builtin_unreachable();
  return elementValue<T>(p, sf);
}
template <typename T>
inline T shiftedValue(int64_t p, int k) noexcept {
  if (k < 1 || k > 62) __builtin_unreachable();
  return elementValue<T>(p, -k);
}

// The plain kind: the product clamped.
template <typename T>
constexpr T clampedValue(int64_t p) noexcept {
  return nrx::saturate<T>(p);
}

// The _Bound kind, from the operands' signs alone: 0 when either is 0,
// T's maximum when their signs agree and its minimum when they differ.
// An unsigned operand is passed zero-extended, so its sign never counts.
template <typename T>
constexpr T boundValue(int32_t a, int32_t b) noexcept {
  if (a == 0 || b == 0) return 0;
  return (a ^ b) < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

// ---- The dispatch by scale factor ----------------------------------------

// One callable per kind; zero returns the status of the zero fill.
template <class Plain, class One, class Pos, class Neg, class Bound, class Zero>
struct ScaledKernels {
  Plain plain;
  One one;
  Pos pos;
  Neg neg;
  Bound bound;
  Zero zero;
};
template <class... F>
ScaledKernels(F...) -> ScaledKernels<F...>;

namespace detail {

// The kernel of the step's route; the zero fill is settled before.
template <class K>
inline void runKernelOf(const nrx::ScaleStep& s, const K& k) {
  nrx::runScaleStep(
      s, k.plain, k.one, [&](int32_t sf) { k.pos(static_cast<int>(sf)); }, [] {},
      [&](int32_t n) { k.neg(static_cast<int>(n)); }, k.bound);
}

}  // namespace detail

// A vector product: pointers, len, then the kernel of the scale factor's
// kind, or the zero fill above T.
template <class Family, class K, class... P>
inline nrxStatus scaledProduct(int len, int32_t sf, const K& k, const P*... ptrs) {
  const nrx::ScaleStep r = nrx::scaleStepOf<Family>(sf);
  return nrx::callFrameWithTrivialCases(
      len,
      [&]() -> Settled {
        if (r.route == nrx::ScaleRoute::kZeroFill) return k.zero();
        return std::nullopt;
      },
      [&] { detail::runKernelOf(r, k); }, ptrs...);
}

// A constant product: the same after its shortcuts, which come before the
// scale factor is looked at.
template <class Family, class K, class Unit, class... P>
inline nrxStatus scaledConstantProduct(int len, int32_t sf, bool valIsZero, bool valIsOne, const K& k, Unit&& unit,
                                       const P*... ptrs) {
  const nrx::ScaleStep r = nrx::scaleStepOf<Family>(sf);
  return nrx::callFrameWithTrivialCases(
      len,
      [&]() -> Settled {
        if (valIsZero) return k.zero();
        if (valIsOne && sf == 0) return unit();
        if (r.route == nrx::ScaleRoute::kZeroFill) return k.zero();
        return std::nullopt;
      },
      [&] { detail::runKernelOf(r, k); }, ptrs...);
}

// The unit shortcut of an in-place constant product: the array is left as
// it is.
inline nrxStatus untouched() { return nrxStatusOk; }

}  // namespace mul
}  // namespace nrx

#endif
