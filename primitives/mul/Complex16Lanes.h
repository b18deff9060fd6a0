// The lane arithmetic and the walks of the 16-bit complex products, vector
// by vector and by a constant.
//
// Every part is formed in a wrapping 32-bit lane. The imaginary sum of
// (-32768, -32768) times (-32768, -32768) is 2^31, which a lane reads as
// 0x80000000; that one lane value is turned into 0x7FFFFFFF, which every
// kind maps to the result of 2^31. A real part formed with NOT x.im (which
// always fits 16 bits, unlike -x.im) and y.im added back is exact modulo
// 2^32 and therefore exact.
//
// A kernel is a walk over an op with words(x, y): the written elements of
// up to four elements of each operand. Product<Lanes, Kind> is such an op:
// the lane policy forms (re, im), the kind scales and packs them. A
// constant's lane policy ignores y, and its kernels pass the array as both
// operands.
#ifndef NRX_MUL_COMPLEX16LANES_H
#define NRX_MUL_COMPLEX16LANES_H

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/mul/MulAccess.h"

namespace nrx {
namespace mul {
namespace c16 {

struct Family16sc {
  using Dst = int16_t;
  static constexpr int32_t kT = 31;
  static constexpr int32_t kB = 16;
};

// ---- Lane values -------------------------------------------------------------
// x and y hold up to four elements, real part in the low word of each
// 32-bit lane.

// The one lane value 0x80000000 of an imaginary sum becomes 0x7FFFFFFF.
inline __m128i replaceMinimum(__m128i r) { return _mm_add_epi32(r, _mm_cmpeq_epi32(r, _mm_set1_epi32(INT32_MIN))); }

// Each element's parts exchanged: (im, re).
inline __m128i swapParts(__m128i x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1); }

inline __m128i imaginaryLanes(__m128i x, __m128i y) { return replaceMinimum(_mm_madd_epi16(swapParts(x), y)); }

// (x.re, NOT x.im) with y, plus y.im: x_re modulo 2^32, hence exactly.
inline __m128i notImaginary(__m128i x) { return _mm_xor_si128(x, _mm_set1_epi32(static_cast<int32_t>(0xFFFF0000u))); }
inline __m128i realLanes(__m128i x, __m128i y) {
  return _mm_add_epi32(_mm_madd_epi16(notImaginary(x), y), _mm_srai_epi32(y, 16));
}

// The parts of up to four elements as saturated (real, imaginary) words.
inline __m128i packParts(__m128i re, __m128i im) {
  return _mm_packs_epi32(_mm_unpacklo_epi32(re, im), _mm_unpackhi_epi32(re, im));
}

// ---- The kinds ---------------------------------------------------------------
// words(a, b): the results of up to four elements in the element layout.

struct Plain {
  __m128i words(__m128i re, __m128i im) const { return packParts(re, im); }
};

// (r >> 1) + 1 where the two low bits of r are set: R(r, 1) without the sum
// r + 1 that 0x7FFFFFFF would overflow.
struct OneSfs {
  static __m128i half(__m128i r) {
    const __m128i q = _mm_srai_epi32(r, 1);
    return _mm_add_epi32(q, _mm_and_si128(_mm_and_si128(r, q), _mm_set1_epi32(1)));
  }
  __m128i words(__m128i re, __m128i im) const { return packParts(half(re), half(im)); }
};

// The rule's floor((r + 2^(sf-1) - 1 + bit sf of r) / 2^sf) on the halved
// value q = r >> 1, so that no sum leaves 32 bits.
struct PosSfs {
  __m128i addend;  // 2^(sf-1) - 1
  __m128i shift;   // sf - 1
  __m128i one;
  explicit PosSfs(int sf)
      : addend(_mm_set1_epi32(static_cast<int32_t>((uint32_t{1} << (sf - 1)) - 1))),
        shift(_mm_cvtsi32_si128(sf - 1)),
        one(_mm_set1_epi32(1)) {}

  __m128i scale(__m128i r) const {
    const __m128i q = _mm_srai_epi32(r, 1);
    const __m128i e = _mm_and_si128(r, one);
    const __m128i t = _mm_and_si128(_mm_srl_epi32(q, shift), one);
    const __m128i carry = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(e, addend), t), 1);
    return _mm_sra_epi32(_mm_add_epi32(q, carry), shift);
  }
  __m128i words(__m128i re, __m128i im) const { return packParts(scale(re), scale(im)); }
};

