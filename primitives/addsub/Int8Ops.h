// The unsigned 8-bit kernels: their methods by scale variant and the walk
// they share.
//
// A method computes the element rule of one variant for a formula F in
// the shapes the walk needs:
//
//   uint8_t ref(uint32_t a, uint32_t b)  one element (peel, tail, pairs)
//   V big(V a, V b)                      16 elements of a large-path block
//   V blk16(V a, V b)                    16 elements of the small 16-byte blocks
//   V grp4(V a, V b)                     4 elements (low 4 bytes) of a small group
//
// Each kernel names its frame (Frame8): the large-path limit L, the block
// size B and the small path, with or without the close test. Every shape
// gives Scaled_8u of the exact result; ref is the rule itself.
#ifndef NRX_ADDSUB_INT8OPS_H
#define NRX_ADDSUB_INT8OPS_H

#include <utility>

#include "primitives/addsub/NarrowOps.h"
#include "primitives/addsub/ScaledInt.h"

namespace nrx {
namespace addsub {

template <Form F>
NRX_ALWAYS_INLINE V satU8(V a, V b) {
  if constexpr (F == Form::kAdd) return _mm_adds_epu8(a, b);
  if constexpr (F == Form::kSub) return _mm_subs_epu8(a, b);
  return _mm_subs_epu8(b, a);
}

// The minuend and the subtrahend of a Sub-side formula.
template <Form F>
NRX_ALWAYS_INLINE V minuend(V a, V b) {
  return F == Form::kSub ? a : b;
}
template <Form F>
NRX_ALWAYS_INLINE V subtrahend(V a, V b) {
  return F == Form::kSub ? b : a;
}

template <Form F>
using Kind8 = std::conditional_t<F == Form::kAdd, U8Add, U8Sub>;

template <Form F>
struct Rule8 {
  int32_t sf;
  NRX_ALWAYS_INLINE uint8_t ref(uint32_t a, uint32_t b) const { return scaled<Kind8<F>>(exactOf<F>(a, b), sf); }
};

// The low byte of each 32-bit lane into bytes 4i to 4i + 3, zeros elsewhere.
template <int I>
NRX_ALWAYS_INLINE V placeLowBytes() {
  constexpr char z = static_cast<char>(0x80);
  constexpr char c[16] = {I == 0 ? 0 : z, I == 0 ? 4 : z, I == 0 ? 8 : z, I == 0 ? 12 : z,
                          I == 1 ? 0 : z, I == 1 ? 4 : z, I == 1 ? 8 : z, I == 1 ? 12 : z,
                          I == 2 ? 0 : z, I == 2 ? 4 : z, I == 2 ? 8 : z, I == 2 ? 12 : z,
                          I == 3 ? 0 : z, I == 3 ? 4 : z, I == 3 ? 8 : z, I == 3 ? 12 : z};
  return _mm_setr_epi8(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13], c[14],
                       c[15]);
}

// Bytes 4i to 4i + 3 of x, zero-extended to 32-bit lanes.
template <int I>
NRX_ALWAYS_INLINE V group32(V x) {
  return _mm_cvtepu8_epi32(_mm_srli_si128(x, 4 * I));
}

// Scale factor 0: saturating byte lanes.
template <Form F>
struct Plain8 : Rule8<F> {
  Plain8() : Rule8<F>{0} {}
  NRX_ALWAYS_INLINE V big(V a, V b) const { return satU8<F>(a, b); }
  NRX_ALWAYS_INLINE V blk16(V a, V b) const { return satU8<F>(a, b); }
};

// Scale factor 1 (Half) or 2 up to the zero-fill limit: the sum, or the
// difference clamped to 0, widened without loss and rounded with logical
// shifts; the result is at most 255, so no narrowing saturates.
template <Form F, bool Half>
struct Round8 : Rule8<F> {
  V one16 = _mm_set1_epi16(1);
  V one32 = lanes32(1);
  V gather = placeLowBytes<0>();
  V bias16;
  V bias32;
  V count;
  explicit Round8(int32_t sf)
      : Rule8<F>{sf},
        bias16(_mm_set1_epi16(static_cast<int16_t>((1 << (sf - 1)) - 1))),
        bias32(lanes32((1u << (sf - 1)) - 1)),
        count(_mm_cvtsi32_si128(sf)) {}

