// The two loop schemes of the multiplication kernels. A kernel supplies the
// arithmetic of one block and of one element (an "op") and, for the
// product scheme, the row of its path table (a "policy"); the loops walk
// the vector once, upward from element 0, and load every operand of a
// block or element before they store it, so a destination that is the same
// array as a source is safe. Counts and offsets are size_t.
//
// runBlocked (products, float-to-integer products):
//   len <= Policy::kSingleMax: every element alone. Otherwise a head of
//   single elements until the destination is 16-byte aligned, only when it
//   is aligned to its element size; whole blocks, loads aligned for each
//   source that is 16-byte aligned at that point, stores aligned after the
//   head and unaligned when there was none, non-temporal when the policy
//   says so (then a store fence); prefetches as the policy says; the tail
//   one element at a time.
//
//   Op:     kSrcBytes, kDstBytes (element sizes), kBlock (elements a block),
//           kTwoSources, block<L1, L2, S>(s1, s2, d), one(s1, s2, d).
//   Policy: derives from BlockedPolicy and replaces what its row names.
//
// runUnary (squares, absolute values):
//   a head of single elements while the destination address bits from the
//   element size up to 8 are not all zero; whole blocks, stores aligned when
//   the destination is then 16-byte aligned (loads aligned when the source
//   is too, else plain unaligned for an 8-byte aligned source when the op
//   asks for it, else LDDQU), unaligned loads and stores otherwise; a tail
//   in steps of half a block, a quarter, ... one element, each taken once.
//
//   Op:     kBytes (element size), kBlockVecs, kPlainLoadsWhen8,
//           kBigBlockVecs and kBigPrefetch1/2 (an optional larger block for
//           a source and destination both 16-byte aligned; 0: none),
//           block<kVecs>(__m128i* v), vec(__m128i) (one vector whose lanes
//           may repeat an element); VectorwiseBlock supplies block() for
//           ops whose vectors are independent.
#ifndef NRX_MUL_MULLOOPS_H
#define NRX_MUL_MULLOOPS_H

#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/core/Access.h"
#include "primitives/mul/MulAccess.h"

