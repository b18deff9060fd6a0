// The walk of the integer product kernels: a long path of whole blocks for
// long vectors, and a short path for short vectors and for what a long path
// leaves over.
//
// Long path, len >= Row::kLongFrom: runBlocked (MulLoops.h) over the head
// that aligns the destination and every whole block, with its load, store,
// streaming and prefetch variants; the rest goes through the short path.
//
// Short path, m elements:
//   1. m = 0: nothing.
//   2. A kernel with a source array apart from its destination: m <= 6, or a
//      destination whose byte range meets a source's (the same start
//      included), goes one element at a time.
//   3. Then by Row::kShort:
//      kNone      every element alone;
//      kFromFirst blocks of Op::kShortBlock from the first element, with
//                 narrow (8- or 4-byte) accesses, then the rest alone;
//      kAligned   when at least one block remains after a head of single
//                 elements that aligns the destination (which must sit at a
//                 multiple of its element size): the head, blocks with
//                 aligned stores, the rest alone; otherwise every element
//                 alone.
//   One element at a time runs upward, each element's operands read
//   before its result is written.
//
// Op, beyond runBlocked's members: kSeparateSources (source arrays that are
// not the destination: 2 for a two-source product, 1 for an in-place
// product, whose s1 is the separate one and s2 the destination, or for a
// one-source product, 0 for an in-place one-source product), kShortBlock
// and shortBlock<L1, L2, S>(s1, s2, d). In the aligned short blocks a lone
// separate source, or s2 of two, is loaded aligned when it is 16-byte
// aligned and by LDDQU otherwise; s1 of two is always loaded unaligned,
// and a source that is the destination is loaded aligned.
#ifndef NRX_MUL_INTWALK_H
#define NRX_MUL_INTWALK_H

#include <cstddef>
#include <cstdint>
#include <limits>

#include "primitives/core/Access.h"
#include "primitives/mul/MulAccess.h"
#include "primitives/mul/MulLoops.h"

namespace nrx {
namespace mul {

enum class ShortVectors { kNone, kFromFirst, kAligned };

// The row of an integer kernel's path table; a kernel's row derives from it.
struct IntPathRow : BlockedPolicy {
  static constexpr size_t kLongFrom = std::numeric_limits<size_t>::max();
  static constexpr ShortVectors kShort = ShortVectors::kNone;
  // Step 2 of the short path; the loops of a public function skip it.
  static constexpr bool kSinglesWhenShortOrOverlapping = true;
};

template <size_t kL, ShortVectors kS>
struct IntRow : IntPathRow {
  static constexpr size_t kLongFrom = kL;
  static constexpr ShortVectors kShort = kS;
};

// Byte ranges [a, a + aBytes) and [b, b + bBytes) meet; the same start
// always counts.
inline bool rangesMeet(const void* a, size_t aBytes, const void* b, size_t bBytes) {
  const uintptr_t x = address(a);
  const uintptr_t y = address(b);
  return x >= y ? x - y < bBytes : y - x < aBytes;
}

// Single elements until d is 16-byte aligned; none when d is not at a
// multiple of the element size, since it never becomes aligned then.
template <size_t kElementBytes>
inline size_t alignmentHead(const uint8_t* d) {
  const size_t a = address(d);
  if (a % kElementBytes != 0) return 0;
  return (16 - a % 16) % 16 / kElementBytes;
}

namespace detail {

// The loops take the op and the pointers by value: held in registers, they
// cannot be mistaken for data the stores might change.
template <class Op>
void singleElements(const Op op, const uint8_t* s1, const uint8_t* s2, uint8_t* d, size_t n) {
  for (; n != 0; --n) {
    op.one(s1, s2, d);
    s1 += Op::kSrcBytes;
    if constexpr (Op::kTwoSources) s2 += Op::kSrcBytes;
    d += Op::kDstBytes;
  }
}

template <class Op, Load L1, Load L2, Store S>
void shortBlockLoop(const Op op, const uint8_t* s1, const uint8_t* s2, uint8_t* d, size_t blocks) {
  for (; blocks != 0; --blocks) {
    op.template shortBlock<L1, L2, S>(s1, s2, d);
    s1 += Op::kShortBlock * Op::kSrcBytes;
    if constexpr (Op::kTwoSources) s2 += Op::kShortBlock * Op::kSrcBytes;
    d += Op::kShortBlock * Op::kDstBytes;
  }
}

// Where the walk stands.
template <class Op>
struct Cursor {
  const Op& op;
  const uint8_t* s1;
  const uint8_t* s2;
  uint8_t* d;

