// How the addition and subtraction kernels walk their vectors: the memory
// access helpers, the block loop shared by every kernel, and the two walks
// (peel to a 16-byte aligned destination, 32-byte blocks, tail).
//
// A kernel is an operation object and a walk. The operation says how many
// source vectors it reads (kSources, 1 or 2, in the order of its formula:
// a - b reads a first) and computes
//
//   V vec(V a[, V b]) const            four or two lanes at once, and
//   S ref(S a[, S b], int part) const  one scalar, part 0 (real) or 1,
//
// where a constant operand lives inside the operation. The walk calls vec
// on whole 16-byte vectors and ref on the elements it takes singly, so the
// two must agree for every input. Every choice between loops (alignment,
// streaming, prefetch) is made once per call; each block loads both of its
// vectors of every source before it stores, so a destination equal to a
// source works, and sources are only read, so they may overlap each other.
#ifndef NRX_ADDSUB_ADDSUBWALK_H
#define NRX_ADDSUB_ADDSUBWALK_H

#include <emmintrin.h>
#include <smmintrin.h>
#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "primitives/core/Access.h"

namespace nrx {
namespace addsub {

// The core's access layer, for the sources that use this namespace.
using nrx::address;
using nrx::isAligned;
using nrx::loadUnaligned;
using nrx::misalignment;
using nrx::storeUnaligned;

// ---- Scalar access at any address --------------------------------------

// Elements of elemBytes before d reaches a 16-byte boundary: 0 when aligned.
NRX_ALWAYS_INLINE size_t peelTo16(const void* d, size_t elemBytes) { return ((16 - misalignment(d, 16)) & 15) / elemBytes; }

template <class P>
NRX_ALWAYS_INLINE const uint8_t* bytes(const P* p) {
  return reinterpret_cast<const uint8_t*>(p);
}
template <class P>
NRX_ALWAYS_INLINE uint8_t* bytes(P* p) {
  return reinterpret_cast<uint8_t*>(p);
}

// ---- 16-byte vectors ---------------------------------------------------

enum class Mem { kAligned, kUnaligned, kStream };

template <Mem M>
using MemTag = std::integral_constant<Mem, M>;

struct VecF32 {
  using V = __m128;
  static NRX_ALWAYS_INLINE V load(const uint8_t* p, std::true_type) {
    return _mm_load_ps(reinterpret_cast<const float*>(p));
  }
  static NRX_ALWAYS_INLINE V load(const uint8_t* p, std::false_type) {
    return _mm_loadu_ps(reinterpret_cast<const float*>(p));
  }
  static NRX_ALWAYS_INLINE void store(uint8_t* p, V v, MemTag<Mem::kAligned>) {
    _mm_store_ps(reinterpret_cast<float*>(p), v);
  }
  static NRX_ALWAYS_INLINE void store(uint8_t* p, V v, MemTag<Mem::kUnaligned>) {
    _mm_storeu_ps(reinterpret_cast<float*>(p), v);
  }
  static NRX_ALWAYS_INLINE void store(uint8_t* p, V v, MemTag<Mem::kStream>) {
    _mm_stream_ps(reinterpret_cast<float*>(p), v);
  }
  static NRX_ALWAYS_INLINE V add(V a, V b) { return _mm_add_ps(a, b); }
  static NRX_ALWAYS_INLINE V sub(V a, V b) { return _mm_sub_ps(a, b); }
};

// Unaligned double vectors move as two 8-byte halves.
struct VecF64 {
  using V = __m128d;
  static NRX_ALWAYS_INLINE V load(const uint8_t* p, std::true_type) {
    return _mm_load_pd(reinterpret_cast<const double*>(p));
  }
  static NRX_ALWAYS_INLINE V load(const uint8_t* p, std::false_type) {
    const double* q = reinterpret_cast<const double*>(p);
    return _mm_loadh_pd(_mm_loadl_pd(_mm_setzero_pd(), q), q + 1);
  }
  static NRX_ALWAYS_INLINE void store(uint8_t* p, V v, MemTag<Mem::kAligned>) {
    _mm_store_pd(reinterpret_cast<double*>(p), v);
  }
  static NRX_ALWAYS_INLINE void store(uint8_t* p, V v, MemTag<Mem::kUnaligned>) {
    storeUnaligned(p, _mm_cvtsd_f64(v));
    storeUnaligned(p + 8, _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)));
  }
  static NRX_ALWAYS_INLINE void store(uint8_t* p, V v, MemTag<Mem::kStream>) {
    _mm_stream_pd(reinterpret_cast<double*>(p), v);
  }
  static NRX_ALWAYS_INLINE V add(V a, V b) { return _mm_add_pd(a, b); }
  static NRX_ALWAYS_INLINE V sub(V a, V b) { return _mm_sub_pd(a, b); }
};

