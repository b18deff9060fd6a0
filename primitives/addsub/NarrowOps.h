// Shared pieces of the 8-bit and 16-bit integer kernels: the formula of a
// kernel over its two operands, the operands themselves (a vector at any
// byte address, or a constant broadcast once per call) and the address
// tests of the small paths.
//
// A kernel names its operands a and b in argument order: a is pSrc1, pSrc
// or pSrcDst, b is pSrc2, the in-place pSrc or the constant. Its formula
// says how they combine, so out-of-place Sub (src2 - src1) and SubCRev
// (val - x) are kSubRev, in-place Sub (srcDst - src) and SubC are kSub:
//
//   walk16<...>(Plain16<Form::kSubRev, false>{}, pDst, stream(pSrc1), stream(pSrc2), len);
#ifndef NRX_ADDSUB_NARROWOPS_H
#define NRX_ADDSUB_NARROWOPS_H

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "primitives/addsub/AddSubWalk.h"
#include "primitives/core/Access.h"

namespace nrx {
namespace addsub {

using V = __m128i;

enum class Form { kAdd, kSub, kSubRev };  // a + b, a - b, b - a

template <Form F>
constexpr int64_t exactOf(int64_t a, int64_t b) {
  return F == Form::kAdd ? a + b : (F == Form::kSub ? a - b : b - a);
}

template <Form F>
NRX_ALWAYS_INLINE V exact32(V a, V b) {
  if constexpr (F == Form::kAdd) return _mm_add_epi32(a, b);
  if constexpr (F == Form::kSub) return _mm_sub_epi32(a, b);
  return _mm_sub_epi32(b, a);
}

NRX_ALWAYS_INLINE V lanes32(uint32_t x) { return _mm_set1_epi32(static_cast<int32_t>(x)); }

using Aligned = std::true_type;
using Unaligned = std::false_type;

// One vector at p, aligned or not as A says.
template <class A>
NRX_ALWAYS_INLINE V load16(const uint8_t* p, A) {
  if constexpr (A::value) return _mm_load_si128(reinterpret_cast<const V*>(p));
  return _mm_lddqu_si128(reinterpret_cast<const V*>(p));
}

template <class A>
NRX_ALWAYS_INLINE void store16(uint8_t* p, V v, A) {
  if constexpr (A::value) {
    _mm_store_si128(reinterpret_cast<V*>(p), v);
  } else {
    _mm_storeu_si128(reinterpret_cast<V*>(p), v);
  }
}

// A vector operand at any byte address.
struct Stream {
  static constexpr bool kIsStream = true;
  const uint8_t* p;
  template <class S>
  NRX_ALWAYS_INLINE S at(size_t off) const {
    return loadUnaligned<S>(p + off);
  }
  template <class A>
  NRX_ALWAYS_INLINE V load(size_t off, A a) const {
    return load16(p + off, a);
  }
  NRX_ALWAYS_INLINE V load8(size_t off) const { return _mm_loadl_epi64(reinterpret_cast<const V*>(p + off)); }
  NRX_ALWAYS_INLINE V load4(size_t off) const { return _mm_cvtsi32_si128(loadUnaligned<int32_t>(p + off)); }
  NRX_ALWAYS_INLINE void advance(size_t bytes) { p += bytes; }
  NRX_ALWAYS_INLINE bool aligned() const { return misalignment(p, 16) == 0; }
};

template <class P>
NRX_ALWAYS_INLINE Stream stream(const P* p) {
  return Stream{bytes(p)};
}

// A constant operand: one value, and the same value in every lane of its
// width, formed at entry.
template <class S>
struct Broadcast {
  static constexpr bool kIsStream = false;
  S c;
  V v;
  explicit Broadcast(S x) : c(x), v(sizeof(S) == 1 ? _mm_set1_epi8(static_cast<char>(x)) : _mm_set1_epi16(x)) {}
  template <class T>
  NRX_ALWAYS_INLINE T at(size_t) const {
    return c;
  }
  template <class A>
  NRX_ALWAYS_INLINE V load(size_t, A) const {
    return v;
  }
  NRX_ALWAYS_INLINE V load8(size_t) const { return v; }
  NRX_ALWAYS_INLINE V load4(size_t) const { return v; }
  NRX_ALWAYS_INLINE void advance(size_t) {}
  NRX_ALWAYS_INLINE bool aligned() const { return true; }
};

// The 16-bit test: d starts less than `bytes` bytes away from s, in either
// direction or at the same address.
NRX_ALWAYS_INLINE bool within(const void* d, const void* s, size_t bytes) {
  const uintptr_t x = address(d);
  const uintptr_t y = address(s);
  return (x > y ? x - y : y - x) < bytes;
}

// The 8-bit test: the ranges [d, d + n) and [s, s + n) share a byte.
NRX_ALWAYS_INLINE bool meets(const void* d, const void* s, size_t n) {
  const uintptr_t x = address(d);
  const uintptr_t y = address(s);
  return x < y + n && y < x + n;
}

// Whether d lies near one of the operands that is a separate array: a
// unless the kernel works in place, b when it is a vector.
template <bool InPlace, class B, class Near>
NRX_ALWAYS_INLINE bool nearSource(const uint8_t* d, const Stream& a, const B& b, Near near) {
  bool r = false;
  if constexpr (!InPlace) r = near(d, a.p);
  if constexpr (B::kIsStream) r = r || near(d, b.p);
  return r;
}

}  // namespace addsub
}  // namespace nrx

#endif
