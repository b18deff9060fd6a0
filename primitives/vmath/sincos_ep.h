// The enhanced-performance class of the vector sine and cosine, all in
// single precision: the nearest multiple N of pi, the reduction with pi in
// three parts (two on a lane policy that fuses), and an odd polynomial of
// degree 5 in r, with the parity of N (and for the sine the sign of x) as
// the sign. On AVX2 the multiply-adds the recipe names are fused. The
// eight-lane cosines take their non-finite test from u = x + pi/2, the
// four-lane one from x (kProbeSum).
#ifndef NRX_VMATH_SINCOS_EP_H
#define NRX_VMATH_SINCOS_EP_H

#include <cstdint>

#include "primitives/vmath/sincos_bigpath.h"
#include "primitives/vmath/sincos_nearest.h"

namespace nrx {
namespace vmath {
namespace {

template <class L, bool kIsCosine, bool kProbeSum>
struct EpSinCos {
  using F = typename L::F;

  static constexpr bool kFused = L::kFma;
  static constexpr int kVectors = 1;
  static constexpr bool kCosine = kIsCosine;
  static constexpr BigForm kBlockBig = kFused ? BigForm::kFusedBlock : BigForm::kRounded;
  static constexpr BigForm kTailBig = kFused ? BigForm::kFusedTail : BigForm::kRounded;
  static constexpr bool kInlineSpecial = kFused;

  template <class L2>
  using Rebind = EpSinCos<L2, kIsCosine, kProbeSum>;

  struct Main {
    F value;
    F probe;
  };

  NRX_ALWAYS_INLINE static Main main(F x) {
    const PiMultiple<L> m = piMultiple<L, kCosine, kFused>(x);
    const F n = m.n;
    F r;
    if constexpr (kFused) {
      r = L::fnmadd(n, L::bitsF(0x40490FDBu), m.base);
      r = L::fnmadd(n, L::bitsF(0xB3BBBD2Eu), r);
    } else {
      r = L::sub(m.base, L::mul(n, L::bitsF(0x40490000u)));
      r = L::sub(r, L::mul(n, L::bitsF(0x3A7DA000u)));
      r = L::sub(r, L::mul(n, L::bitsF(0x34222169u)));
    }
    const F z = L::mul(r, r);
    const F rs = L::xorF(r, m.parity);
    const F c1 = L::bitsF(0x3F7FF87Cu);
    const F c3 = L::bitsF(0xBE29E710u);
    const F c5 = L::bitsF(0x3BF84524u);
    const F w = L::mul(rs, c1);
    F y;
    if constexpr (kFused) {
      y = L::fmadd(c5, z, c3);
      y = L::mul(y, z);
      y = L::fmadd(y, rs, w);
    } else {
      y = L::add(L::mul(c5, z), c3);
      y = L::mul(L::mul(y, z), rs);
      y = L::add(y, w);
    }
    if constexpr (kCosine) {
      return {y, kProbeSum ? m.u : x};
    } else {
      return {withSignOf<L>(y, x), m.base};
    }
  }
};

}  // namespace
}  // namespace vmath
}  // namespace nrx

#endif