// clamp(clamp(r) * 2^k): each clamped word in the high half of a lane over
// a zero low half, shifted right by 16 - k, and packed again.
struct NegSfs {
  __m128i down;  // 16 - k
  explicit NegSfs(int k) : down(_mm_cvtsi32_si128(16 - k)) {}
  __m128i words(__m128i re, __m128i im) const {
    const __m128i c = packParts(re, im);
    const __m128i z = _mm_setzero_si128();
    return _mm_packs_epi32(_mm_sra_epi32(_mm_unpacklo_epi16(z, c), down),
                           _mm_sra_epi32(_mm_unpackhi_epi16(z, c), down));
  }
};

// The bound of the sign of each part of the product, which the clamp
// keeps; a part can be 0 with non-zero operands, so the products are formed.
inline __m128i signBounds16(__m128i c) {
  const __m128i z = _mm_setzero_si128();
  const __m128i pos = _mm_and_si128(_mm_cmpgt_epi16(c, z), _mm_set1_epi16(32767));
  const __m128i neg = _mm_and_si128(_mm_cmpgt_epi16(z, c), _mm_set1_epi16(INT16_MIN));
  return _mm_or_si128(pos, neg);
}
struct Bound {
  __m128i words(__m128i re, __m128i im) const { return signBounds16(packParts(re, im)); }
};

// ---- Lane policies and the products ---------------------------------------------
// Two vectors: x times y.
struct VectorLanes {
  void lanes(__m128i x, __m128i y, __m128i& re, __m128i& im) const {
    re = realLanes(x, y);
    im = imaginaryLanes(x, y);
  }
};

// A kind on the lanes of a policy: words(x, y) gives the written elements.
template <class Lanes, class K>
struct Product {
  Lanes l;
  K kind;
  __m128i words(__m128i x, __m128i y) const {
    __m128i re, im;
    l.lanes(x, y, re, im);
    return kind.words(re, im);
  }
};
template <class Lanes, class K>
Product<Lanes, K> product(const Lanes& l, const K& k) {
  return Product<Lanes, K>{l, k};
}

// ---- The walks -----------------------------------------------------------------
// a: the first operand (pSrc1, or pSrcDst in place), b: the second (pSrc2,
// or pSrc in place), d: the destination. Each step loads every operand it
// uses before it stores, so an in-place call reads each element's values
// from before the call.

constexpr size_t kElem = 4;

template <class K>
inline void single(const K& kind, const uint8_t* a, const uint8_t* b, uint8_t* d) {
  const __m128i w = kind.words(_mm_cvtsi32_si128(ld<int32_t>(a)), _mm_cvtsi32_si128(ld<int32_t>(b)));
  st<int32_t>(d, _mm_cvtsi128_si32(w));
}

template <class K>
inline void pair(const K& kind, const uint8_t* a, const uint8_t* b, uint8_t* d) {
  const __m128i w = kind.words(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), w);
}

struct Cursor {
  const uint8_t* a;
  const uint8_t* b;
  uint8_t* d;
  void advance(size_t n) {
    a += n * kElem;
    b += n * kElem;
    d += n * kElem;
  }
  template <class K>
  void singles(const K& kind, size_t n) {
    for (size_t i = 0; i < n; ++i) single(kind, a + i * kElem, b + i * kElem, d + i * kElem);
    advance(n);
  }
};

// Prefetch hints of the aligned loops, 256 bytes ahead.
enum class Ahead { kNone, kT0, kNta };

template <Load LA, Load LB, Store S, size_t kVecs, Ahead kPrefetch, class K>
void vectorBlocks(const K kind, const uint8_t* a, const uint8_t* b, uint8_t* d, size_t blocks) {
  for (; blocks != 0; --blocks) {
    if constexpr (kPrefetch == Ahead::kT0) {
      _mm_prefetch(reinterpret_cast<const char*>(addr(a) + 256), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(addr(b) + 256), _MM_HINT_T0);
    } else if constexpr (kPrefetch == Ahead::kNta) {
      _mm_prefetch(reinterpret_cast<const char*>(addr(d) + 256), _MM_HINT_NTA);
    }
    __m128i x[kVecs], y[kVecs], w[kVecs];
    for (size_t i = 0; i < kVecs; ++i) {
      x[i] = load<LA, __m128i>(a + 16 * i);
      y[i] = load<LB, __m128i>(b + 16 * i);
    }
    for (size_t i = 0; i < kVecs; ++i) w[i] = kind.words(x[i], y[i]);
    for (size_t i = 0; i < kVecs; ++i) store<S>(d + 16 * i, w[i]);
    a += 16 * kVecs;
    b += 16 * kVecs;
    d += 16 * kVecs;
  }
}

