// The low-accuracy class of the vector sine and cosine, all in single
// precision: the nearest multiple N of pi, the reduction r = |x| - N*pi
// (sine) or r = x - (N - 1/2)*pi (cosine, on x with its sign), an odd
// polynomial of degree 9 in r, and the parity of N (and for the sine the
// sign of x) as the sign. Without fused operations pi comes in four parts
// and every operation rounds on its own; on a lane policy that fuses
// (AVX2) pi comes in three parts, every multiply-add of the recipe is one
// rounding, a block is two vectors, the cosine has its own coefficients and
// its non-finite test looks at u = x + pi/2.
#ifndef NRX_VMATH_SINCOS_LA_H
#define NRX_VMATH_SINCOS_LA_H

#include <cstdint>

#include "primitives/vmath/sincos_bigpath.h"
#include "primitives/vmath/sincos_nearest.h"

namespace nrx {
namespace vmath {
namespace {

template <class L, bool kIsCosine>
struct LaSinCos {
  using F = typename L::F;

  static constexpr bool kFused = L::kFma;
  static constexpr int kVectors = kFused ? 2 : 1;
  static constexpr bool kCosine = kIsCosine;
  static constexpr BigForm kBlockBig = kFused ? BigForm::kFusedBlock : BigForm::kRounded;
  static constexpr BigForm kTailBig = kFused ? BigForm::kFusedTail : BigForm::kRounded;
  static constexpr bool kInlineSpecial = false;

  template <class L2>
  using Rebind = LaSinCos<L2, kIsCosine>;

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
      r = L::fnmadd(n, L::bitsF(0xA7772CEDu), r);
    } else {
      r = L::sub(m.base, L::mul(n, L::bitsF(0x40490000u)));
      r = L::sub(r, L::mul(n, L::bitsF(0x3A7DA000u)));
      r = L::sub(r, L::mul(n, L::bitsF(0x34222000u)));
      r = L::sub(r, L::mul(n, L::bitsF(0x2CB4611Au)));
    }
    const F z = L::mul(r, r);
    const F rs = L::xorF(r, m.parity);  // flipped when N is odd
    F y;
    if constexpr (kFused) {
      // The fused cosine has coefficients of its own but for the last.
      const F c4 = L::bitsF(kCosine ? 0x362EC335u : 0x362EDEF8u);
      const F c3 = L::bitsF(kCosine ? 0xB94FB6CFu : 0xB94FB7FFu);
      const F c2 = L::bitsF(kCosine ? 0x3C088768u : 0x3C08876Au);
      F q = L::fmadd(c4, z, c3);
      q = L::fmadd(q, z, c2);
      q = L::fmadd(q, z, L::bitsF(0xBE2AAAA6u));
      q = L::mul(q, z);
      y = L::fmadd(rs, q, rs);
    } else {
      F q = L::mul(L::bitsF(0x362EDEF8u), z);
      q = L::add(q, L::bitsF(0xB94FB7FFu));
      q = L::mul(q, z);
      q = L::add(q, L::bitsF(0x3C08876Au));
      q = L::mul(q, z);
      q = L::add(q, L::bitsF(0xBE2AAAA6u));
      q = L::mul(q, z);
      y = L::add(L::mul(rs, q), rs);
    }
    if constexpr (kCosine) {
      return {y, kFused ? m.u : x};
    } else {
      return {withSignOf<L>(y, x), m.base};
    }
  }
};

}  // namespace
}  // namespace vmath
}  // namespace nrx

#endif