struct VecI32 {
  using V = __m128i;
  static NRX_ALWAYS_INLINE V load(const uint8_t* p, std::true_type) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
  }
  static NRX_ALWAYS_INLINE V load(const uint8_t* p, std::false_type) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static NRX_ALWAYS_INLINE void store(uint8_t* p, V v, MemTag<Mem::kAligned>) {
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
  }
  static NRX_ALWAYS_INLINE void store(uint8_t* p, V v, MemTag<Mem::kUnaligned>) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  }
  static NRX_ALWAYS_INLINE void store(uint8_t* p, V v, MemTag<Mem::kStream>) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
  }
};

// ---- Element kinds -----------------------------------------------------

// An element of Parts scalars S in vectors of VecT. ShortLimit is the
// smallest length that takes the blocks; Peel says whether the walk peels
// to a 16-byte aligned destination; a block is one or two vectors.
template <class VecT, class S, int Parts, size_t ShortLimit, bool Peel, size_t BlockBytes = 32>
struct Elem {
  using Vec = VecT;
  using V = typename VecT::V;
  using Scalar = S;
  static constexpr int kParts = Parts;
  static constexpr size_t kBytes = sizeof(S) * Parts;
  static constexpr size_t kBlockBytes = BlockBytes;
  static constexpr size_t kPerBlock = BlockBytes / kBytes;
  static_assert(BlockBytes == 16 || BlockBytes == 32, "one or two vectors a block");
  static constexpr size_t kShortLimit = ShortLimit;
  static constexpr bool kPeel = Peel;
};

using E32f = Elem<VecF32, float, 1, 11, true>;
using E64f = Elem<VecF64, double, 1, 5, true>;
using E32fc = Elem<VecF32, float, 2, 5, true>;
using E64fc = Elem<VecF64, double, 2, 0, false>;
using E32s = Elem<VecI32, int32_t, 1, 11, true>;
using E32sc = Elem<VecI32, int32_t, 2, 5, true>;

// ---- Streaming and prefetching -----------------------------------------

enum class Pf { kNone, kAllLevels, kNonTemporal };

// What a kernel does beyond plain loads and stores. kStreamAboveBlocks < 0
// never streams; prefetch() picks the hint once per call from the block
// count, the element count in whole blocks and the alignments after the
// peel; kPfSource is the operand (in formula order) it prefetches.
struct PlainMemory {
  static constexpr long kStreamAboveBlocks = -1;
  static constexpr int kPfSource = 0;
  static constexpr bool kPfDestination = false;
  static constexpr size_t kPfDistance = 0;
  static constexpr bool kMayPrefetch = false;
  static constexpr Pf prefetch(size_t, size_t, bool, bool) { return Pf::kNone; }
};

template <long Blocks>
struct StreamAbove : PlainMemory {
  static constexpr long kStreamAboveBlocks = Blocks;
};

// Prefetch operand Src Distance bytes ahead into all levels in every block.
template <int Src, size_t Distance>
struct PrefetchAlways : PlainMemory {
  static constexpr int kPfSource = Src;
  static constexpr size_t kPfDistance = Distance;
  static constexpr bool kMayPrefetch = true;
  static constexpr Pf prefetch(size_t, size_t, bool, bool) { return Pf::kAllLevels; }
};

// The same, only when the destination and the prefetched source are both
// 16-byte aligned.
template <int Src, size_t Distance>
struct PrefetchWhenAligned : PrefetchAlways<Src, Distance> {
  static constexpr Pf prefetch(size_t, size_t, bool dstAligned, bool srcAligned) {
    return dstAligned && srcAligned ? Pf::kAllLevels : Pf::kNone;
  }
};

// Non-temporal, 32 bytes ahead of operand Src, above Elems elements.
template <int Src, size_t Elems>
struct PrefetchNtaAbove : PrefetchAlways<Src, 32> {
  static constexpr Pf prefetch(size_t, size_t elems, bool, bool) {
    return elems > Elems ? Pf::kNonTemporal : Pf::kNone;
  }
};

