// The integer scale rule of the Sfs functions and the saturation to a
// destination range, written once for every family.
//
// A family computes its exact result r (in int64_t, or in __int128 when the
// products need it), first clamps the scale factor where the family limits
// its range, and then calls
//
//   pDst[i] = nrx::scaleSaturate<int16_t>(r, scaleFactor);
//
// roundShift alone gives the scaled value before the destination clamp, and
// saturate<T> the clamp alone, for families that build their own reference
// operations on top (a RoundShift, a Sat_T, a scaled product).
//
// Every int32_t scale factor is defined here: no shift reaches the operand's
// width, no negative value is shifted left and INT_MIN is never negated.
#ifndef NRX_CORE_SCALERULE_H
#define NRX_CORE_SCALERULE_H

#include <cstdint>
#include <limits>
#include <type_traits>

namespace nrx {

using int128 = __int128;
using uint128 = unsigned __int128;

// Clamps v to [lo, hi].
template <typename W>
constexpr W saturate(W v, W lo, W hi) noexcept {
  return v < lo ? lo : (v > hi ? hi : v);
}

// Clamps v (any signed integer, __int128 included) to the range of the
// destination type T (an integer of at most 64 bits).
template <typename T, typename W>
constexpr T saturate(W v) noexcept {
  static_assert(std::is_integral_v<T> && sizeof(T) <= 8, "integer destination");
  static_assert(std::is_same_v<W, int128> || (std::is_integral_v<W> && std::is_signed_v<W>),
                "signed value");
  // uint64_t's maximum needs the wide type as well.
  using C = std::conditional_t<(sizeof(W) > 8 || (sizeof(T) == 8 && std::is_unsigned_v<T>)), int128, int64_t>;
  constexpr C lo = static_cast<C>(std::numeric_limits<T>::min());
  constexpr C hi = static_cast<C>(std::numeric_limits<T>::max());
  return static_cast<T>(saturate<C>(static_cast<C>(v), lo, hi));
}

namespace detail {

template <typename W>
constexpr W saturatingShiftLeft(W r, int32_t scaleFactor) noexcept {
  constexpr int kWidth = sizeof(W) * 8;
  constexpr W kMax = std::numeric_limits<W>::max();
  constexpr W kMin = std::numeric_limits<W>::min();
  const int64_t k = -static_cast<int64_t>(scaleFactor);  // 1 .. 2^31
  if (r == 0) return 0;
  if (k >= kWidth - 1) return r > 0 ? kMax : kMin;
  if (r > (kMax >> k)) return kMax;
  if (r < (kMin >> k)) return kMin;
  return r * (static_cast<W>(1) << k);
}

}  // namespace detail

// r times 2^-scaleFactor: rounded half to even for a positive factor (add
// 2^(s-1) - 1 plus bit s of r, then shift right arithmetically), shifted
// left with saturation to the int64_t range for a negative one.
constexpr int64_t roundShift(int64_t r, int32_t scaleFactor) noexcept {
  if (scaleFactor == 0) return r;
  if (scaleFactor < 0) return detail::saturatingShiftLeft<int64_t>(r, scaleFactor);
  // |r| <= 2^63, so from 64 on every value is at most a half and rounds to 0.
  if (scaleFactor >= 64) return 0;
  const int s = scaleFactor;
  const int128 wide = static_cast<int128>(r) + ((static_cast<int128>(1) << (s - 1)) - 1) + ((r >> s) & 1);
  return static_cast<int64_t>(wide >> s);
}

// The same rule for __int128 results, saturating to the __int128 range.
constexpr int128 roundShift(int128 r, int32_t scaleFactor) noexcept {
  if (scaleFactor == 0) return r;
  if (scaleFactor < 0) return detail::saturatingShiftLeft<int128>(r, scaleFactor);
  if (scaleFactor >= 128) return 0;
  const int s = scaleFactor;
  const uint128 addend = ((static_cast<uint128>(1) << (s - 1)) - 1) + static_cast<uint128>((r >> s) & 1);
  if (r >= 0) {
    // The sum may pass the signed maximum; it stays below 2^128 unsigned.
    return static_cast<int128>((static_cast<uint128>(r) + addend) >> s);
  }
  return (r + static_cast<int128>(addend)) >> s;
}

// The whole Sfs step: scale, round, then clamp to the destination type T.
template <typename T>
constexpr T scaleSaturate(int64_t r, int32_t scaleFactor) noexcept {
  return saturate<T>(roundShift(r, scaleFactor));
}

template <typename T>
constexpr T scaleSaturate(int128 r, int32_t scaleFactor) noexcept {
  return saturate<T>(roundShift(r, scaleFactor));
}

}  // namespace nrx

#endif
