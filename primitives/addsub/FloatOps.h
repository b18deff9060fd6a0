// The float operations of the addition and subtraction kernels, over the
// element kinds of AddSubWalk.h, and the argument tests of their public
// functions.
//
// Each element is one IEEE operation in its own precision under the
// caller's MXCSR: nothing here reads or writes that register, nothing is
// widened or fused, and SubC and SubCRev are one subtraction each (never a
// negation and an addition), so a NaN keeps its sign.
#ifndef NRX_ADDSUB_FLOATOPS_H
#define NRX_ADDSUB_FLOATOPS_H

#include <nrx.h>

#include "primitives/addsub/AddSubWalk.h"
#include "primitives/addsub/PublicFrame.h"
#include "primitives/core/ArgChecks.h"

namespace nrx {
namespace addsub {

// (re, im) repeated over one vector; re = im for the real kinds.
NRX_ALWAYS_INLINE __m128 pattern(VecF32, float re, float im) { return _mm_setr_ps(re, im, re, im); }
NRX_ALWAYS_INLINE __m128d pattern(VecF64, double re, double im) { return _mm_setr_pd(re, im); }

// a + b, the first addend as written in the formula.
template <class E>
struct FAdd {
  using V = typename E::V;
  using S = typename E::Scalar;
  static constexpr int kSources = 2;
  NRX_ALWAYS_INLINE V vec(V a, V b) const { return E::Vec::add(a, b); }
  NRX_ALWAYS_INLINE S ref(S a, S b, int) const { return a + b; }
};

// a - b.
template <class E>
struct FSub {
  using V = typename E::V;
  using S = typename E::Scalar;
  static constexpr int kSources = 2;
  NRX_ALWAYS_INLINE V vec(V a, V b) const { return E::Vec::sub(a, b); }
  NRX_ALWAYS_INLINE S ref(S a, S b, int) const { return a - b; }
};

// A constant, broadcast once per call; part 0 meets real parts and part 1
// imaginary ones.
template <class E>
struct FConst {
  using V = typename E::V;
  using S = typename E::Scalar;
  static constexpr int kSources = 1;
  FConst(S re, S im) : c(pattern(typename E::Vec{}, re, im)), part{re, im} {}
  V c;
  S part[2];
};

template <class E>
struct FAddC : FConst<E> {
  using FConst<E>::FConst;
  NRX_ALWAYS_INLINE typename E::V vec(typename E::V x) const { return E::Vec::add(x, this->c); }
  NRX_ALWAYS_INLINE typename E::Scalar ref(typename E::Scalar x, int p) const { return x + this->part[p]; }
};

template <class E>
struct FSubC : FConst<E> {
  using FConst<E>::FConst;
  NRX_ALWAYS_INLINE typename E::V vec(typename E::V x) const { return E::Vec::sub(x, this->c); }
  NRX_ALWAYS_INLINE typename E::Scalar ref(typename E::Scalar x, int p) const { return x - this->part[p]; }
};

template <class E>
struct FSubCRev : FConst<E> {
  using FConst<E>::FConst;
  NRX_ALWAYS_INLINE typename E::V vec(typename E::V x) const { return E::Vec::sub(this->c, x); }
  NRX_ALWAYS_INLINE typename E::Scalar ref(typename E::Scalar x, int p) const { return this->part[p] - x; }
};

}  // namespace addsub
}  // namespace nrx

#endif