// 32 bytes ahead of operand Src: to all levels up to Elems elements,
// non-temporal above.
template <int Src, size_t Elems>
struct PrefetchAllThenNta : PrefetchAlways<Src, 32> {
  static constexpr Pf prefetch(size_t, size_t elems, bool, bool) {
    return elems > Elems ? Pf::kNonTemporal : Pf::kAllLevels;
  }
};

// Non-temporal, Distance bytes ahead of operand Src (and of the
// destination when Dst), only when the destination and that source are both
// 16-byte aligned.
template <int Src, size_t Distance, bool Dst>
struct PrefetchNtaWhenAligned : PrefetchAlways<Src, Distance> {
  static constexpr bool kPfDestination = Dst;
  static constexpr Pf prefetch(size_t, size_t, bool dstAligned, bool srcAligned) {
    return dstAligned && srcAligned ? Pf::kNonTemporal : Pf::kNone;
  }
};

// ---- The pieces of a walk ----------------------------------------------

// The source operands of one call, in formula order, as bytes.
template <int N>
struct Sources {
  const uint8_t* p[N];
  NRX_ALWAYS_INLINE void advance(size_t bytes) {
    for (int i = 0; i < N; ++i) p[i] += bytes;
  }
};

// C consecutive scalars through ref, all loaded before any is stored.
template <class E, int C, class Op>
NRX_ALWAYS_INLINE void scalars(const Op& op, uint8_t* d, const Sources<Op::kSources>& s) {
  using S = typename E::Scalar;
  S r[C];
  for (int j = 0; j < C; ++j) {
    const size_t off = sizeof(S) * static_cast<size_t>(j);
    if constexpr (Op::kSources == 1) {
      r[j] = op.ref(loadUnaligned<S>(s.p[0] + off), j % E::kParts);
    } else {
      r[j] = op.ref(loadUnaligned<S>(s.p[0] + off), loadUnaligned<S>(s.p[1] + off), j % E::kParts);
    }
  }
  for (int j = 0; j < C; ++j) storeUnaligned(d + sizeof(S) * static_cast<size_t>(j), r[j]);
}

// n whole elements one at a time.
template <class E, class Op>
NRX_ALWAYS_INLINE void singles(const Op& op, uint8_t* d, Sources<Op::kSources> s, size_t n) {
  for (; n > 0; --n, d += E::kBytes, s.advance(E::kBytes)) scalars<E, E::kParts>(op, d, s);
}

// One vector of every source at offset off, combined.
template <class E, bool A0, bool A1, class Op>
NRX_ALWAYS_INLINE typename E::V vecAt(const Op& op, const Sources<Op::kSources>& s, size_t off) {
  using Vec = typename E::Vec;
  if constexpr (Op::kSources == 1) {
    return op.vec(Vec::load(s.p[0] + off, std::bool_constant<A0>{}));
  } else {
    return op.vec(Vec::load(s.p[0] + off, std::bool_constant<A0>{}),
                  Vec::load(s.p[1] + off, std::bool_constant<A1>{}));
  }
}

NRX_ALWAYS_INLINE void prefetchAt(const uint8_t* p, size_t ahead, Pf hint) {
  // Formed as an address: the prefetched line may lie past the vector.
  const char* q = reinterpret_cast<const char*>(address(p) + ahead);
  if (hint == Pf::kNonTemporal) {
    _mm_prefetch(q, _MM_HINT_NTA);
  } else {
    _mm_prefetch(q, _MM_HINT_T0);
  }
}

// nb blocks of one or two vectors each; A0 and A1 are the source
// alignments, SM the kind of store.
template <class E, class X, Mem SM, bool A0, bool A1, Pf P, class Op>
NRX_ALWAYS_INLINE void blocks(const Op& op, uint8_t* d, Sources<Op::kSources> s, size_t nb) {
  using Vec = typename E::Vec;
  for (; nb > 0; --nb, d += E::kBlockBytes, s.advance(E::kBlockBytes)) {
    if constexpr (P != Pf::kNone) {
      prefetchAt(s.p[X::kPfSource], X::kPfDistance, P);
      if constexpr (X::kPfDestination) prefetchAt(d, X::kPfDistance, P);
    }
    if constexpr (E::kBlockBytes == 32) {
      const typename E::V r0 = vecAt<E, A0, A1>(op, s, 0);
      const typename E::V r1 = vecAt<E, A0, A1>(op, s, 16);
      Vec::store(d, r0, MemTag<SM>{});
      Vec::store(d + 16, r1, MemTag<SM>{});
    } else {
      Vec::store(d, vecAt<E, A0, A1>(op, s, 0), MemTag<SM>{});
    }
  }
  // Streaming stores are weakly ordered: fence them before the caller
  // publishes the result.
  if constexpr (SM == Mem::kStream) _mm_sfence();
}

