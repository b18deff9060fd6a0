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
// the scale factor through the core's route, with the kind's limits:
//
//   return nrx::byScaleFactor<S32>(sf, plain, half, pos, zeroFill, neg, bound);
//
// plain(), half() and bound() take nothing, pos(sf) the scale factor and
// neg(n) the left shift n = -sf; each returns the function's status.
//
// A function without a scale factor tests its arguments and runs its one
// kernel through the core's call frame, by the helper of its argument shape
// (twoSources, withConstant, ...), which also take its shortcut for a zero
// constant where it has one.
//
// A function with a table of kernels hands it to runScaled<Kind>, which
// calls one of them with the function's arguments, or its shortcut at scale
// factor 0, its zero fill or its bound path:
//
//   return runScaled<S16>(kAddC16s, sf, copyIfZero, zeroFill, kBoundKernel, len, pSrc, val, pDst);
#ifndef NRX_ADDSUB_PUBLICFRAME_H
#define NRX_ADDSUB_PUBLICFRAME_H

#include <nrx.h>

#include <cstdint>
#include <optional>
#include <type_traits>

#include "primitives/core/ArgChecks.h"
#include "primitives/core/CallFrame.h"
#include "primitives/core/ScaleRoute.h"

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

// A function that is one kernel over its pointers in argument order.
template <class Kernel, class... P>
nrxStatus checkedKernel(int len, Kernel kernel, P... ptrs) {
  return nrx::callFrame(len, [&] { kernel(ptrs..., len); }, ptrs...);
}

// Functions without a scale factor, by argument shape.
template <class T>
nrxStatus twoSources(void (*kernel)(const T*, const T*, T*, int), const T* pSrc1, const T* pSrc2, T* pDst, int len) {
  return checkedKernel(len, kernel, pSrc1, pSrc2, pDst);
}

template <class T>
nrxStatus twoSourcesInPlace(void (*kernel)(const T*, T*, int), const T* pSrc, T* pSrcDst, int len) {
  return checkedKernel(len, kernel, pSrc, pSrcDst);
}

template <class T, class C>
nrxStatus withConstant(void (*kernel)(const T*, C, T*, int), const T* pSrc, C val, T* pDst, int len) {
  return nrx::callFrame(len, [&] { kernel(pSrc, val, pDst, len); }, pSrc, pDst);
}

template <class T, class C>
nrxStatus withConstantInPlace(void (*kernel)(C, T*, int), C val, T* pSrcDst, int len) {
  return nrx::callFrame(len, [&] { kernel(val, pSrcDst, len); }, pSrcDst);
}

// A constant that compares equal to 0 (for floats either sign, or a
// denormal under DAZ; never a NaN) leaves every element's bits as they
// are: the out-of-place form copies through the given service, the
// in-place one returns at once.
template <class T, class Copy>
nrxStatus withConstantOrCopy(void (*kernel)(const T*, T, T*, int), Copy copy, const T* pSrc, T val, T* pDst,
                             int len) {
  return nrx::callFrameWithTrivialCases(
      len, [&]() -> nrx::Settled { return val == T{0} ? nrx::Settled{copy(pSrc, pDst, len)} : std::nullopt; },
      [&] { kernel(pSrc, val, pDst, len); }, pSrc, pDst);
}

template <class T>
nrxStatus withConstantInPlaceOrNothing(void (*kernel)(T, T*, int), T val, T* pSrcDst, int len) {
  return nrx::callFrameWithTrivialCases(
      len, [&]() -> nrx::Settled { return val == T{0} ? nrx::Settled{nrxStatusOk} : std::nullopt; },
      [&] { kernel(val, pSrcDst, len); }, pSrcDst);
}

// The kernels of one function; A are the kernel arguments before len. The
// 32-bit functions have no bound kernel and leave it null.
template <class... A>
struct Kernels {
  void (*plain)(A..., int);
  void (*half)(A..., int);
  void (*pos)(A..., int, int);
  void (*neg)(A..., int, int);
  void (*bound)(A..., int) = nullptr;
};

// What a function does at scale factor 0 before its plain kernel: a copy
// or nothing for a zero constant, or no shortcut at all (nullopt).
constexpr auto kNoShortcut = [] { return std::optional<nrxStatus>{}; };

// The shortcut of AddC and SubC at scale factor 0: for a zero constant the
// status of what(), a copy or nothing at all.
template <class T, class What>
auto whenZero(T val, What what) {
  return [=] { return val == 0 ? std::optional<nrxStatus>{what()} : std::nullopt; };
}
constexpr auto kUntouched = [] { return nrxStatusOk; };

// The bound path as the table's bound kernel.
struct BoundKernel {};
inline constexpr BoundKernel kBoundKernel{};

template <class K, class Shortcut, class ZeroFill, class Bound, class... A>
nrxStatus runScaled(const Kernels<A...>& k, int32_t sf, Shortcut atZero, ZeroFill zeroFill, Bound bound, int len,
                    A... args) {
  return nrx::byScaleFactor<K>(
      sf,
      [&]() -> nrxStatus {
        if (const std::optional<nrxStatus> st = atZero()) return *st;
        k.plain(args..., len);
        return nrxStatusOk;
      },
      [&]() -> nrxStatus {
        k.half(args..., len);
        return nrxStatusOk;
      },
      [&](int32_t s) -> nrxStatus {
        k.pos(args..., len, s);
        return nrxStatusOk;
      },
      zeroFill,
      [&](int32_t n) -> nrxStatus {
        k.neg(args..., len, n);
        return nrxStatusOk;
      },
      [&]() -> nrxStatus {
        if constexpr (std::is_same_v<Bound, BoundKernel>) {
          k.bound(args..., len);
        } else if constexpr (std::is_void_v<decltype(bound())>) {
          bound();
        } else {
          return bound();
        }
        return nrxStatusOk;
      });
}

}  // namespace addsub
}  // namespace nrx

#endif