namespace nrx {
namespace mul {

// What a product kernel knows once its head is done.
struct BlockStart {
  size_t len;              // elements of the whole call
  size_t blocks;           // whole blocks left after the head
  bool dstElementAligned;  // the destination is at a multiple of its element size
  bool dstAligned;         // the destination is 16-byte aligned after the head
  bool src1Aligned;        // each source 16-byte aligned after the head
  bool src2Aligned;
  bool src1Aligned8;
};

// The row of a kernel without large-length paths; a kernel's policy derives
// from it and replaces the members its row names.
struct BlockedPolicy {
  static constexpr size_t kSingleMax = 0;
  // Non-temporal stores for this call; asked only when the destination is
  // 16-byte aligned after the head.
  static constexpr bool kMayStream = false;
  static bool stream(const BlockStart&) { return false; }
  // Bytes ahead of the current block (0: no prefetch at all), and the
  // locality of __builtin_prefetch: 3 keeps the line in every cache level,
  // 0 is the non-temporal hint.
  static constexpr size_t kPrefetchDistance = 0;
  static constexpr int kPrefetchLocality = 3;
  static constexpr bool kPrefetchSrc1 = false;
  static constexpr bool kPrefetchSrc2 = false;
  static bool prefetch(const BlockStart&) { return false; }
};

namespace detail {

template <class Policy>
inline void prefetchAhead(const uint8_t* s1, const uint8_t* s2) {
  // Through the address, since the line ahead may lie past the vector.
  if constexpr (Policy::kPrefetchSrc1) {
    __builtin_prefetch(reinterpret_cast<const void*>(address(s1) + Policy::kPrefetchDistance), 0,
                       Policy::kPrefetchLocality);
  }
  if constexpr (Policy::kPrefetchSrc2) {
    __builtin_prefetch(reinterpret_cast<const void*>(address(s2) + Policy::kPrefetchDistance), 0,
                       Policy::kPrefetchLocality);
  }
}

// The pointers are taken by value: held in registers, they cannot be
// mistaken for data the stores might change.
template <class Policy, class Op, Load L1, Load L2, Store S, bool kPrefetch>
void blockLoop(const Op& op, const uint8_t* s1, const uint8_t* s2, uint8_t* d, size_t blocks) {
  constexpr size_t kIn = Op::kBlock * Op::kSrcBytes;
  constexpr size_t kOut = Op::kBlock * Op::kDstBytes;
#pragma GCC unroll 2
  for (; blocks != 0; --blocks) {
    if constexpr (kPrefetch) prefetchAhead<Policy>(s1, s2);
    op.template block<L1, L2, S>(s1, s2, d);
    s1 += kIn;
    if constexpr (Op::kTwoSources) s2 += kIn;
    d += kOut;
  }
}

template <class Policy, class Op, Load L1, Load L2, Store S>
void withPrefetch(bool prefetch, const Op& op, const uint8_t* s1, const uint8_t* s2, uint8_t* d, size_t blocks) {
  if constexpr (Policy::kPrefetchDistance != 0) {
    if (prefetch) {
      blockLoop<Policy, Op, L1, L2, S, true>(op, s1, s2, d, blocks);
      return;
    }
  }
  blockLoop<Policy, Op, L1, L2, S, false>(op, s1, s2, d, blocks);
}

template <class Policy, class Op, Load L1, Load L2>
void withStore(Store store, bool prefetch, const Op& op, const uint8_t* s1, const uint8_t* s2, uint8_t* d,
               size_t blocks) {
  if constexpr (Policy::kMayStream) {
    if (store == Store::kStream) {
      withPrefetch<Policy, Op, L1, L2, Store::kStream>(prefetch, op, s1, s2, d, blocks);
      streamFence();
      return;
    }
  }
  if (store == Store::kAligned) {
    withPrefetch<Policy, Op, L1, L2, Store::kAligned>(prefetch, op, s1, s2, d, blocks);
  } else {
    withPrefetch<Policy, Op, L1, L2, Store::kUnaligned>(prefetch, op, s1, s2, d, blocks);
  }
}

template <class Policy, class Op, Load L1>
void withSrc2(bool src2Aligned, Store store, bool prefetch, const Op& op, const uint8_t* s1, const uint8_t* s2,
              uint8_t* d, size_t blocks) {
  if (Op::kTwoSources && src2Aligned) {
    withStore<Policy, Op, L1, Load::kAligned>(store, prefetch, op, s1, s2, d, blocks);
  } else {
    withStore<Policy, Op, L1, Load::kUnaligned>(store, prefetch, op, s1, s2, d, blocks);
  }
}

}  // namespace detail

// src2 is null for a kernel with one source.
template <class Policy, class Op>
void runBlocked(const Op& opArg, const void* src1, const void* src2, void* dst, int len) {
  const Op op = opArg;  // a local copy keeps the op's constants in registers
  const uint8_t* s1 = bytes(src1);
  const uint8_t* s2 = Op::kTwoSources ? bytes(src2) : nullptr;
  uint8_t* d = bytes(dst);
  size_t n = static_cast<size_t>(len);
  auto one = [&] {
    op.one(s1, s2, d);
    s1 += Op::kSrcBytes;
    if constexpr (Op::kTwoSources) s2 += Op::kSrcBytes;
    d += Op::kDstBytes;
  };
  if (n <= Policy::kSingleMax) {
    for (; n != 0; --n) one();
    return;
  }
  const bool dstElementAligned = address(d) % Op::kDstBytes == 0;
  if (dstElementAligned) {
    for (; !isAligned(d, 16) && n != 0; --n) one();
  }
  const BlockStart at{static_cast<size_t>(len), n / Op::kBlock, dstElementAligned, isAligned(d, 16), isAligned(s1, 16),
                      Op::kTwoSources && isAligned(s2, 16), isAligned(s1, 8)};
  Store store = Store::kUnaligned;
  if (at.dstAligned) store = Policy::stream(at) ? Store::kStream : Store::kAligned;
  const bool prefetch = Policy::prefetch(at);
  if (at.src1Aligned) {
    detail::withSrc2<Policy, Op, Load::kAligned>(at.src2Aligned, store, prefetch, op, s1, s2, d, at.blocks);
  } else {
    detail::withSrc2<Policy, Op, Load::kUnaligned>(at.src2Aligned, store, prefetch, op, s1, s2, d, at.blocks);
  }
  s1 += at.blocks * Op::kBlock * Op::kSrcBytes;
  if constexpr (Op::kTwoSources) s2 += at.blocks * Op::kBlock * Op::kSrcBytes;
  d += at.blocks * Op::kBlock * Op::kDstBytes;
  for (n %= Op::kBlock; n != 0; --n) one();
}

// ---- The unary scheme ----------------------------------------------------

namespace detail {

// N bytes (a tail step or one element) through unaligned moves of their
// width; vectors of a step are all loaded before any is stored.
template <size_t N, class Op>
inline void unaryStep(const Op& op, const uint8_t* s, uint8_t* d) {
  if constexpr (N >= 16) {
    constexpr size_t kVecs = N / 16;
    __m128i v[kVecs];
    unroll<kVecs>([&](auto i) { v[i] = load<Load::kUnaligned, __m128i>(s + 16 * i); });
    unroll<kVecs>([&](auto i) { v[i] = op.vec(v[i]); });
    unroll<kVecs>([&](auto i) { store<Store::kUnaligned>(d + 16 * i, v[i]); });
  } else {
    storeLow<N>(d, op.vec(loadRepeated<N>(s)));
  }
}

template <size_t kStep, class Op>
inline void unaryTail(const Op& op, const uint8_t*& s, uint8_t*& d, size_t& bytesLeft) {
  if constexpr (kStep >= Op::kBytes) {
    if (bytesLeft >= kStep) {
      unaryStep<kStep>(op, s, d);
      s += kStep;
      d += kStep;
      bytesLeft -= kStep;
    }
    unaryTail<kStep / 2>(op, s, d, bytesLeft);
  }
}

// Whole blocks of kVecs vectors while at least one is left; returns the
// bytes done. With kPrefetch each block first prefetches the source at the
// op's two big-block distances.
template <size_t kVecs, Load L, Store S, bool kPrefetch = false, class Op>
inline size_t unaryBlocks(const Op& op, const uint8_t* s, uint8_t* d, size_t bytes) {
  constexpr size_t kBlockBytes = kVecs * 16;
  const size_t done = bytes / kBlockBytes * kBlockBytes;
  for (const uint8_t* const end = s + done; s != end; s += kBlockBytes, d += kBlockBytes) {
    if constexpr (kPrefetch) {
      __builtin_prefetch(reinterpret_cast<const void*>(address(s) + Op::kBigPrefetch1), 0, 3);
      __builtin_prefetch(reinterpret_cast<const void*>(address(s) + Op::kBigPrefetch2), 0, 3);
    }
    __m128i v[kVecs];
    unroll<kVecs>([&](auto i) { v[i] = load<L, __m128i>(s + 16 * i); });
    op.template block<kVecs>(v);
    unroll<kVecs>([&](auto i) { store<S>(d + 16 * i, v[i]); });
  }
  return done;
}

}  // namespace detail

// The block of an op whose vectors are independent: its vec() on each.
template <class Op>
struct VectorwiseBlock {
  template <size_t kVecs>
  void block(__m128i* v) const {
    unroll<kVecs>([&](auto i) { v[i] = static_cast<const Op*>(this)->vec(v[i]); });
  }
};

template <class Op>
void runUnary(const Op& opArg, const void* src, void* dst, int len) {
  const Op op = opArg;  // a local copy keeps the op's constants in registers
  const uint8_t* s = bytes(src);
  uint8_t* d = bytes(dst);
  size_t n = static_cast<size_t>(len);
  for (; (address(d) & (16 - Op::kBytes)) != 0 && n != 0; --n, s += Op::kBytes, d += Op::kBytes) {
    detail::unaryStep<Op::kBytes>(op, s, d);
  }
  size_t left = n * Op::kBytes;
  size_t done = 0;
  constexpr size_t kV = Op::kBlockVecs;
  if (!isAligned(d, 16)) {
    done = detail::unaryBlocks<kV, Load::kUnaligned, Store::kUnaligned>(op, s, d, left);
  } else if (isAligned(s, 16)) {
    if constexpr (Op::kBigBlockVecs != 0) {
      const size_t big = detail::unaryBlocks<Op::kBigBlockVecs, Load::kAligned, Store::kAligned, true>(op, s, d, left);
      s += big;
      d += big;
      left -= big;
    }
    done = detail::unaryBlocks<kV, Load::kAligned, Store::kAligned>(op, s, d, left);
  } else if (Op::kPlainLoadsWhen8 && isAligned(s, 8)) {
    done = detail::unaryBlocks<kV, Load::kUnaligned, Store::kAligned>(op, s, d, left);
  } else {
    done = detail::unaryBlocks<kV, Load::kLddqu, Store::kAligned>(op, s, d, left);
  }
  s += done;
  d += done;
  left -= done;
  detail::unaryTail<kV * 8>(op, s, d, left);
}

}  // namespace mul
}  // namespace nrx

#endif