// The prefetch hint, chosen once, as a loop of its own.
template <class E, class X, Mem SM, bool A0, bool A1, class Op>
NRX_ALWAYS_INLINE void blocksWithHint(const Op& op, uint8_t* d, Sources<Op::kSources> s, size_t nb, Pf pf) {
  if constexpr (X::kMayPrefetch) {
    if (pf == Pf::kAllLevels) return blocks<E, X, SM, A0, A1, Pf::kAllLevels>(op, d, s, nb);
    if (pf == Pf::kNonTemporal) return blocks<E, X, SM, A0, A1, Pf::kNonTemporal>(op, d, s, nb);
  }
  (void)pf;
  blocks<E, X, SM, A0, A1, Pf::kNone>(op, d, s, nb);
}

// Each source's alignment as a loop of its own; the source that is the
// destination (DstSrc) is aligned exactly when the stores are.
template <class E, class X, int DstSrc, Mem SM, class Op>
NRX_ALWAYS_INLINE void blocksWithSources(const Op& op, uint8_t* d, Sources<Op::kSources> s, size_t nb, bool a0,
                                         bool a1, Pf pf) {
  constexpr bool kDst = SM != Mem::kUnaligned;
  if constexpr (Op::kSources == 1) {
    (void)a1;
    if constexpr (DstSrc == 0) {
      (void)a0;
      blocksWithHint<E, X, SM, kDst, false>(op, d, s, nb, pf);
    } else if (a0) {
      blocksWithHint<E, X, SM, true, false>(op, d, s, nb, pf);
    } else {
      blocksWithHint<E, X, SM, false, false>(op, d, s, nb, pf);
    }
  } else if constexpr (DstSrc == 0) {
    (void)a0;
    if (a1) {
      blocksWithHint<E, X, SM, kDst, true>(op, d, s, nb, pf);
    } else {
      blocksWithHint<E, X, SM, kDst, false>(op, d, s, nb, pf);
    }
  } else if constexpr (DstSrc == 1) {
    (void)a1;
    if (a0) {
      blocksWithHint<E, X, SM, true, kDst>(op, d, s, nb, pf);
    } else {
      blocksWithHint<E, X, SM, false, kDst>(op, d, s, nb, pf);
    }
  } else if (a0 && a1) {
    blocksWithHint<E, X, SM, true, true>(op, d, s, nb, pf);
  } else if (a0) {
    blocksWithHint<E, X, SM, true, false>(op, d, s, nb, pf);
  } else if (a1) {
    blocksWithHint<E, X, SM, false, true>(op, d, s, nb, pf);
  } else {
    blocksWithHint<E, X, SM, false, false>(op, d, s, nb, pf);
  }
}

// Chooses the block loop once: store kind, each source's alignment and the
// prefetch hint.
template <class E, class X, int DstSrc, class Op>
NRX_ALWAYS_INLINE void runBlocks(const Op& op, uint8_t* d, Sources<Op::kSources> s, size_t nb, bool dstAligned) {
  if (nb == 0) return;
  constexpr int kN = Op::kSources;
  const bool a0 = misalignment(s.p[0], 16) == 0;
  const bool a1 = misalignment(s.p[kN - 1], 16) == 0;
  const bool pfAligned = misalignment(s.p[X::kPfSource < kN ? X::kPfSource : 0], 16) == 0;
  const Pf pf = X::prefetch(nb, nb * E::kPerBlock, dstAligned, pfAligned);
  if (!dstAligned) {
    blocksWithSources<E, X, DstSrc, Mem::kUnaligned>(op, d, s, nb, a0, a1, pf);
    return;
  }
  if constexpr (X::kStreamAboveBlocks >= 0) {
    if (nb > static_cast<size_t>(X::kStreamAboveBlocks)) {
      blocksWithSources<E, X, DstSrc, Mem::kStream>(op, d, s, nb, a0, a1, pf);
      return;
    }
  }
  blocksWithSources<E, X, DstSrc, Mem::kAligned>(op, d, s, nb, a0, a1, pf);
}

