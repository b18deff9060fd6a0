// The big-argument path of the vector sine and cosine kernels, shared by
// every class and instruction set: an argument beyond 10000.0 in magnitude
// becomes a 64-bit fraction of a turn by integer products with a 96-bit
// window of 1/pi, the nearest 1/256 turn picks a row of the function's
// value table, and the rest of the turn, in radians, corrects the row's
// value by short polynomials. Every step is one single-precision operation
// in a fixed order; the fused form, where the AVX2 kernels fuse, is chosen
// by the form argument.
#ifndef NRX_VMATH_SINCOS_BIGPATH_H
#define NRX_VMATH_SINCOS_BIGPATH_H

#include <cstdint>

#include "primitives/core/Access.h"
#include "primitives/vmath/sincos_vtables.h"

namespace nrx {
namespace vmath {
namespace {

enum class BigForm {
  kRounded,     // every operation rounded on its own
  kFusedBlock,  // the AVX2 kernels' blocks: the fused sums of Q and the fused recombination
  kFusedTail,   // the AVX2 kernels' tail: Q of four rounded products, the fused recombination
};

// A:B, the turn fraction of |x| in 64 bits, as the sum modulo 2^96 of the
// 16-bit digit products of the significand m = mh:ml and the row W(e) whose
// weight is at least 2^32, the two of weight 2^16 by their upper halves,
// ml * d0 left out. In 32-bit words W = W2:W1:W0 with d1 = W0 >> 16 that
// sum is, in units of 2^32, (mh * W0 >> 16) + (ml * d1 >> 16) + m * W1 +
// (m * W2 << 32) modulo 2^64, which the even and odd lanes form as 64-bit
// products.
template <class L>
inline void turnFraction(typename L::I xb, typename L::I& a, typename L::I& b) {
  using I = typename L::I;
  const I e = L::srl32(L::andI(xb, L::bitsI(0x7F800000u)), 23);
  const I m = L::orI(L::andI(xb, L::bitsI(0x007FFFFFu)), L::bitsI(0x00800000u));
  I w2, w1, w0, unused;
  L::gatherRows(kTurnReductionRows, e, w2, w1, w0, unused);
  const I mh = L::srl32(m, 16);
  const I ml = L::andI(m, L::bitsI(0x0000FFFFu));
  const I d1 = L::srl32(w0, 16);
  const auto sum = [](I mh_, I ml_, I m_, I w0_, I d1_, I w1_, I w2_) {
    const I x = L::add64(L::srl64(L::mulEven(mh_, w0_), 16), L::srl64(L::mulEven(ml_, d1_), 16));
    return L::add64(x, L::add64(L::mulEven(m_, w1_), L::sll64(L::mulEven(m_, w2_), 32)));
  };
  const I even = sum(mh, ml, m, w0, d1, w1, w2);
  const I odd = sum(L::oddToEven(mh), L::oddToEven(ml), L::oddToEven(m), L::oddToEven(w0), L::oddToEven(d1),
                    L::oddToEven(w1), L::oddToEven(w2));
  a = L::orI(L::srl64(even, 32), L::andI(odd, L::bits64(0xFFFFFFFF00000000u)));
  b = L::orI(L::andI(even, L::bits64(0x00000000FFFFFFFFu)), L::sll64(odd, 32));
}

// The function's value at x for every lane, from the table of the sine or
// the cosine. Non-finite lanes get some value, which the special-lane step
// replaces.
template <class L, BigForm kForm>
inline typename L::F bigPath(typename L::F x, const SinCosValueRow* valueRows) {
  using F = typename L::F;
  using I = typename L::I;
  const I xb = L::asI(x);
  I a, b;
  turnFraction<L>(xb, a, b);

  // hi + mid + lo = +-(1 + the fraction): the signed turn plus a whole turn.
  const I sigma = L::andI(xb, L::bitsI(0x80000000u));
  const I midUnit = L::orI(sigma, L::bitsI(0x34000000u));  // +-2^-23
  const I loUnit = L::orI(sigma, L::bitsI(0x28800000u));   // +-2^-46
  const F hi = L::asF(L::orI(L::orI(sigma, L::bitsI(0x3F800000u)), L::srl32(a, 9)));
  const I midFraction = L::orI(L::sll32(L::andI(a, L::bitsI(0x000001FFu)), 14), L::srl32(b, 18));
  const F mid = L::sub(L::asF(L::orI(midUnit, midFraction)), L::asF(midUnit));
  const I loFraction = L::sll32(L::andI(b, L::bitsI(0x0003FFFFu)), 5);
  const F lo = L::sub(L::asF(L::orI(loUnit, loFraction)), L::asF(loUnit));

  // The nearest 1/256 turn, row j, and the rest h of the turn.
  const F rowShifter = L::bitsF(0x47400000u);  // 49152.0 = 1.5 * 2^15
  const F s = L::add(hi, rowShifter);
  const I rows = L::andI(L::asI(s), L::bitsI(0x000000FFu));
  const F n = L::sub(s, rowShifter);
  const F h = L::sub(hi, n);

  // The rest as a head of 12 bits and a tail.
  const F t = L::add(h, mid);
  const F tHi = L::andF(t, L::bitsF(0xFFFFF000u));
  const F tLo = L::sub(t, tHi);
  const F e1 = L::add(L::add(mid, L::sub(h, t)), lo);

  // In radians: u + uLo.
  const F twoPiHi = L::bitsF(0x40C91000u);
  const F twoPiLo = L::bitsF(0xB795777Au);
  const F twoPi = L::bitsF(0x40C90FDBu);
  const F p = L::mul(twoPiHi, tHi);
  F q;
  if constexpr (kForm == BigForm::kFusedBlock) {
    const F r1 = L::mul(twoPiLo, tHi);
    const F r2 = L::mul(twoPiLo, tLo);
    q = L::add(L::fmadd(twoPiHi, tLo, r1), L::fmadd(twoPi, e1, r2));
  } else {
    q = L::add(L::add(L::mul(twoPiHi, tLo), L::mul(twoPiLo, tHi)), L::add(L::mul(twoPi, e1), L::mul(twoPiLo, tLo)));
  }
  const F u = L::add(p, q);
  const F uLo = L::add(L::sub(p, u), q);

  F w0, w1, w2, w3;
  L::gatherRowsF(valueRows, rows, w0, w1, w2, w3);
  const F k3 = L::bitsF(0xBE2AAAABu);
  const F k5 = L::bitsF(0x3C08885Cu);
  const F k2 = L::bitsF(0xBF000000u);
  const F k4 = L::bitsF(0x3D2AAA7Cu);
  if constexpr (kForm == BigForm::kRounded) {
    const F uw3 = L::mul(u, w3);  // exact
    const F S = L::add(w1, uw3);
    const F err1 = L::add(L::sub(w1, S), uw3);
    const F uw0 = L::mul(u, w0);
    const F S2 = L::add(S, uw0);
    const F err2 = L::add(L::sub(S, S2), uw0);
    const F err = L::add(err2, err1);
    const F u2 = L::mul(u, u);
    const F ps = L::mul(L::mul(L::add(L::mul(k5, u2), k3), u2), u);
    const F pc = L::mul(L::mul(L::add(L::mul(k4, u2), k2), u2), w1);
    const F dm = L::sub(L::add(w0, w3), L::mul(u, w1));
    const F c1 = L::add(w2, L::mul(uLo, dm));
    const F c2 = L::add(L::mul(ps, dm), err);
    return L::add(S2, L::add(L::add(pc, c1), c2));
  } else {
    const F S = L::fmadd(u, w3, w1);
    const F err1 = L::fmadd(u, w3, L::sub(w1, S));
    const F S2 = L::fmadd(u, w0, S);
    const F err2 = L::fmadd(u, w0, L::sub(S, S2));
    const F err = L::add(err2, err1);
    const F u2 = L::mul(u, u);
    const F ps = L::mul(L::mul(L::fmadd(k5, u2, k3), u2), u);
    const F pcNoW1 = L::mul(L::fmadd(k4, u2, k2), u2);
    const F dm = L::fnmadd(w1, u, L::add(w0, w3));
    const F c1 = L::fmadd(dm, uLo, w2);
    const F c2 = L::fmadd(dm, ps, err);
    return L::add(S2, L::add(L::fmadd(w1, pcNoW1, c1), c2));
  }
}

}  // namespace
}  // namespace vmath
}  // namespace nrx

#endif
