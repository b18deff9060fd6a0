// The signed 16-bit kernels: their methods by scale variant and the walk
// they share. The parts of complex 16-bit elements use the same methods.
//
// A method computes the element rule of one variant for a formula F in
// four shapes, and says which the walk takes for which elements:
//
//   int16_t ref(int32_t a, int32_t b)  one element (peel, tail, element loop)
//   V big(V a, V b)                    eight elements of the large path
//   V lanes8(V a, V b)                 eight elements of the 8-lane small path
//   V lanes4(V a, V b)                 four elements (low 8 bytes) of the 4-lane one
//
// b is a vector of the other operand or the broadcast constant (BConst).
// Every shape gives Scaled_16s of the exact result; ref is the rule itself.
// The constants a method needs are formed when it is built, once per call.
#ifndef NRX_ADDSUB_INT16OPS_H
#define NRX_ADDSUB_INT16OPS_H

#include "primitives/addsub/NarrowOps.h"
#include "primitives/addsub/ScaledInt.h"
#include "primitives/core/Access.h"

namespace nrx {
namespace addsub {

template <Form F>
NRX_ALWAYS_INLINE V sat16(V a, V b) {
  if constexpr (F == Form::kAdd) return _mm_adds_epi16(a, b);
  if constexpr (F == Form::kSub) return _mm_subs_epi16(a, b);
  return _mm_subs_epi16(b, a);
}

// The low and the high four 16-bit lanes, sign-extended to 32 bits.
NRX_ALWAYS_INLINE V low32(V x) { return _mm_cvtepi16_epi32(x); }
NRX_ALWAYS_INLINE V high32(V x) { return _mm_cvtepi16_epi32(_mm_unpackhi_epi64(x, x)); }

// The small path a method's kernels take: every element alone, vectors of
// eight after a peel to an aligned destination, or groups of four.
enum class Small16 { kElements, kLanes8, kLanes4 };

template <Form F>
struct Rule16 {
  int32_t sf;
  NRX_ALWAYS_INLINE int16_t ref(int32_t a, int32_t b) const { return scaled<S16>(exactOf<F>(a, b), sf); }
};

// Scale factor 0: saturating 16-bit lanes.
template <Form F, bool BConst>
struct Plain16 : Rule16<F> {
  static constexpr size_t kLarge = 23;
  static constexpr size_t kStep = 16;
  static constexpr Small16 kSmall = Small16::kLanes8;
  static constexpr Small16 kSmallSingle = Small16::kLanes8;
  Plain16() : Rule16<F>{0} {}
  NRX_ALWAYS_INLINE V big(V a, V b) const { return sat16<F>(a, b); }
  NRX_ALWAYS_INLINE V lanes8(V a, V b) const { return sat16<F>(a, b); }
};

// Scale factor 1 (Half) or 2 to 16: r exact in 32-bit lanes, then
// (r + bias + bit sf of r) >> sf. Only r = 65535 at sf 1 leaves the range,
// so the Sub side clamps there.
template <Form F, bool BConst, bool Half>
struct Round16 : Rule16<F> {
  static constexpr size_t kLarge = 15;
  static constexpr size_t kStep = 8;
  static constexpr Small16 kSmall = Small16::kLanes4;
  static constexpr Small16 kSmallSingle = Small16::kLanes4;
  static constexpr bool kClamp = Half && F != Form::kAdd;
  V one = lanes32(1);
  V low = lanes32(0x0000FFFF);
  V max = lanes32(32767);
  V bias;
  V count;
  V pairs;  // the multipliers of the widening multiply-add: the formula on (a, b)

  explicit Round16(int32_t sf)
      : Rule16<F>{sf},
        bias(lanes32((1u << (sf - 1)) - 1)),
        count(_mm_cvtsi32_si128(sf)),
        pairs(lanes32(F == Form::kAdd ? 0x00010001u : (F == Form::kSub ? 0xFFFF0001u : 0x0001FFFFu))) {}

  NRX_ALWAYS_INLINE V srl(V r) const { return Half ? _mm_srli_epi32(r, 1) : _mm_srl_epi32(r, count); }
  NRX_ALWAYS_INLINE V sra(V r) const { return Half ? _mm_srai_epi32(r, 1) : _mm_sra_epi32(r, count); }
  NRX_ALWAYS_INLINE V biased(V r) const { return Half ? r : _mm_add_epi32(r, bias); }

