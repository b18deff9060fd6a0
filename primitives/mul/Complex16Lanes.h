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
// A kernel is a walk over an op with words<kN>(x, y): the written elements
// of up to kN (4, 2 or 1) elements of each operand. Product<Lanes, Kind> is
// such an op: the lane policy forms (re, im), the kind scales and packs
// them. A constant's lane policy ignores y (kReadsB false, so the walks
// load no second operand), and its kernels pass the array as both.
#ifndef NRX_MUL_COMPLEX16LANES_H
#define NRX_MUL_COMPLEX16LANES_H

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/core/Access.h"
#include "primitives/mul/MulAccess.h"

namespace nrx {
namespace mul {
namespace c16 {

// ---- Lane values -------------------------------------------------------------
// x and y hold up to four elements, real part in the low word of each
// 32-bit lane; kN (4 or 2) says how many, so that work on the upper half
// of a register that holds only two is left out.

// The one lane value 0x80000000 of an imaginary sum becomes 0x7FFFFFFF.
inline __m128i replaceMinimum(__m128i r) { return _mm_add_epi32(r, _mm_cmpeq_epi32(r, _mm_set1_epi32(INT32_MIN))); }

// Each element's parts exchanged: (im, re).
template <size_t kN = 4>
inline __m128i swapParts(__m128i x) {
  const __m128i lo = _mm_shufflelo_epi16(x, 0xB1);
  if constexpr (kN <= 2) {
    return lo;
  } else {
    return _mm_shufflehi_epi16(lo, 0xB1);
  }
}

template <size_t kN = 4>
inline __m128i imaginaryLanes(__m128i x, __m128i y) {
  return replaceMinimum(_mm_madd_epi16(swapParts<kN>(x), y));
}

// (x.re, NOT x.im) with y, plus y.im: x_re modulo 2^32, hence exactly.
inline __m128i notImaginary(__m128i x) { return _mm_xor_si128(x, _mm_set1_epi32(static_cast<int32_t>(0xFFFF0000u))); }
inline __m128i realLanes(__m128i x, __m128i y) {
  return _mm_add_epi32(_mm_madd_epi16(notImaginary(x), y), _mm_srai_epi32(y, 16));
}

// The parts of up to four elements as saturated (real, imaginary) words;
// two elements fill the low eight bytes.
template <size_t kN = 4>
inline __m128i packParts(__m128i re, __m128i im) {
  const __m128i lo = _mm_unpacklo_epi32(re, im);
  if constexpr (kN <= 2) {
    return _mm_packs_epi32(lo, lo);
  } else {
    return _mm_packs_epi32(lo, _mm_unpackhi_epi32(re, im));
  }
}

// ---- The kinds ---------------------------------------------------------------
// words<kN>(re, im): the results of up to kN elements in the element layout.

struct Plain {
  template <size_t kN>
  __m128i words(__m128i re, __m128i im) const {
    return packParts<kN>(re, im);
  }
};

// (r >> 1) + 1 where the two low bits of r are set: R(r, 1) without the sum
// r + 1 that 0x7FFFFFFF would overflow.
struct OneSfs {
  static __m128i half(__m128i r) {
    const __m128i q = _mm_srai_epi32(r, 1);
    return _mm_add_epi32(q, _mm_and_si128(_mm_and_si128(r, q), _mm_set1_epi32(1)));
  }
  template <size_t kN>
  __m128i words(__m128i re, __m128i im) const {
    return packParts<kN>(half(re), half(im));
  }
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
  template <size_t kN>
  __m128i words(__m128i re, __m128i im) const {
    return packParts<kN>(scale(re), scale(im));
  }
};

// Each word of c in the high half of a lane over a zero low half (its
// value times 2^16), f on those lanes, and packed again with saturation.
template <size_t kN, class F>
inline __m128i viaHighHalves(__m128i c, F f) {
  const __m128i z = _mm_setzero_si128();
  const __m128i lo = f(_mm_unpacklo_epi16(z, c));
  if constexpr (kN <= 2) {
    return _mm_packs_epi32(lo, lo);
  } else {
    return _mm_packs_epi32(lo, f(_mm_unpackhi_epi16(z, c)));
  }
}

// clamp(clamp(r) * 2^k): each clamped word times 2^16, shifted right by
// 16 - k.
struct NegSfs {
  __m128i down;  // 16 - k
  explicit NegSfs(int k) : down(_mm_cvtsi32_si128(16 - k)) {}
  template <size_t kN>
  __m128i words(__m128i re, __m128i im) const {
    return viaHighHalves<kN>(packParts<kN>(re, im), [this](__m128i v) { return _mm_sra_epi32(v, down); });
  }
};

// The bound of the sign of each word: the word times 2^16, packed.
template <size_t kN = 4>
inline __m128i signBounds16(__m128i c) {
  return viaHighHalves<kN>(c, [](__m128i v) { return v; });
}

// The clamp keeps the sign of each part, and a part can be 0 with non-zero
// operands, so the products are formed.
struct Bound {
  template <size_t kN>
  __m128i words(__m128i re, __m128i im) const {
    return signBounds16<kN>(packParts<kN>(re, im));
  }
};

// ---- Lane policies and the products ---------------------------------------------
// Two vectors: x times y.
struct VectorLanes {
  static constexpr bool kReadsB = true;
  template <size_t kN>
  void lanes(__m128i x, __m128i y, __m128i& re, __m128i& im) const {
    re = realLanes(x, y);
    im = imaginaryLanes<kN>(x, y);
  }
};

// A kind on the lanes of a policy: words<kN>(x, y) gives the written
// elements. kReadsB: the walks load the second operand only when the lanes
// read it (a constant's lanes do not).
template <class Lanes, class K>
struct Product {
  static constexpr bool kReadsB = Lanes::kReadsB;
  Lanes l;
  K kind;
  template <size_t kN = 4>
  __m128i words(__m128i x, __m128i y) const {
    __m128i re, im;
    l.template lanes<kN>(x, y, re, im);
    return kind.template words<kN>(re, im);
  }
};
template <class Lanes, class K>
Product<Lanes, K> product(const Lanes& l, const K& k) {
  return Product<Lanes, K>{l, k};
}

// ---- The walks -----------------------------------------------------------------
// a: the first operand (pSrc1, or pSrcDst in place), b: the second (pSrc2,
// or pSrc in place), d: the destination. Each step loads every operand it
// uses before it stores; blocks follow the order of their Moves. The walks
// work on a local copy of the op, so that its constants stay in registers
// across the stores.

constexpr size_t kElem = 4;

// The order of the vectors of a block: all loaded before any is stored, or
// each stored before the next is loaded.
enum class Moves { kLoadAllFirst, kEachInTurn };

template <class K>
inline void single(const K& kind, const uint8_t* a, const uint8_t* b, uint8_t* d) {
  const __m128i x = _mm_cvtsi32_si128(loadUnaligned<int32_t>(a));
  __m128i y = x;
  if constexpr (K::kReadsB) y = _mm_cvtsi32_si128(loadUnaligned<int32_t>(b));
  storeUnaligned<int32_t>(d, _mm_cvtsi128_si32(kind.template words<1>(x, y)));
}

template <class K>
inline void singles(const K& kind, const uint8_t* a, const uint8_t* b, uint8_t* d, size_t n) {
  for (size_t i = 0; i < n; ++i) single(kind, a + i * kElem, b + i * kElem, d + i * kElem);
}

// An 8-byte piece of two elements, or two of them joined into one register.
inline __m128i loadPiece(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline __m128i loadTwoPieces(const uint8_t* p) {
  return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(loadPiece(p)), reinterpret_cast<const double*>(p + 8)));
}
inline void storePiece(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
inline void storeTwoPieces(uint8_t* p, __m128i v) {
  storePiece(p, v);
  // MOVHPS through the builtin form, which dereferences no typed pointer.
  _mm_storeh_pi(reinterpret_cast<__m64*>(p + 8), _mm_castsi128_ps(v));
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
    c16::singles(kind, a, b, d, n);
    advance(n);
  }
};

// Prefetch hints of the aligned loops, 256 bytes ahead.
enum class Ahead { kNone, kT0, kNta };

template <Load LA, Load LB, Store S, size_t kVecs, Ahead kPrefetch, Moves kMoves, class K>
void vectorBlocks(const K kind, const uint8_t* a, const uint8_t* b, uint8_t* d, size_t blocks) {
  auto loadB = [&](size_t i, __m128i x) {
    if constexpr (K::kReadsB) {
      return load<LB, __m128i>(b + 16 * i);
    } else {
      return x;
    }
  };
#pragma GCC unroll 2
  for (; blocks != 0; --blocks) {
    if constexpr (kPrefetch == Ahead::kT0) {
      _mm_prefetch(reinterpret_cast<const char*>(address(a) + 256), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(address(b) + 256), _MM_HINT_T0);
    } else if constexpr (kPrefetch == Ahead::kNta) {
      _mm_prefetch(reinterpret_cast<const char*>(address(d) + 256), _MM_HINT_NTA);
    }
    if constexpr (kMoves == Moves::kEachInTurn) {
      unroll<kVecs>([&](auto i) {
        const __m128i x = load<LA, __m128i>(a + 16 * i);
        store<S>(d + 16 * i, kind.words(x, loadB(i, x)));
      });
    } else {
      __m128i x[kVecs], y[kVecs];
      unroll<kVecs>([&](auto i) {
        x[i] = load<LA, __m128i>(a + 16 * i);
        y[i] = loadB(i, x[i]);
      });
      unroll<kVecs>([&](auto i) { store<S>(d + 16 * i, kind.words(x[i], y[i])); });
    }
    a += 16 * kVecs;
    if constexpr (K::kReadsB) b += 16 * kVecs;
    d += 16 * kVecs;
  }
}

template <Load LA, Store S, size_t kVecs, Ahead kPrefetch, Moves kMoves, class K>
void withB(const K& kind, const Cursor& c, size_t blocks) {
  constexpr bool kAllAligned = LA == Load::kAligned && S == Store::kAligned;
  if (!K::kReadsB || isAligned(c.b, 16)) {
    vectorBlocks<LA, Load::kAligned, S, kVecs, kAllAligned ? kPrefetch : Ahead::kNone, kMoves>(kind, c.a, c.b, c.d,
                                                                                               blocks);
  } else {
    vectorBlocks<LA, Load::kUnaligned, S, kVecs, Ahead::kNone, kMoves>(kind, c.a, c.b, c.d, blocks);
  }
}

// In place a is d, whose loads take the alignment of its stores.
template <Store S, size_t kVecs, Ahead kPrefetch, Moves kMoves, bool kInPlace, class K>
void withA(const K& kind, const Cursor& c, size_t blocks) {
  if constexpr (kInPlace) {
    constexpr Load LA = S == Store::kAligned ? Load::kAligned : Load::kUnaligned;
    withB<LA, S, kVecs, kPrefetch, kMoves>(kind, c, blocks);
  } else if (isAligned(c.a, 16)) {
    withB<Load::kAligned, S, kVecs, kPrefetch, kMoves>(kind, c, blocks);
  } else {
    withB<Load::kUnaligned, S, kVecs, kPrefetch, kMoves>(kind, c, blocks);
  }
}

// The 16-byte kernels: below kL every element alone; otherwise the head
// that aligns a destination at a multiple of 4, whole blocks of kVecs
// vectors in the variant of the arrays' alignments, the rest alone.
// kInPlace: a is d.
template <size_t kL, size_t kVecs, Ahead kPrefetch, bool kInPlace, Moves kMoves = Moves::kLoadAllFirst, class K>
void vectorWalk(const K& kindArg, const void* a, const void* b, void* d, int len) {
  const K kind = kindArg;
  Cursor c{bytes(a), bytes(b), bytes(d)};
  size_t n = static_cast<size_t>(len);
  if (n < kL) {
    c.singles(kind, n);
    return;
  }
  if (address(c.d) % kElem == 0) {
    const size_t head = (16 - address(c.d) % 16) % 16 / kElem;
    c.singles(kind, head);
    n -= head;
  }
  constexpr size_t kBlock = 4 * kVecs;
  const size_t blocks = n / kBlock;
  if (isAligned(c.d, 16)) {
    withA<Store::kAligned, kVecs, kPrefetch, kMoves, kInPlace>(kind, c, blocks);
  } else {
    withA<Store::kUnaligned, kVecs, Ahead::kNone, kMoves, kInPlace>(kind, c, blocks);
  }
  c.advance(blocks * kBlock);
  c.singles(kind, n % kBlock);
}

// The _NegSfs kernels: blocks of four 8-byte pieces of each array from 9
// elements, after the first element alone when that makes the destination
// 8-byte aligned; each block loads its pieces, two joined in a register,
// before it stores its four; prefetches at entry and 128 bytes ahead.
template <class K>
void pieceWalk(const K& kindArg, const void* a, const void* b, void* d, int len) {
  const K kind = kindArg;
  Cursor c{bytes(a), bytes(b), bytes(d)};
  size_t n = static_cast<size_t>(len);
  _mm_prefetch(reinterpret_cast<const char*>(c.a), _MM_HINT_T0);
  if constexpr (K::kReadsB) _mm_prefetch(reinterpret_cast<const char*>(c.b), _MM_HINT_T0);
  if (n < 9) {
    c.singles(kind, n);
    return;
  }
  if (address(c.d) % 8 == 4) {
    c.singles(kind, 1);
    --n;
  }
  const size_t blocks = n / 8;
  const uint8_t* pa = c.a;
  const uint8_t* pb = c.b;
  uint8_t* pd = c.d;
  for (size_t i = 0; i < blocks; ++i, pa += 32, pb += 32, pd += 32) {
    _mm_prefetch(reinterpret_cast<const char*>(address(pa) + 128), _MM_HINT_T0);
    if constexpr (K::kReadsB) _mm_prefetch(reinterpret_cast<const char*>(address(pb) + 128), _MM_HINT_T0);
    const __m128i x0 = loadTwoPieces(pa);
    const __m128i x1 = loadTwoPieces(pa + 16);
    __m128i y0 = x0;
    __m128i y1 = x1;
    if constexpr (K::kReadsB) {
      y0 = loadTwoPieces(pb);
      y1 = loadTwoPieces(pb + 16);
    }
    const __m128i w0 = kind.words(x0, y0);
    const __m128i w1 = kind.words(x1, y1);
    storeTwoPieces(pd, w0);
    storeTwoPieces(pd + 16, w1);
  }
  c.advance(blocks * 8);
  c.singles(kind, n % 8);
}

// The _Bound kernels: pairs in 8-byte pieces, each stored before the next
// is loaded, then the odd last element.
template <class K>
void pairWalk(const K& kindArg, const void* a, const void* b, void* d, int len) {
  const K kind = kindArg;
  const uint8_t* pa = bytes(a);
  const uint8_t* pb = bytes(b);
  uint8_t* pd = bytes(d);
  const size_t n = static_cast<size_t>(len);
#pragma GCC unroll 4
  for (size_t i = 0; i < n / 2; ++i, pa += 8, pb += 8, pd += 8) {
    const __m128i x = loadPiece(pa);
    __m128i y = x;
    if constexpr (K::kReadsB) y = loadPiece(pb);
    storePiece(pd, kind.template words<2>(x, y));
  }
  if (n % 2 != 0) single(kind, pa, pb, pd);
}

}  // namespace c16
}  // namespace mul
}  // namespace nrx

#endif
