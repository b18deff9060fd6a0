// The first steps of every class's main path: the nearest multiple of pi.
// The sine works on a = |x|, the cosine on x with its sign and on the sum
// u = x + pi/2; t = u * (1/pi) + S, fused or not, carries N in its low bits
// (S = 1.5 * 2^23) and its lowest bit is the parity of N; n = t - S is N as
// a float, less one half for the cosine.
#ifndef NRX_VMATH_SINCOS_NEAREST_H
#define NRX_VMATH_SINCOS_NEAREST_H

#include <cstdint>

#include "primitives/vmath/sincos_bigpath.h"

namespace nrx {
namespace vmath {
namespace {

template <class L>
struct PiMultiple {
  typename L::F base;    // |x| for the sine, x for the cosine
  typename L::F u;       // what was multiplied by 1/pi: |x|, or x + pi/2
  typename L::F t;       // N + S
  typename L::F n;       // N, or N - 1/2 for the cosine
  typename L::F parity;  // the parity of N in the sign bit
};

template <class L, bool kCosine, bool kFused>
NRX_ALWAYS_INLINE PiMultiple<L> piMultiple(typename L::F x) {
  using F = typename L::F;
  const F invPi = L::bitsF(0x3EA2F983u);
  const F shifter = L::bitsF(0x4B400000u);
  PiMultiple<L> m;
  if constexpr (kCosine) {
    m.base = x;
    m.u = L::add(x, L::bitsF(0x3FC90FDBu));  // x + pi/2
  } else {
    m.base = L::andF(x, L::bitsF(0x7FFFFFFFu));
    m.u = m.base;
  }
  if constexpr (kFused) {
    m.t = L::fmadd(m.u, invPi, shifter);
  } else {
    m.t = L::add(L::mul(m.u, invPi), shifter);
  }
  m.n = L::sub(m.t, shifter);
  if constexpr (kCosine) m.n = L::sub(m.n, L::bitsF(0x3F000000u));
  m.parity = L::asF(L::sll32(L::asI(m.t), 31));
  return m;
}

// The sine's last step: the sign of x on y.
template <class L>
NRX_ALWAYS_INLINE typename L::F withSignOf(typename L::F y, typename L::F x) {
  return L::xorF(y, L::andF(x, L::bitsF(0x80000000u)));
}

}  // namespace
}  // namespace vmath
}  // namespace nrx

#endif