  NRX_ALWAYS_INLINE V big(V a, V b) const {
    V r0;
    V r1;
    if constexpr (BConst) {
      // Each element paired with its sign word; the constant's widening
      // does not depend on the elements and leaves the loop.
      const V sa = _mm_srai_epi16(a, 15);
      const V sb = _mm_srai_epi16(b, 15);
      r0 = exact32<F>(_mm_unpacklo_epi16(a, sa), _mm_unpacklo_epi16(b, sb));
      r1 = exact32<F>(_mm_unpackhi_epi16(a, sa), _mm_unpackhi_epi16(b, sb));
    } else {
      r0 = _mm_madd_epi16(_mm_unpacklo_epi16(a, b), pairs);
      r1 = _mm_madd_epi16(_mm_unpackhi_epi16(a, b), pairs);
    }
    const V v0 = sra(_mm_add_epi32(biased(r0), _mm_and_si128(srl(r0), one)));
    const V v1 = sra(_mm_add_epi32(biased(r1), _mm_and_si128(srl(r1), one)));
    return _mm_packs_epi32(v0, v1);
  }

  // The results of exact r in 32-bit lanes, as 32-bit lanes.
  NRX_ALWAYS_INLINE V from32(V r) const {
    const V v = sra(_mm_add_epi32(biased(r), _mm_and_si128(sra(r), one)));
    return kClamp ? _mm_min_epi32(v, max) : v;
  }

  NRX_ALWAYS_INLINE V lanes4(V a, V b) const {
    const V v = _mm_and_si128(from32(exact32<F>(_mm_cvtepi16_epi32(a), _mm_cvtepi16_epi32(b))), low);
    return _mm_packus_epi32(v, v);
  }
};

// Scale factors -1 to -15: the left shift n of r, saturated. The large path
// shifts the saturated s instead: an r beyond the range gives a bound that
// the shift keeps.
template <Form F, bool BConst>
struct Neg16 : Rule16<F> {
  static constexpr size_t kLarge = 23;
  static constexpr size_t kStep = 16;
  static constexpr Small16 kSmall = Small16::kLanes8;
  static constexpr Small16 kSmallSingle = Small16::kLanes8;
  V count;
  explicit Neg16(int32_t n) : Rule16<F>{-n}, count(_mm_cvtsi32_si128(n)) {}
  NRX_ALWAYS_INLINE V big(V a, V b) const {
    const V s = sat16<F>(a, b);
    return _mm_packs_epi32(_mm_sll_epi32(low32(s), count), _mm_sll_epi32(high32(s), count));
  }
  NRX_ALWAYS_INLINE V lanes8(V a, V b) const {
    const V r0 = exact32<F>(low32(a), low32(b));
    const V r1 = exact32<F>(high32(a), high32(b));
    return _mm_packs_epi32(_mm_sll_epi32(r0, count), _mm_sll_epi32(r1, count));
  }
};

// Scale factors -16 and below: the sign of r. s * 65536 narrowed with
// saturation gives 32767, -32768 or 0.
template <Form F, bool BConst>
struct Bound16 : Rule16<F> {
  static constexpr size_t kLarge = 23;
  static constexpr size_t kStep = 16;
  static constexpr Small16 kSmall = Small16::kElements;
  static constexpr Small16 kSmallSingle = Small16::kLanes4;
  V max = lanes32(0x00007FFF);
  V min = lanes32(0xFFFF8000);
  V low = lanes32(0x0000FFFF);
  Bound16() : Rule16<F>{-S16::kMinBoundShift} {}
  NRX_ALWAYS_INLINE V big(V a, V b) const {
    const V s = sat16<F>(a, b);
    const V z = _mm_setzero_si128();
    return _mm_packs_epi32(_mm_unpacklo_epi16(z, s), _mm_unpackhi_epi16(z, s));
  }
  NRX_ALWAYS_INLINE V from32(V r) const {
    const V z = _mm_setzero_si128();
    return _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi32(r, z), max), _mm_and_si128(_mm_cmplt_epi32(r, z), min));
  }
  NRX_ALWAYS_INLINE V lanes4(V a, V b) const {
    const V m = _mm_and_si128(from32(exact32<F>(_mm_cvtepi16_epi32(a), _mm_cvtepi16_epi32(b))), low);
    return _mm_packus_epi32(m, m);
  }
};

// ---- The walk --------------------------------------------------------------

