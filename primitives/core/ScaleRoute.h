// The route of an integer scale factor: which of its six paths a scaled
// function takes, written once for every family.
//
// A family states two limits, the largest right shift it computes and the
// smallest left shift at which every non-zero result saturates:
//
//   struct Family16s : nrx::ScaleLimits<30, 16> { using Dst = int16_t; };
//
// and then
//
//   sf == 0                      plain      the result clamped
//   sf == 1                      half       the result halved, ties to even
//   2 <= sf <= kMaxRightShift    right      shifted right by sf, rounded
//   sf >  kMaxRightShift         zero fill  every result rounds to 0
//   -kMinBoundShift < sf < 0     left       shifted left by k = -sf
//   sf <= -kMinBoundShift        bound      only the result's sign counts
//
// sf is compared before it is negated, so INT_MIN lands in the bound and
// is never negated. byScaleFactor runs one callable per route:
//
//   return nrx::byScaleFactor<Family16s>(sf, plain, half, right, zeroFill, left, bound);
//
// right(sf) takes the scale factor and left(k) the shift; the others take
// nothing, and all return the same type (the function's status, or void).
#ifndef NRX_CORE_SCALEROUTE_H
#define NRX_CORE_SCALEROUTE_H

#include <cstdint>

namespace nrx {

template <int32_t MaxRightShift, int32_t MinBoundShift>
struct ScaleLimits {
  static_assert(MaxRightShift >= 2 && MinBoundShift >= 2, "a family computes shifts of 1 in both directions");
  // The largest scale factor whose results are not all 0.
  static constexpr int32_t kMaxRightShift = MaxRightShift;
  // The smallest left shift k = -sf from which on every non-zero result
  // saturates.
  static constexpr int32_t kMinBoundShift = MinBoundShift;
};

enum class ScaleRoute { kPlain, kHalf, kRightShift, kZeroFill, kLeftShift, kBound };

struct ScaleStep {
  ScaleRoute route;
  int32_t shift;  // sf for kRightShift, k = -sf for kLeftShift, else 0
};

// The route of sf under the limits (maxRightShift, minBoundShift).
constexpr ScaleStep scaleStepOf(int32_t sf, int32_t maxRightShift, int32_t minBoundShift) noexcept {
  if (sf == 0) return {ScaleRoute::kPlain, 0};
  if (sf > maxRightShift) return {ScaleRoute::kZeroFill, 0};
  if (sf == 1) return {ScaleRoute::kHalf, 0};
  if (sf > 0) return {ScaleRoute::kRightShift, sf};
  if (sf > -minBoundShift) return {ScaleRoute::kLeftShift, -sf};
  return {ScaleRoute::kBound, 0};
}

template <class Limits>
constexpr ScaleStep scaleStepOf(int32_t sf) noexcept {
  return scaleStepOf(sf, Limits::kMaxRightShift, Limits::kMinBoundShift);
}

// The callable of a step's route; the result has the type of plain()'s.
template <class Plain, class Half, class Right, class ZeroFill, class Left, class Bound>
inline auto runScaleStep(const ScaleStep& s, Plain&& plain, Half&& half, Right&& right, ZeroFill&& zeroFill,
                         Left&& left, Bound&& bound) -> decltype(plain()) {
  using R = decltype(plain());
  switch (s.route) {
    case ScaleRoute::kPlain:
      return plain();
    case ScaleRoute::kHalf:
      return static_cast<R>(half());
    case ScaleRoute::kRightShift:
      return static_cast<R>(right(s.shift));
    case ScaleRoute::kZeroFill:
      return static_cast<R>(zeroFill());
    case ScaleRoute::kLeftShift:
      return static_cast<R>(left(s.shift));
    case ScaleRoute::kBound:
      break;
  }
  return static_cast<R>(bound());
}

template <class Limits, class Plain, class Half, class Right, class ZeroFill, class Left, class Bound>
inline auto byScaleFactor(int32_t sf, Plain&& plain, Half&& half, Right&& right, ZeroFill&& zeroFill, Left&& left,
                          Bound&& bound) -> decltype(plain()) {
  return runScaleStep(scaleStepOf<Limits>(sf), plain, half, right, zeroFill, left, bound);
}

}  // namespace nrx

#endif