  NRX_ALWAYS_INLINE V round16(V s) const {
    if constexpr (Half) return _mm_srli_epi16(_mm_add_epi16(s, _mm_and_si128(_mm_srli_epi16(s, 1), one16)), 1);
    const V p = _mm_and_si128(_mm_srl_epi16(s, count), one16);
    return _mm_srl_epi16(_mm_add_epi16(_mm_add_epi16(s, bias16), p), count);
  }
  NRX_ALWAYS_INLINE V round32(V s) const {
    if constexpr (Half) return _mm_srli_epi32(_mm_add_epi32(s, _mm_and_si128(_mm_srli_epi32(s, 1), one32)), 1);
    const V p = _mm_and_si128(_mm_srl_epi32(s, count), one32);
    return _mm_srl_epi32(_mm_add_epi32(_mm_add_epi32(s, bias32), p), count);
  }

  NRX_ALWAYS_INLINE V big(V a, V b) const {
    const V z = _mm_setzero_si128();
    V s0;
    V s1;
    if constexpr (F == Form::kAdd) {
      s0 = _mm_add_epi16(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z));
      s1 = _mm_add_epi16(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z));
    } else {
      const V m = minuend<F>(a, b);
      const V t = subtrahend<F>(a, b);
      s0 = _mm_subs_epu16(_mm_unpacklo_epi8(m, z), _mm_unpacklo_epi8(t, z));
      s1 = _mm_subs_epu16(_mm_unpackhi_epi8(m, z), _mm_unpackhi_epi8(t, z));
    }
    return _mm_packus_epi16(round16(s0), round16(s1));
  }

  NRX_ALWAYS_INLINE V grp4(V a, V b) const {
    V s;
    if constexpr (F == Form::kAdd) {
      s = _mm_add_epi32(_mm_cvtepu8_epi32(a), _mm_cvtepu8_epi32(b));
    } else {
      s = _mm_cvtepu8_epi32(satU8<F>(a, b));
    }
    return _mm_shuffle_epi8(round32(s), gather);
  }
};

// Scale factors -1 to -7: min(r * 2^n, 255), the Sub side from the
// difference clamped to 0. The large path shifts the saturated byte: a
// sum that saturated at 255 stays 255 after a shift by at least 1.
template <Form F>
struct Neg8 : Rule8<F> {
  V count;
  V c255 = lanes32(255);
  V place0 = placeLowBytes<0>();
  V place1 = placeLowBytes<1>();
  V place2 = placeLowBytes<2>();
  V place3 = placeLowBytes<3>();
  explicit Neg8(int32_t n) : Rule8<F>{-n}, count(_mm_cvtsi32_si128(n)) {}

  NRX_ALWAYS_INLINE V big(V a, V b) const {
    const V s = satU8<F>(a, b);
    const V z = _mm_setzero_si128();
    return _mm_packus_epi16(_mm_sll_epi16(_mm_unpacklo_epi8(s, z), count),
                            _mm_sll_epi16(_mm_unpackhi_epi8(s, z), count));
  }

  template <int I>
  NRX_ALWAYS_INLINE V part(V a, V b, V place) const {
    V v;
    if constexpr (F == Form::kAdd) {
      v = _mm_min_epu32(_mm_sll_epi32(_mm_add_epi32(group32<I>(a), group32<I>(b)), count), c255);
    } else {
      v = _mm_min_epi32(_mm_sll_epi32(group32<I>(satU8<F>(a, b)), count), c255);
    }
    return _mm_shuffle_epi8(v, place);
  }

  NRX_ALWAYS_INLINE V blk16(V a, V b) const {
    return _mm_or_si128(_mm_or_si128(part<0>(a, b, place0), part<1>(a, b, place1)),
                        _mm_or_si128(part<2>(a, b, place2), part<3>(a, b, place3)));
  }
};

// Scale factors -8 and below: 255 where r > 0, else 0. On the Add side r
// is 0 only when both operands are; on the Sub side r > 0 exactly where
// the minuend is the larger.
template <Form F>
struct Bound8 : Rule8<F> {
  V c255 = lanes32(255);
  V flip = _mm_set1_epi8(static_cast<char>(0x80));
  V gather = placeLowBytes<0>();
  Bound8() : Rule8<F>{-Kind8<F>::kMinBoundShift} {}

  NRX_ALWAYS_INLINE V nonzero(V x) const {
    const V z = _mm_setzero_si128();
    return _mm_xor_si128(_mm_cmpeq_epi8(x, z), _mm_cmpeq_epi8(z, z));
  }
  NRX_ALWAYS_INLINE V big(V a, V b) const { return nonzero(F == Form::kAdd ? _mm_or_si128(a, b) : satU8<F>(a, b)); }
  NRX_ALWAYS_INLINE V blk16(V a, V b) const { return big(a, b); }