  void advance(size_t n) {
    s1 += n * Op::kSrcBytes;
    if constexpr (Op::kTwoSources) s2 += n * Op::kSrcBytes;
    d += n * Op::kDstBytes;
  }
  void singles(size_t n) {
    singleElements(op, s1, s2, d, n);
    advance(n);
  }
  template <Load L1, Load L2, Store S>
  void shortBlocks(size_t blocks) {
    shortBlockLoop<Op, L1, L2, S>(op, s1, s2, d, blocks);
    advance(blocks * Op::kShortBlock);
  }
  bool destinationMeetsASource(size_t m) const {
    const size_t dBytes = m * Op::kDstBytes;
    const size_t sBytes = m * Op::kSrcBytes;
    if constexpr (Op::kSeparateSources == 2) {
      return rangesMeet(d, dBytes, s1, sBytes) || rangesMeet(d, dBytes, s2, sBytes);
    } else {
      return rangesMeet(d, dBytes, s1, sBytes);
    }
  }
};

template <class Op>
void alignedShortBlocks(Cursor<Op>& c, size_t blocks) {
  constexpr Store S = Store::kAligned;
  if constexpr (Op::kSeparateSources == 2) {
    if (isAligned(c.s2, 16)) {
      c.template shortBlocks<Load::kUnaligned, Load::kAligned, S>(blocks);
    } else {
      c.template shortBlocks<Load::kUnaligned, Load::kLddqu, S>(blocks);
    }
  } else if constexpr (Op::kSeparateSources == 1) {
    if (isAligned(c.s1, 16)) {
      c.template shortBlocks<Load::kAligned, Load::kAligned, S>(blocks);
    } else {
      c.template shortBlocks<Load::kLddqu, Load::kAligned, S>(blocks);
    }
  } else {
    c.template shortBlocks<Load::kAligned, Load::kAligned, S>(blocks);
  }
}

template <class Row, class Op>
void shortPath(Cursor<Op>& c, size_t m) {
  if (m == 0) return;
  if constexpr (Row::kSinglesWhenShortOrOverlapping && Op::kSeparateSources > 0) {
    if (m <= 6 || c.destinationMeetsASource(m)) {
      c.singles(m);
      return;
    }
  }
  if constexpr (Row::kShort == ShortVectors::kFromFirst) {
    constexpr Load U = Load::kUnaligned;
    c.template shortBlocks<U, U, Store::kUnaligned>(m / Op::kShortBlock);
    c.singles(m % Op::kShortBlock);
  } else if constexpr (Row::kShort == ShortVectors::kAligned) {
    if (m >= Op::kShortBlock && address(c.d) % Op::kDstBytes == 0) {
      const size_t head = alignmentHead<Op::kDstBytes>(c.d);
      if (head + Op::kShortBlock <= m) {
        c.singles(head);
        m -= head;
        alignedShortBlocks(c, m / Op::kShortBlock);
        c.singles(m % Op::kShortBlock);
        return;
      }
    }
    c.singles(m);
  } else {
    c.singles(m);
  }
}

}  // namespace detail

// src2 is ignored by a kernel with one source.
template <class Row, class Op>
void runIntKernel(const Op& opArg, const void* src1, const void* src2, void* dst, int len) {
  const Op op = opArg;  // a local copy keeps the op's constants in registers
  detail::Cursor<Op> c{op, bytes(src1), Op::kTwoSources ? bytes(src2) : nullptr, bytes(dst)};
  size_t n = static_cast<size_t>(len);
  static_assert(Row::kLongFrom >= 16 / Op::kDstBytes - 1 + Op::kBlock, "a long path runs at least one block");
  if constexpr (Row::kLongFrom != IntPathRow::kLongFrom) {
    if (n >= Row::kLongFrom) {
      const size_t head = alignmentHead<Op::kDstBytes>(c.d);
      const size_t whole = head + (n - head) / Op::kBlock * Op::kBlock;
      runBlocked<Row>(op, c.s1, c.s2, c.d, static_cast<int>(whole));
      c.advance(whole);
      n -= whole;
    }
  }
  detail::shortPath<Row>(c, n);
}

}  // namespace mul
}  // namespace nrx

#endif