// ---- The walks ---------------------------------------------------------

// The element walk of the float kernels and of the complex 32-bit kernels:
// below the short-path limit every element singly; otherwise, when the
// destination is a multiple of the element size, single elements until it
// is 16-byte aligned (no peel and unaligned stores when it is not; kinds
// without a peel store aligned exactly when the destination is aligned),
// then 32-byte blocks, then the tail singly. len 0 writes nothing.
template <class E, class X, int DstSrc, class Op>
NRX_ALWAYS_INLINE void walkElements(const Op& op, uint8_t* d, Sources<Op::kSources> s, int len) {
  if (len <= 0) return;
  size_t n = static_cast<size_t>(len);
  if (n < E::kShortLimit) {
    singles<E>(op, d, s, n);
    return;
  }
  bool dstAligned;
  if constexpr (E::kPeel) {
    dstAligned = address(d) % E::kBytes == 0;
    if (dstAligned) {
      const size_t peel = peelTo16(d, E::kBytes);
      singles<E>(op, d, s, peel);
      d += peel * E::kBytes;
      s.advance(peel * E::kBytes);
      n -= peel;
    }
  } else {
    dstAligned = misalignment(d, 16) == 0;
  }
  const size_t nb = n / E::kPerBlock;
  runBlocks<E, X, DstSrc>(op, d, s, nb, dstAligned);
  d += nb * E::kBlockBytes;
  s.advance(nb * E::kBlockBytes);
  singles<E>(op, d, s, n - nb * E::kPerBlock);
}

// The tail of the 32-bit real walk: groups of four as unaligned vectors
// while four remain, then a pair, then a single element.
template <class Op>
NRX_ALWAYS_INLINE void tail32s(const Op& op, uint8_t* d, Sources<Op::kSources> s, size_t n) {
  for (; n >= 4; n -= 4, d += 16, s.advance(16)) {
    VecI32::store(d, vecAt<E32s, false, false>(op, s, 0), MemTag<Mem::kUnaligned>{});
  }
  if (n & 2) {
    scalars<E32s, 2>(op, d, s);
    d += 8;
    s.advance(8);
  }
  if (n & 1) scalars<E32s, 1>(op, d, s);
}

// The walk of the 32-bit real kernels: below 11 elements the tail does
// everything; a destination that is a multiple of 4 bytes is peeled to 16
// bytes by a pair, then a single element; then blocks of eight and the
// tail. len 0 writes nothing.
template <class X, int DstSrc, class Op>
NRX_ALWAYS_INLINE void walk32s(const Op& op, uint8_t* d, Sources<Op::kSources> s, int len) {
  if (len <= 0) return;
  size_t n = static_cast<size_t>(len);
  if (n < E32s::kShortLimit) {
    tail32s(op, d, s, n);
    return;
  }
  const bool dstAligned = address(d) % 4 == 0;
  if (dstAligned) {
    const size_t k = peelTo16(d, 4);
    if (k & 2) {
      scalars<E32s, 2>(op, d, s);
      d += 8;
      s.advance(8);
    }
    if (k & 1) {
      scalars<E32s, 1>(op, d, s);
      d += 4;
      s.advance(4);
    }
    n -= k;
  }
  const size_t nb = n / E32s::kPerBlock;
  runBlocks<E32s, X, DstSrc>(op, d, s, nb, dstAligned);
  d += nb * 32;
  s.advance(nb * 32);
  tail32s(op, d, s, n - nb * E32s::kPerBlock);
}

// ---- Kernel entry helpers ----------------------------------------------
// Shapes of the kernels' argument lists, turned into a walk over Sources in
// formula order. DstSrc names the source that is also the destination.

template <class P>
NRX_ALWAYS_INLINE Sources<1> one(const P* a) {
  return Sources<1>{{bytes(a)}};
}
template <class P>
NRX_ALWAYS_INLINE Sources<2> two(const P* a, const P* b) {
  return Sources<2>{{bytes(a), bytes(b)}};
}

}  // namespace addsub
}  // namespace nrx

#endif