template <Load LA, Store S, size_t kVecs, Ahead kPrefetch, class K>
void withB(const K& kind, Cursor& c, size_t blocks) {
  constexpr bool kAllAligned = LA == Load::kAligned && S == Store::kAligned;
  if (aligned16(c.b)) {
    vectorBlocks<LA, Load::kAligned, S, kVecs, kAllAligned ? kPrefetch : Ahead::kNone>(kind, c.a, c.b, c.d, blocks);
  } else {
    vectorBlocks<LA, Load::kUnaligned, S, kVecs, Ahead::kNone>(kind, c.a, c.b, c.d, blocks);
  }
}

template <Store S, size_t kVecs, Ahead kPrefetch, class K>
void withA(const K& kind, Cursor& c, size_t blocks) {
  if (aligned16(c.a)) {
    withB<Load::kAligned, S, kVecs, kPrefetch>(kind, c, blocks);
  } else {
    withB<Load::kUnaligned, S, kVecs, kPrefetch>(kind, c, blocks);
  }
}

// The 16-byte kernels: below kL every element alone; otherwise the head
// that aligns a destination at a multiple of 4, whole blocks of kVecs
// vectors in the variant of the arrays' alignments, the rest alone.
template <size_t kL, size_t kVecs, Ahead kPrefetch, class K>
void vectorWalk(const K& kind, const void* a, const void* b, void* d, int len) {
  Cursor c{bytes(a), bytes(b), bytes(d)};
  size_t n = static_cast<size_t>(len);
  if (n < kL) {
    c.singles(kind, n);
    return;
  }
  if (addr(c.d) % kElem == 0) {
    const size_t head = (16 - addr(c.d) % 16) % 16 / kElem;
    c.singles(kind, head);
    n -= head;
  }
  constexpr size_t kBlock = 4 * kVecs;
  const size_t blocks = n / kBlock;
  if (aligned16(c.d)) {
    withA<Store::kAligned, kVecs, kPrefetch>(kind, c, blocks);
  } else {
    withA<Store::kUnaligned, kVecs, Ahead::kNone>(kind, c, blocks);
  }
  c.advance(blocks * kBlock);
  c.singles(kind, n % kBlock);
}

// The _NegSfs kernels: 8-byte pieces of two elements, blocks of four
// pieces from 9 elements, after the first element alone when that makes
// the destination 8-byte aligned; prefetches at entry and ahead.
template <class K>
void pieceWalk(const K& kind, const void* a, const void* b, void* d, int len) {
  Cursor c{bytes(a), bytes(b), bytes(d)};
  size_t n = static_cast<size_t>(len);
  _mm_prefetch(reinterpret_cast<const char*>(c.a), _MM_HINT_T0);
  if (c.b != c.a) _mm_prefetch(reinterpret_cast<const char*>(c.b), _MM_HINT_T0);
  if (n < 9) {
    c.singles(kind, n);
    return;
  }
  if (addr(c.d) % 8 == 4) {
    c.singles(kind, 1);
    --n;
  }
  for (size_t blocks = n / 8; blocks != 0; --blocks) {
    _mm_prefetch(reinterpret_cast<const char*>(addr(c.a) + 128), _MM_HINT_T0);
    if (c.b != c.a) _mm_prefetch(reinterpret_cast<const char*>(addr(c.b) + 128), _MM_HINT_T0);
    for (size_t i = 0; i < 4; ++i) pair(kind, c.a + 8 * i, c.b + 8 * i, c.d + 8 * i);
    c.advance(8);
  }
  c.singles(kind, n % 8);
}

// The _Bound kernels: pairs in 8-byte pieces, then the odd last element.
template <class K>
void pairWalk(const K& kind, const void* a, const void* b, void* d, int len) {
  Cursor c{bytes(a), bytes(b), bytes(d)};
  const size_t n = static_cast<size_t>(len);
  for (size_t i = 0; i < n / 2; ++i) {
    pair(kind, c.a, c.b, c.d);
    c.advance(2);
  }
  c.singles(kind, n % 2);
}

}  // namespace c16
}  // namespace mul
}  // namespace nrx

#endif