NRX_ALWAYS_INLINE size_t peel16(const uint8_t* d) { return peelTo16(d, 2); }

template <class Op, class B>
NRX_ALWAYS_INLINE void singles16(const Op& op, uint8_t* d, Stream a, B b, size_t n) {
  for (size_t o = 0; o < 2 * n; o += 2) {
    storeUnaligned(d + o, op.ref(a.template at<int16_t>(o), b.template at<int16_t>(o)));
  }
}

// Vectors of eight after a peel to an aligned destination; the element
// loop below eight elements, for an odd destination, when the peel leaves
// fewer than eight, and (Test) near a separate source. PickLoads reads a
// aligned when it is; otherwise the loads are unaligned.
template <class Op, bool InPlace, bool Test, bool PickLoads, class B>
NRX_ALWAYS_INLINE void lanes8Path(const Op& op, uint8_t* d, Stream a, B b, size_t n) {
  if (n <= 7 || (address(d) & 1) != 0) return singles16(op, d, a, b, n);
  if constexpr (Test) {
    if (nearSource<InPlace>(d, a, b, [n](const void* x, const void* y) { return within(x, y, 2 * n); })) {
      return singles16(op, d, a, b, n);
    }
  }
  const size_t p = peel16(d);
  if (n < p + 8) return singles16(op, d, a, b, n);
  singles16(op, d, a, b, p);
  d += 2 * p;
  a.advance(2 * p);
  b.advance(2 * p);
  n -= p;
  auto vectors = [&](auto aligned) {
    for (; n >= 8; n -= 8, d += 16, a.advance(16), b.advance(16)) {
      store16(d, op.lanes8(a.load(0, aligned), b.load(0, Unaligned{})), Aligned{});
    }
  };
  if constexpr (PickLoads) {
    if (isAligned(a.p, 16)) {
      vectors(Aligned{});
    } else {
      vectors(Unaligned{});
    }
  } else {
    vectors(Unaligned{});
  }
  singles16(op, d, a, b, n);
}

// Groups of four from the first element with 8-byte accesses; the element
// loop below four elements, or (Test) up to six and near a separate source.
template <class Op, bool InPlace, bool Test, class B>
NRX_ALWAYS_INLINE void lanes4Path(const Op& op, uint8_t* d, Stream a, B b, size_t n) {
  if constexpr (Test) {
    if (n <= 6 || nearSource<InPlace>(d, a, b, [n](const void* x, const void* y) { return within(x, y, 2 * n); })) {
      return singles16(op, d, a, b, n);
    }
  } else if (n < 4) {
    return singles16(op, d, a, b, n);
  }
  for (; n >= 4; n -= 4, d += 8, a.advance(8), b.advance(8)) {
    _mm_storel_epi64(reinterpret_cast<V*>(d), op.lanes4(a.load8(0), b.load8(0)));
  }
  singles16(op, d, a, b, n);
}

// The small path of a kernel: the method's kind, with the overlap test
// unless the kernel reads and writes one array only.
template <class Op, bool InPlace, class B>
NRX_ALWAYS_INLINE void small16(const Op& op, uint8_t* d, Stream a, B b, size_t n) {
  constexpr bool kSingle = InPlace && !B::kIsStream;
  constexpr Small16 kKind = kSingle ? Op::kSmallSingle : Op::kSmall;
  if constexpr (kKind == Small16::kLanes8) {
    lanes8Path<Op, InPlace, !kSingle, false>(op, d, a, b, n);
  } else if constexpr (kKind == Small16::kLanes4) {
    lanes4Path<Op, InPlace, !kSingle>(op, d, a, b, n);
  } else {
    singles16(op, d, a, b, n);
  }
}

// steps of kStep elements; DA, AA and BA are the alignments of the
// destination and the two operands, P the prefetch of the vectors read.
template <bool DA, bool AA, bool BA, Pf P, class Op, class B>
NRX_ALWAYS_INLINE void steps16(const Op& op, uint8_t* d, Stream a, B b, size_t steps) {
  constexpr size_t kBytes = 2 * Op::kStep;
  for (; steps > 0; --steps, d += kBytes, a.advance(kBytes), b.advance(kBytes)) {
    if constexpr (P != Pf::kNone) {
      prefetchAt(a.p, 256, P);
      if constexpr (B::kIsStream) prefetchAt(b.p, 256, P);
    }
    if constexpr (Op::kStep == 16) {
      const V a0 = a.load(0, std::bool_constant<AA>{});
      const V a1 = a.load(16, std::bool_constant<AA>{});
      const V b0 = b.load(0, std::bool_constant<BA>{});
      const V b1 = b.load(16, std::bool_constant<BA>{});
      const V r0 = op.big(a0, b0);
      const V r1 = op.big(a1, b1);
      store16(d, r0, std::bool_constant<DA>{});
      store16(d + 16, r1, std::bool_constant<DA>{});
    } else {
      store16(d, op.big(a.load(0, std::bool_constant<AA>{}), b.load(0, std::bool_constant<BA>{})),
              std::bool_constant<DA>{});
    }
  }
}

