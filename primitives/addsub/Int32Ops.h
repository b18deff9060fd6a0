// Shared pieces of the 32-bit integer kernels: the scalar side that every
// method carries, the constant operand in its two lane patterns, and the
// adapters that put a constant into a two-operand method.
//
// A method works on the operands a and b of its formula (r = a + b on the
// Add side, r = a - b on the Sub side) in 32-bit lanes, never forming the
// 33-bit r; its scalar side forms r in int64_t and applies the element rule
// of ScaledInt.h, which is what a kernel's peel and tail store.
#ifndef NRX_ADDSUB_INT32OPS_H
#define NRX_ADDSUB_INT32OPS_H

#include <nrx.h>

#include <cstdint>

#include "primitives/addsub/AddSubWalk.h"
#include "primitives/addsub/ScaledInt.h"

namespace nrx {
namespace addsub {

using V = __m128i;

NRX_ALWAYS_INLINE V lanes(uint32_t x) { return _mm_set1_epi32(static_cast<int32_t>(x)); }

enum class Side { kAdd, kSub };

// Sat(a + b) in 32-bit lanes: a > NOT b exactly when the exact sum is 0 or
// more; where the wrapped sum's sign disagrees with that, the bound of the
// exact sum's sign (sign holds 0x80000000 in every lane).
NRX_ALWAYS_INLINE V saturatingSum32(V a, V b, V sign) {
  const V s = _mm_add_epi32(a, b);
  const V g = _mm_cmpgt_epi32(a, _mm_xor_si128(b, _mm_set1_epi32(-1)));
  const V k = _mm_xor_si128(_mm_srai_epi32(s, 31), g);  // no overflow
  const V t = _mm_xor_si128(g, sign);
  return _mm_or_si128(_mm_and_si128(s, k), _mm_andnot_si128(k, t));
}

// The exact result of one lane's formula.
template <Side K>
constexpr int64_t exact(int32_t a, int32_t b) {
  return K == Side::kAdd ? int64_t{a} + b : int64_t{a} - b;
}

// The scalar side of a method at a fixed or a per-call scale factor.
template <Side K>
struct Rule {
  int32_t sf;
  NRX_ALWAYS_INLINE int32_t ref(int32_t a, int32_t b, int) const { return scaled<S32>(exact<K>(a, b), sf); }
};

// A constant operand: (val, val, val, val) for 32s, (re, im, re, im) for
// 32sc, and its scalar parts.
struct Constant {
  V v;
  int32_t part[2];
  explicit Constant(int32_t val) : v(_mm_set1_epi32(val)), part{val, val} {}
  explicit Constant(nrx32sc val) : v(_mm_setr_epi32(val.re, val.im, val.re, val.im)), part{val.re, val.im} {}
};

// A two-operand method with the constant as its second operand (x + val,
// x - val). Values the method derives from the constant alone are
// loop-invariant and leave the loop.
template <class M>
struct ConstSecond : M {
  static constexpr int kSources = 1;
  Constant c;
  ConstSecond(const M& m, Constant k) : M(m), c(k) {}
  NRX_ALWAYS_INLINE V vec(V x) const { return M::vec(x, c.v); }
  NRX_ALWAYS_INLINE int32_t ref(int32_t x, int p) const { return M::ref(x, c.part[p], p); }
};

// The constant as the first operand (val - x).
template <class M>
struct ConstFirst : M {
  static constexpr int kSources = 1;
  Constant c;
  ConstFirst(const M& m, Constant k) : M(m), c(k) {}
  NRX_ALWAYS_INLINE V vec(V x) const { return M::vec(c.v, x); }
  NRX_ALWAYS_INLINE int32_t ref(int32_t x, int p) const { return M::ref(c.part[p], x, p); }
};

// A method written for one constant operand: vec(x) and ref(x, part), with
// the constant held in c.
template <Side K, bool ConstIsFirst>
struct OnConstant {
  static constexpr int kSources = 1;
  int32_t sf;
  Constant c;
  NRX_ALWAYS_INLINE int32_t ref(int32_t x, int p) const {
    return ConstIsFirst ? scaled<S32>(exact<K>(c.part[p], x), sf) : scaled<S32>(exact<K>(x, c.part[p]), sf);
  }
};

// The two walks of the 32-bit kernels, for real elements and for complex
// ones; DstSrc names the operand that is also the destination.
struct Walk32s {
  template <int DstSrc, class Op>
  static NRX_ALWAYS_INLINE void run(const Op& op, void* dst, Sources<Op::kSources> s, int len) {
    walk32s<PlainMemory, DstSrc>(op, static_cast<uint8_t*>(dst), s, len);
  }
};

struct Walk32sc {
  template <int DstSrc, class Op>
  static NRX_ALWAYS_INLINE void run(const Op& op, void* dst, Sources<Op::kSources> s, int len) {
    walkElements<E32sc, PlainMemory, DstSrc>(op, static_cast<uint8_t*>(dst), s, len);
  }
};

}  // namespace addsub
}  // namespace nrx

#endif
