// Argument checks shared by every public primitive.
//
// A public function tests its pointers in argument order, then its length,
// and returns before it reads or writes anything:
//
//   if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
//
// Families that check in another order (length first, or a context and its
// identifying word before the data pointers) call checkPointers,
// checkLength and checkObjectId one by one in their own order, so the rule
// for each single check still lives only here.
#ifndef NRX_CORE_ARGCHECKS_H
#define NRX_CORE_ARGCHECKS_H

// Every family includes this header, so none can be built with the
// value-changing floating-point optimisations by accident.
#ifdef __FAST_MATH__
#error "the primitives rely on IEEE semantics; build them without -ffast-math"
#endif

#include <nrx.h>

#include <cstdint>

namespace nrx {

// nrxStatusNullPointer when any of the pointers is null, else nrxStatusOk.
template <typename... P>
constexpr nrxStatus checkPointers(const P*... ptrs) noexcept {
  return ((ptrs == nullptr) || ...) ? nrxStatusNullPointer : nrxStatusOk;
}

// nrxStatusBadLength below the family's smallest length (1 as a rule).
constexpr nrxStatus checkLength(int len, int minLen = 1) noexcept {
  return len < minLen ? nrxStatusBadLength : nrxStatusOk;
}

// The usual order: every pointer, then the length.
template <typename... P>
constexpr nrxStatus checkPointersThenLength(int len, const P*... ptrs) noexcept {
  const nrxStatus st = checkPointers(ptrs...);
  return st != nrxStatusOk ? st : checkLength(len);
}

// A context object's identifying first word against the one the function
// expects.
constexpr nrxStatus checkObjectId(uint32_t id, uint32_t expected) noexcept {
  return id == expected ? nrxStatusOk : nrxStatusWrongObject;
}

}  // namespace nrx

#endif
