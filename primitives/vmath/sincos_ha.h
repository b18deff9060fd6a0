// The high-accuracy class of the vector sine and cosine: the nearest
// multiple N of pi in single precision, then the reduction r = |x| - N*pi
// (sine) or r = x - (N - 1/2)*pi (cosine) with pi in two doubles and an
// odd polynomial of degree 9 in double precision, rounded once to float;
// the parity of N (and for the sine the sign of x) sets the sign. With a
// lane policy that fuses (AVX2) the steps the eight-lane recipe names are
// fused multiply-adds and the big-argument path takes its fused form;
// everything else rounds every operation.
#ifndef NRX_VMATH_SINCOS_HA_H
#define NRX_VMATH_SINCOS_HA_H

#include <cstdint>

#include "primitives/vmath/sincos_bigpath.h"
#include "primitives/vmath/sincos_nearest.h"

namespace nrx {
namespace vmath {
namespace {

template <class L, bool kIsCosine>
struct HaSinCos {
  using F = typename L::F;
  using D = typename L::D;

  static constexpr int kVectors = 1;
  static constexpr bool kCosine = kIsCosine;
  static constexpr bool kFused = L::kFma;
  static constexpr BigForm kBlockBig = kFused ? BigForm::kFusedBlock : BigForm::kRounded;
  static constexpr BigForm kTailBig = kFused ? BigForm::kFusedTail : BigForm::kRounded;
  static constexpr bool kInlineSpecial = kFused;

  // The same class on another lane policy (two vectors as one).
  template <class L2>
  using Rebind = HaSinCos<L2, kIsCosine>;

  struct Main {
    F value;
    F probe;
  };

  // sin r for r = base - k*pi, in double.
  NRX_ALWAYS_INLINE static D sinOfReduced(D base, D k) {
    const D piHi = L::bitsD(0x400921FB54440000u);
    const D piLo = L::bitsD(0x3D968C234C4C6629u);
    const D c1 = L::bitsD(0xBFC55554BC836587u);
    const D c2 = L::bitsD(0x3F8110ED3804CA96u);
    const D c3 = L::bitsD(0xBF29F6FFEEA73463u);
    const D c4 = L::bitsD(0x3EC5DBDF0E4C7DEEu);
    if constexpr (kFused) {
      D r = L::fnmaddD(k, piHi, base);
      r = L::fnmaddD(k, piLo, r);
      const D r2 = L::mulD(r, r);
      D p = L::fmaddD(c4, r2, c3);
      p = L::fmaddD(p, r2, c2);
      p = L::fmaddD(p, r2, c1);
      p = L::mulD(p, r2);
      return L::fmaddD(p, r, r);
    } else {
      D r = L::subD(base, L::mulD(k, piHi));
      r = L::subD(r, L::mulD(k, piLo));
      const D r2 = L::mulD(r, r);
      D p = L::mulD(c4, r2);
      p = L::addD(p, c3);
      p = L::mulD(p, r2);
      p = L::addD(p, c2);
      p = L::mulD(p, r2);
      p = L::addD(p, c1);
      p = L::mulD(p, r2);
      p = L::mulD(p, r);
      return L::addD(p, r);
    }
  }

  NRX_ALWAYS_INLINE static Main main(F x) {
    const PiMultiple<L> m = piMultiple<L, kCosine, kFused>(x);
    F sign = m.parity;
    if constexpr (!kCosine) sign = withSignOf<L>(sign, x);
    const D lo = sinOfReduced(L::toDoubleLo(m.base), L::toDoubleLo(m.n));
    const D hi = sinOfReduced(L::toDoubleHi(m.base), L::toDoubleHi(m.n));
    return {L::xorF(L::fromDoubles(lo, hi), sign), x};
  }
};

}  // namespace
}  // namespace vmath
}  // namespace nrx

#endif