  NRX_ALWAYS_INLINE V grp4(V a, V b) const {
    if constexpr (F == Form::kAdd) {
      // 255 blended into the zero-extended lanes that are not 0.
      const V x = _mm_or_si128(a, b);
      const V v = _mm_blendv_epi8(_mm_cvtepu8_epi32(x), c255, _mm_cvtepi8_epi32(nonzero(x)));
      return _mm_shuffle_epi8(v, gather);
    } else {
      // Flipping the top bits orders unsigned bytes as signed ones.
      const V gt = _mm_cmpgt_epi8(_mm_xor_si128(minuend<F>(a, b), flip), _mm_xor_si128(subtrahend<F>(a, b), flip));
      return _mm_shuffle_epi8(_mm_and_si128(_mm_cvtepi8_epi32(gt), c255), gather);
    }
  }
};

// ---- The walk --------------------------------------------------------------

enum class Small8 { kBlocks16, kGroups4, kPairs };

// L = B + 15: after the longest peel one whole block remains.
template <size_t B, Small8 S, bool Close>
struct Frame8 {
  static constexpr size_t kBlock = B;
  static constexpr size_t kLarge = B + 15;
  static constexpr Small8 kSmall = S;
  static constexpr bool kClose = Close;
};

NRX_ALWAYS_INLINE size_t peel8(const uint8_t* d) { return peelTo16(d, 1); }

template <class Op, class B>
NRX_ALWAYS_INLINE void singles8(const Op& op, uint8_t* d, Stream a, B b, size_t n) {
  for (size_t i = 0; i < n; ++i) d[i] = op.ref(a.template at<uint8_t>(i), b.template at<uint8_t>(i));
}

// Two elements a step, each pair read before it is stored, then an odd
// last one.
template <class Op, class B>
NRX_ALWAYS_INLINE void pairs8(const Op& op, uint8_t* d, Stream a, B b, size_t n) {
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const uint8_t r0 = op.ref(a.template at<uint8_t>(i), b.template at<uint8_t>(i));
    const uint8_t r1 = op.ref(a.template at<uint8_t>(i + 1), b.template at<uint8_t>(i + 1));
    d[i] = r0;
    d[i + 1] = r1;
  }
  if (i < n) d[i] = op.ref(a.template at<uint8_t>(i), b.template at<uint8_t>(i));
}

// A peel to an aligned destination, then 16-byte blocks with aligned
// stores; a is read aligned when it is at the first block, a second vector
// operand unaligned. Below 16 elements, or when the peel leaves fewer than
// 16, one by one.
template <class Op, bool InPlace, class B>
NRX_ALWAYS_INLINE void blocks16Path(const Op& op, uint8_t* d, Stream a, B b, size_t n) {
  const size_t p = peel8(d);
  if (n < 16 || n < p + 16) return singles8(op, d, a, b, n);
  singles8(op, d, a, b, p);
  d += p;
  a.advance(p);
  b.advance(p);
  n -= p;
  auto vectors = [&](auto aligned) {
    for (; n >= 16; n -= 16, d += 16, a.advance(16), b.advance(16)) {
      _mm_store_si128(reinterpret_cast<V*>(d), op.blk16(a.load(0, aligned), b.load(0, Unaligned{})));
    }
  };
  if (InPlace || a.aligned()) {
    vectors(Aligned{});
  } else {
    vectors(Unaligned{});
  }
  singles8(op, d, a, b, n);
}

// Groups of four with 4-byte accesses at any alignment, then one by one.
template <class Op, class B>
NRX_ALWAYS_INLINE void groups4Path(const Op& op, uint8_t* d, Stream a, B b, size_t n) {
  for (; n >= 4; n -= 4, d += 4, a.advance(4), b.advance(4)) {
    storeUnaligned(d, static_cast<int32_t>(_mm_cvtsi128_si32(op.grp4(a.load4(0), b.load4(0)))));
  }
  singles8(op, d, a, b, n);
}