// Picks the step loop once: the prefetching one only where the destination
// and every vector read are aligned. In place, a is the destination.
template <class Op, Pf P, bool InPlace, class B>
NRX_ALWAYS_INLINE void runSteps16(const Op& op, uint8_t* d, Stream a, B b, size_t steps, bool da) {
  if (steps == 0) return;
  constexpr bool kB = B::kIsStream;
  constexpr Pf N = Pf::kNone;
  const bool aa = InPlace ? da : a.aligned();
  const bool ba = b.aligned();
  if (da && aa && ba) return steps16<true, true, true, P>(op, d, a, b, steps);
  if constexpr (InPlace && !kB) {
    steps16<false, false, true, N>(op, d, a, b, steps);
  } else if constexpr (InPlace) {
    if (da) return steps16<true, true, false, N>(op, d, a, b, steps);
    if (ba) return steps16<false, false, true, N>(op, d, a, b, steps);
    steps16<false, false, false, N>(op, d, a, b, steps);
  } else if constexpr (!kB) {
    if (da) return steps16<true, false, true, N>(op, d, a, b, steps);
    if (aa) return steps16<false, true, true, N>(op, d, a, b, steps);
    steps16<false, false, true, N>(op, d, a, b, steps);
  } else {
    if (da && aa) return steps16<true, true, false, N>(op, d, a, b, steps);
    if (da && ba) return steps16<true, false, true, N>(op, d, a, b, steps);
    if (da) return steps16<true, false, false, N>(op, d, a, b, steps);
    if (aa && ba) return steps16<false, true, true, N>(op, d, a, b, steps);
    if (aa) return steps16<false, true, false, N>(op, d, a, b, steps);
    if (ba) return steps16<false, false, true, N>(op, d, a, b, steps);
    steps16<false, false, false, N>(op, d, a, b, steps);
  }
}

// The walk of every 16-bit kernel: from kLarge elements on, a peel to a
// 16-byte aligned destination (none when it is odd, and unaligned stores),
// whole steps, then the rest through the small path. len 0 writes nothing.
template <Pf P, bool InPlace, class Op, class B>
NRX_ALWAYS_INLINE void walk16(const Op& op, void* dst, Stream a, B b, int len) {
  if (len <= 0) return;
  uint8_t* d = static_cast<uint8_t*>(dst);
  size_t n = static_cast<size_t>(len);
  if (n >= Op::kLarge) {
    const bool even = (address(d) & 1) == 0;
    if (even) {
      const size_t p = peel16(d);
      singles16(op, d, a, b, p);
      d += 2 * p;
      a.advance(2 * p);
      b.advance(2 * p);
      n -= p;
    }
    const size_t steps = n / Op::kStep;
    runSteps16<Op, P, InPlace>(op, d, a, b, steps, even);
    const size_t done = steps * Op::kStep;
    d += 2 * done;
    a.advance(2 * done);
    b.advance(2 * done);
    n -= done;
  }
  small16<Op, InPlace>(op, d, a, b, n);
}

// The kernels' argument shapes: two vectors or a vector and a constant,
// out of place or in place (a is then the destination).
template <Pf P = Pf::kNone, class Op, class B>
NRX_ALWAYS_INLINE void outOfPlace16(const Op& op, int16_t* pDst, const int16_t* pA, B b, int len) {
  walk16<P, false>(op, pDst, stream(pA), b, len);
}

template <Pf P = Pf::kNone, class Op, class B>
NRX_ALWAYS_INLINE void inPlace16(const Op& op, int16_t* pSrcDst, B b, int len) {
  walk16<P, true>(op, pSrcDst, stream(pSrcDst), b, len);
}

}  // namespace addsub
}  // namespace nrx

#endif
