// The element rule of every integer addition and subtraction: the exact
// result r of the operation, formed in int64_t, times 2^-sf with rounding
// half to even, then saturated to the element type.
//
// Each element kind names its type and the two limits of the core's scale
// route: the largest right shift that still computes (above it every r of
// the kind's range gives 0) and the smallest left shift from which on every
// r other than 0 saturates, so only its sign matters. Kernel peels and tails, the public functions'
// shortcuts and their own loops all take their values from here:
//
//   pDst[i] = nrx::addsub::scaled<nrx::addsub::S32>(int64_t{a} - b, sf);
//
// The rounding and the clamp are the primitives core's scale rule; this
// header only adds the two limits of each kind.
#ifndef NRX_ADDSUB_SCALEDINT_H
#define NRX_ADDSUB_SCALEDINT_H

#include <cstdint>
#include <limits>

#include "primitives/core/Access.h"
#include "primitives/core/ScaleRoute.h"
#include "primitives/core/ScaleRule.h"

namespace nrx {
namespace addsub {

// Unsigned bytes, Add and AddC: r lies in [0, 510].
struct U8Add : nrx::ScaleLimits<9, 8> {
  using T = uint8_t;
};

// Unsigned bytes, Sub, SubC and SubCRev: r lies in [-255, 255].
struct U8Sub : nrx::ScaleLimits<8, 8> {
  using T = uint8_t;
};

// Signed 16-bit elements and the parts of complex ones.
struct S16 : nrx::ScaleLimits<16, 16> {
  using T = int16_t;
};

// Signed 32-bit elements and the parts of complex ones.
struct S32 : nrx::ScaleLimits<32, 31> {
  using T = int32_t;
};

// x clamped to the kind's range.
template <class K>
constexpr NRX_ALWAYS_INLINE typename K::T sat(int64_t x) noexcept {
  return nrx::saturate<typename K::T>(x);
}

// r / 2^n rounded to the nearest integer, ties to even; n from 1 to 63.
constexpr NRX_ALWAYS_INLINE int64_t roundShift(int64_t r, int32_t n) noexcept { return nrx::roundShift(r, n); }

// The kind's maximum for r > 0, its minimum for r < 0, 0 for r = 0.
template <class K>
constexpr NRX_ALWAYS_INLINE typename K::T signBound(int64_t r) noexcept {
  using T = typename K::T;
  return r > 0 ? std::numeric_limits<T>::max() : (r < 0 ? std::numeric_limits<T>::min() : T{0});
}

// The element value for the exact result r at scale factor sf; every
// int32_t sf is defined.
template <class K>
constexpr NRX_ALWAYS_INLINE typename K::T scaled(int64_t r, int32_t sf) noexcept {
  using T = typename K::T;
  if (sf == 0) return sat<K>(r);
  if (sf > K::kMaxRightShift) return T{0};
  if (sf > 0) return sat<K>(roundShift(r, sf));
  if (r == 0) return T{0};
  if (sf <= -K::kMinBoundShift) return signBound<K>(r);
  // Below the bound's shift r * 2^-sf stays far inside int64_t.
  return nrx::scaleSaturate<T>(r, sf);
}

}  // namespace addsub
}  // namespace nrx

#endif