template <class Fr, bool InPlace, class Op, class B>
NRX_ALWAYS_INLINE void small8(const Op& op, uint8_t* d, Stream a, B b, size_t n) {
  if (n == 0) return;
  if constexpr (Fr::kClose) {
    if (n <= 6 || nearSource<InPlace>(d, a, b, [n](const void* x, const void* y) { return meets(x, y, n); })) {
      return pairs8(op, d, a, b, n);
    }
  }
  if constexpr (Fr::kSmall == Small8::kBlocks16) {
    blocks16Path<Op, InPlace>(op, d, a, b, n);
  } else if constexpr (Fr::kSmall == Small8::kGroups4) {
    groups4Path(op, d, a, b, n);
  } else {
    pairs8(op, d, a, b, n);
  }
}

// One block of B bytes: every vector of it computed before any is stored.
template <bool AA, bool BA, class Op, class Bo, size_t... J>
NRX_ALWAYS_INLINE void block8(const Op& op, uint8_t* d, const Stream& a, const Bo& b, std::index_sequence<J...>) {
  const V r[] = {op.big(a.load(16 * J, std::bool_constant<AA>{}), b.load(16 * J, std::bool_constant<BA>{}))...};
  (_mm_store_si128(reinterpret_cast<V*>(d + 16 * J), r[J]), ...);
}

// nb blocks of B bytes into an aligned destination; AA and BA are the
// operands' alignments.
template <size_t B, bool AA, bool BA, class Op, class Bo>
NRX_ALWAYS_INLINE void blocks8(const Op& op, uint8_t* d, Stream a, Bo b, size_t nb) {
  for (; nb > 0; --nb, d += B, a.advance(B), b.advance(B)) {
    block8<AA, BA>(op, d, a, b, std::make_index_sequence<B / 16>{});
  }
}

template <class Fr, bool InPlace, class Op, class B>
NRX_ALWAYS_INLINE void runBlocks8(const Op& op, uint8_t* d, Stream a, B b, size_t nb) {
  if (nb == 0) return;
  constexpr size_t kB = Fr::kBlock;
  [[maybe_unused]] const bool aa = InPlace || a.aligned();
  [[maybe_unused]] const bool ba = b.aligned();
  if constexpr (InPlace && B::kIsStream) {
    // a is the destination, aligned by the peel.
    if (ba) return blocks8<kB, true, true>(op, d, a, b, nb);
    blocks8<kB, true, false>(op, d, a, b, nb);
  } else if constexpr (InPlace) {
    blocks8<kB, true, true>(op, d, a, b, nb);
  } else if constexpr (!B::kIsStream) {
    if (aa) return blocks8<kB, true, true>(op, d, a, b, nb);
    blocks8<kB, false, true>(op, d, a, b, nb);
  } else {
    if (aa && ba) return blocks8<kB, true, true>(op, d, a, b, nb);
    if (aa) return blocks8<kB, true, false>(op, d, a, b, nb);
    if (ba) return blocks8<kB, false, true>(op, d, a, b, nb);
    blocks8<kB, false, false>(op, d, a, b, nb);
  }
}

// The walk of every 8-bit kernel: from L elements on, a peel to a 16-byte
// aligned destination, whole blocks with aligned stores, then the rest
// through the frame's small path. len 0 writes nothing.
template <class Fr, bool InPlace, class Op, class B>
NRX_ALWAYS_INLINE void walk8(const Op& op, uint8_t* d, Stream a, B b, int len) {
  if (len <= 0) return;
  size_t n = static_cast<size_t>(len);
  if (n >= Fr::kLarge) {
    const size_t p = peel8(d);
    singles8(op, d, a, b, p);
    d += p;
    a.advance(p);
    b.advance(p);
    n -= p;
    const size_t nb = n / Fr::kBlock;
    runBlocks8<Fr, InPlace>(op, d, a, b, nb);
    d += nb * Fr::kBlock;
    a.advance(nb * Fr::kBlock);
    b.advance(nb * Fr::kBlock);
    n -= nb * Fr::kBlock;
  }
  small8<Fr, InPlace>(op, d, a, b, n);
}

template <class Fr, class Op, class B>
NRX_ALWAYS_INLINE void outOfPlace8(const Op& op, uint8_t* pDst, const uint8_t* pA, B b, int len) {
  walk8<Fr, false>(op, pDst, stream(pA), b, len);
}

template <class Fr, class Op, class B>
NRX_ALWAYS_INLINE void inPlace8(const Op& op, uint8_t* pSrcDst, B b, int len) {
  walk8<Fr, true>(op, pSrcDst, stream(pSrcDst), b, len);
}

}  // namespace addsub
}  // namespace nrx

#endif
