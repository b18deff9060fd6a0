// Additions whose destination type differs from the sources' or that are
// unsigned: 8u into exact 16u sums, saturating 16u and 32u sums, 16s into
// saturating 32s accumulators, and 16s sums and differences as exact
// floats.
#include <nrx.h>

#include "primitives/addsub/AddSubKernels.h"
#include "primitives/addsub/Int32Ops.h"
#include "primitives/addsub/NarrowOps.h"
#include "primitives/addsub/PublicFrame.h"
#include "primitives/addsub/ScaledInt.h"
#include "primitives/core/Access.h"
#include "primitives/core/ArgChecks.h"

using namespace nrx::addsub;
using nrx::address;
using nrx::isAligned;
using nrx::misalignment;

namespace {

// ---- 8u16u and 16u -------------------------------------------------------
// Both write 16-bit elements: a large path of whole steps after a peel to an
// aligned destination (none when it is odd), and a small path of vectors of
// eight that only runs when the destination lies clear of both sources.

// The 32 bytes at each source of a large step.
struct Both32 {
  V a0, a1, b0, b1;
  // AA and BA state at compile time whether a and b are 16-byte aligned. A caller may pass Aligned
  // only after testing the address, since an aligned SSE load faults on any other.
  template <class AA, class BA>
  NRX_ALWAYS_INLINE static Both32 load(const uint8_t* a, const uint8_t* b) {
    return Both32{load16(a, AA{}), load16(a + 16, AA{}), load16(b, BA{}), load16(b + 16, BA{})};
  }
};

// Bytes summed into 16 bits: at most 510, never saturated.
struct WideSum {
  // The threshold is one step plus the longest peel: up to 7 two-byte elements may go before the
  // destination is aligned, and 39 - 7 still leaves a full step of 32. SaturatingSum16u follows
  // the same rule with 23 - 7 = 16.
  static constexpr size_t kLarge = 39;
  static constexpr size_t kStep = 32;
  static constexpr size_t kSrcBytes = 1;
  NRX_ALWAYS_INLINE static uint16_t ref(const uint8_t* a, const uint8_t* b, size_t i) {
    return static_cast<uint16_t>(a[i] + b[i]);
  }
  template <class AA, class BA, class DA>
  NRX_ALWAYS_INLINE static void step(uint8_t* d, const uint8_t* a, const uint8_t* b) {
    // The 32 bytes of both sources are in registers before the first store, so the stores of a
    // step cannot change that step's own input.
    const Both32 x = Both32::load<AA, BA>(a, b);
    const V z = _mm_setzero_si128();
    // Interleaving with zero widens bytes to 16-bit lanes without sign extension. The low and high
    // halves of a0 and a1 are stored in that order, so the 32 sums keep their index order across
    // 64 bytes.
    store16(d, _mm_add_epi16(_mm_unpacklo_epi8(x.a0, z), _mm_unpacklo_epi8(x.b0, z)), DA{});
    store16(d + 16, _mm_add_epi16(_mm_unpackhi_epi8(x.a0, z), _mm_unpackhi_epi8(x.b0, z)), DA{});
    store16(d + 32, _mm_add_epi16(_mm_unpacklo_epi8(x.a1, z), _mm_unpacklo_epi8(x.b1, z)), DA{});
    store16(d + 48, _mm_add_epi16(_mm_unpackhi_epi8(x.a1, z), _mm_unpackhi_epi8(x.b1, z)), DA{});
  }
  template <class BA>
  NRX_ALWAYS_INLINE static V eight(const uint8_t* a, const uint8_t* b, BA) {
    // Only 8 bytes are read from each source, so nothing past the eight elements is touched. These
    // loads need no alignment, which is why the tag parameter is unnamed and unused.
    const V x = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const V*>(a)));
    const V y = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const V*>(b)));
    return _mm_add_epi16(x, y);
  }
};

// Unsigned 16-bit sums saturated at 65535.
struct SaturatingSum16u {
  static constexpr size_t kLarge = 23;
  static constexpr size_t kStep = 16;
  static constexpr size_t kSrcBytes = 2;
  NRX_ALWAYS_INLINE static uint16_t ref(const uint8_t* a, const uint8_t* b, size_t i) {
    // The sum is formed in 32 bits, where 40000 + 30000 stays 70000 and can be compared with the
    // limit; in 16 bits it would already have wrapped to 4464.
    const uint32_t s = uint32_t{loadUnaligned<uint16_t>(a + 2 * i)} + loadUnaligned<uint16_t>(b + 2 * i);
    return static_cast<uint16_t>(s >= 65535 ? 65535 : s);
  }
  template <class AA, class BA, class DA>
  NRX_ALWAYS_INLINE static void step(uint8_t* d, const uint8_t* a, const uint8_t* b) {
    const Both32 x = Both32::load<AA, BA>(a, b);
    store16(d, _mm_adds_epu16(x.a0, x.b0), DA{});
    store16(d + 16, _mm_adds_epu16(x.a1, x.b1), DA{});
  }
  template <class BA>
  NRX_ALWAYS_INLINE static V eight(const uint8_t* a, const uint8_t* b, BA) {
    // Only b may use aligned loads here; a is loaded unaligned in either case, so small16u has
    // just one source alignment to test.
    return _mm_adds_epu16(load16(a, Unaligned{}), load16(b, BA{}));
  }
};

template <class M>
NRX_ALWAYS_INLINE void singles16u(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i) storeUnaligned(d + 2 * i, M::ref(a, b, i));
}

template <class M, class AA, class BA, class DA>
void steps16u(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t steps) {
  // Both element kinds consume 32 source bytes a step, 32 * 1 or 16 * 2, and write 64 or 32 bytes.
  // As these are multiples of 16, alignment found before the loop holds in every step.
  constexpr size_t kIn = M::kStep * M::kSrcBytes;
  for (; steps > 0; --steps, d += 2 * M::kStep, a += kIn, b += kIn) M::template step<AA, BA, DA>(d, a, b);
}

template <class M>
void runSteps16u(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t steps, bool da) {
  const bool aa = isAligned(a, 16);
  const bool ba = isAligned(b, 16);
  // Turns the run-time alignment flags into template arguments once, so the loop itself has no
  // alignment branches. The lambda covers the four source cases, and the call below it picks the
  // destination's.
  auto run = [&](auto dstAligned) {
    using DA = decltype(dstAligned);
    if (aa && ba) return steps16u<M, Aligned, Aligned, DA>(d, a, b, steps);
    if (aa) return steps16u<M, Aligned, Unaligned, DA>(d, a, b, steps);
    if (ba) return steps16u<M, Unaligned, Aligned, DA>(d, a, b, steps);
    steps16u<M, Unaligned, Unaligned, DA>(d, a, b, steps);
  };
  if (da) {
    run(Aligned{});
  } else {
    run(Unaligned{});
  }
}

// The destination's 2n bytes lie wholly before or after the source's bytes.
NRX_ALWAYS_INLINE bool clear(const uint8_t* d, const uint8_t* s, size_t dstBytes, size_t srcBytes) {
  // Ranges that merely touch count as clear: a source of 16 bytes at address 100 ends at 116, and
  // a destination starting at 116 passes.
  return address(d) >= address(s) + srcBytes || address(s) >= address(d) + dstBytes;
}

template <class M>
void small16u(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t n) {
  // With overlap, one element at a time can differ from eight at a time, because a stored sum may
  // be read again as a later source element. Such calls, among them a destination equal to a
  // source, stay with the single-element loop.
  if (n <= 6 || !clear(d, a, 2 * n, M::kSrcBytes * n) || !clear(d, b, 2 * n, M::kSrcBytes * n)) {
    return singles16u<M>(d, a, b, n);
  }
  const size_t p = peelTo16(d, 2);
  // Vectors are worth starting only if eight elements remain after the peel; with p = 3 that takes
  // n of at least 11. An odd destination never reaches 16-byte alignment in 2-byte steps.
  if (n < 8 || (address(d) & 1) != 0 || n < p + 8) return singles16u<M>(d, a, b, n);
  singles16u<M>(d, a, b, p);
  d += 2 * p;
  a += M::kSrcBytes * p;
  b += M::kSrcBytes * p;
  n -= p;
  auto vectors = [&](auto bAligned) {
    for (; n >= 8; n -= 8, d += 16, a += 8 * M::kSrcBytes, b += 8 * M::kSrcBytes) {
      // The aligned store relies on the peel above and stays valid because d advances by 16 bytes
      // a round.
      _mm_store_si128(reinterpret_cast<V*>(d), M::eight(a, b, bAligned));
    }
  };
  if (M::kSrcBytes == 2 && isAligned(b, 16)) {
    vectors(Aligned{});
  } else {
    vectors(Unaligned{});
  }
  singles16u<M>(d, a, b, n);
}

template <class M>
void walk16u(uint16_t* pDst, const void* pSrc1, const void* pSrc2, int len) {
  // This test must come before the conversion to size_t, which would turn a negative len into a
  // huge count.
  if (len <= 0) return;
  uint8_t* d = bytes(pDst);
  const uint8_t* a = static_cast<const uint8_t*>(pSrc1);
  const uint8_t* b = static_cast<const uint8_t*>(pSrc2);
  size_t n = static_cast<size_t>(len);
  if (n >= M::kLarge) {
    const bool even = (address(d) & 1) == 0;
    if (even) {
      const size_t p = peelTo16(d, 2);
      singles16u<M>(d, a, b, p);
      d += 2 * p;
      a += M::kSrcBytes * p;
      b += M::kSrcBytes * p;
      n -= p;
    }
    // For example, 100 byte pairs with a peel of 3 leave 97, which make three steps of 32 and one
    // element for small16u. After an even destination's steps d is still aligned, so small16u
    // peels nothing more.
    const size_t steps = n / M::kStep;
    if (steps > 0) runSteps16u<M>(d, a, b, steps, even);
    d += 2 * M::kStep * steps;
    a += M::kSrcBytes * M::kStep * steps;
    b += M::kSrcBytes * M::kStep * steps;
    n -= M::kStep * steps;
  }
  small16u<M>(d, a, b, n);
}

// ---- 16s into 32s accumulators -------------------------------------------

NRX_ALWAYS_INLINE int32_t accumulate(const uint8_t* s, const uint8_t* d, size_t i) {
  // The 64-bit sum cannot overflow, so clamping sees the true value: 2147483600 + 100 becomes
  // 2147483647.
  return sat<S32>(int64_t{loadUnaligned<int32_t>(d + 4 * i)} + loadUnaligned<int16_t>(s + 2 * i));
}

// i and i + 1, both read before either is stored.
NRX_ALWAYS_INLINE void accumulatePair(const uint8_t* s, uint8_t* d, size_t i) {
  const int32_t r0 = accumulate(s, d, i);
  const int32_t r1 = accumulate(s, d, i + 1);
  storeUnaligned(d + 4 * i, r0);
  storeUnaligned(d + 4 * i + 4, r1);
}

// Groups of four, then a pair, then a single element.
NRX_ALWAYS_INLINE void accumulateTail(const uint8_t* s, uint8_t* d, size_t n, V sign) {
  for (; n >= 4; n -= 4, s += 8, d += 16) {
    const V x = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const V*>(s)));
    store16(d, saturatingSum32(x, load16(d, Unaligned{}), sign), Unaligned{});
  }
  // Fewer than four elements are left here, so the two low bits of n describe the rest completely:
  // 7 elements make one group of four, one pair and one single.
  if (n & 2) {
    accumulatePair(s, d, 0);
    s += 4;
    d += 8;
  }
  if (n & 1) storeUnaligned(d, accumulate(s, d, 0));
}

template <class SA, class DA>
void accumulateBlocks(const uint8_t* s, uint8_t* d, size_t nb, V sign) {
  for (; nb > 0; --nb, s += 16, d += 32) {
    const V x = load16(s, SA{});
    const V y0 = load16(d, DA{});
    const V y1 = load16(d + 16, DA{});
    store16(d, saturatingSum32(_mm_cvtepi16_epi32(x), y0, sign), DA{});
    // The widening instruction reads only the low four 16-bit lanes, so the upper half of x is
    // moved down first. y1 was loaded before the first store of the block.
    store16(d + 16, saturatingSum32(_mm_cvtepi16_epi32(_mm_unpackhi_epi64(x, x)), y1, sign), DA{});
  }
}

// ---- 16s into floats -----------------------------------------------------

template <bool Sum>
NRX_ALWAYS_INLINE float exactFloat(const uint8_t* a, const uint8_t* b, size_t i) {
  const int32_t x = loadUnaligned<int16_t>(a + 2 * i);
  const int32_t y = loadUnaligned<int16_t>(b + 2 * i);
  // |r| <= 65536 < 2^24: the conversion is exact in every rounding mode.
  return static_cast<float>(Sum ? x + y : y - x);
}

template <bool Sum>
NRX_ALWAYS_INLINE void singlesFloat(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i) storeUnaligned(d + 4 * i, exactFloat<Sum>(a, b, i));
}

// A streaming store needs 16-byte alignment whatever DA says, so SM may be kStream only where the
// destination is known to be aligned.
template <class DA, Mem SM>
NRX_ALWAYS_INLINE void storeFloats(uint8_t* d, __m128 v) {
  if constexpr (SM == Mem::kStream) {
    _mm_stream_ps(reinterpret_cast<float*>(d), v);
  } else if constexpr (DA::value) {
    _mm_store_ps(reinterpret_cast<float*>(d), v);
  } else {
    _mm_storeu_ps(reinterpret_cast<float*>(d), v);
  }
}

// Blocks of eight: the pairs (a, b) of the same index times the multiplier
// pair, summed into 32-bit lanes, converted to floats.
template <class AA, class BA, class DA, Mem SM, bool Prefetch>
void floatBlocks(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t nb, V pairs) {
  for (; nb > 0; --nb, d += 32, a += 16, b += 16) {
    if constexpr (Prefetch) {
      prefetchAt(a, 32, Pf::kAllLevels);
      prefetchAt(b, 32, Pf::kAllLevels);
    }
    const V x = load16(a, AA{});
    const V y = load16(b, BA{});
    // The interleaved pairs (a, b) are multiplied by (1, 1) for a sum or (-1, 1) for b - a, and
    // each pair's products are added in 32 bits. Nothing saturates, since the magnitude stays
    // within 65536.
    const __m128 lo = _mm_cvtepi32_ps(_mm_madd_epi16(_mm_unpacklo_epi16(x, y), pairs));
    const __m128 hi = _mm_cvtepi32_ps(_mm_madd_epi16(_mm_unpackhi_epi16(x, y), pairs));
    storeFloats<DA, SM>(d, lo);
    storeFloats<DA, SM>(d + 16, hi);
  }
  // Streaming stores are weakly ordered: fence them before the caller
  // publishes the result.
  if constexpr (SM == Mem::kStream) _mm_sfence();
}

// Above this many blocks, with the destination peeled and both sources
// aligned, the blocks prefetch; the sum also streams its stores.
constexpr size_t kFloatStreamBlocks = 32768;

template <bool Sum>
void walkFloats(const int16_t* pSrc1, const int16_t* pSrc2, float* pDst, int len) {
  if (len <= 0) return;
  const uint8_t* a = bytes(pSrc1);
  const uint8_t* b = bytes(pSrc2);
  uint8_t* d = bytes(pDst);
  size_t n = static_cast<size_t>(len);
  // Up to three floats may be peeled, so 11 is the smallest count that is sure to leave one block
  // of eight.
  if (n < 11) return singlesFloat<Sum>(d, a, b, n);
  const bool da = address(d) % 4 == 0;
  if (da) {
    const size_t p = peelTo16(d, 4);
    singlesFloat<Sum>(d, a, b, p);
    d += 4 * p;
    a += 2 * p;
    b += 2 * p;
    n -= p;
  }
  const size_t nb = n / 8;
  // The low half of each 32-bit lane, 0xFFFF, is -1 and meets the element of a; the high half, 1,
  // meets that of b.
  const V pairs = Sum ? _mm_set1_epi16(1) : lanes32(0x0001FFFF);
  // Tested only after the peel, which has moved both sources along with the destination.
  const bool aa = isAligned(a, 16);
  const bool ba = isAligned(b, 16);
  if (nb > 0) {
    auto run = [&](auto dstAligned) {
      using DA = decltype(dstAligned);
      if (aa && ba) return floatBlocks<Aligned, Aligned, DA, Mem::kAligned, false>(d, a, b, nb, pairs);
      if (aa) return floatBlocks<Aligned, Unaligned, DA, Mem::kAligned, false>(d, a, b, nb, pairs);
      if (ba) return floatBlocks<Unaligned, Aligned, DA, Mem::kAligned, false>(d, a, b, nb, pairs);
      floatBlocks<Unaligned, Unaligned, DA, Mem::kAligned, false>(d, a, b, nb, pairs);
    };
    // Exactly 32768 blocks, or 262144 elements, still take the ordinary path. Requiring da here is
    // what gives the streaming stores their aligned destination.
    if (da && aa && ba && nb > kFloatStreamBlocks) {
      floatBlocks<Aligned, Aligned, Aligned, Sum ? Mem::kStream : Mem::kAligned, true>(d, a, b, nb, pairs);
    } else if (da) {
      run(Aligned{});
    } else {
      run(Unaligned{});
    }
  }
  singlesFloat<Sum>(d + 32 * nb, a + 16 * nb, b + 16 * nb, n - 8 * nb);
}

}  // namespace

extern "C" {

void ownsAdd_8u16u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint16_t* pDst, int len) {
  walk16u<WideSum>(pDst, pSrc1, pSrc2, len);
}

void ownsAdd_16u(const uint16_t* pSrc1, const uint16_t* pSrc2, uint16_t* pDst, int len) {
  walk16u<SaturatingSum16u>(pDst, pSrc1, pSrc2, len);
}

void ownsAdd_16s32s_I(const int16_t* pSrc, int32_t* pSrcDst, int len) {
  if (len <= 0) return;
  const uint8_t* s = bytes(pSrc);
  uint8_t* d = bytes(pSrcDst);
  size_t n = static_cast<size_t>(len);
  const V sign = lanes32(0x80000000u);
  if (n < 11) return accumulateTail(s, d, n, sign);
  const bool da = address(d) % 4 == 0;
  if (da) {
    // A pair, then a single element, up to 16-byte alignment.
    const size_t k = peelTo16(d, 4);
    if (k & 2) {
      accumulatePair(s, d, 0);
      s += 4;
      d += 8;
    }
    if (k & 1) {
      storeUnaligned(d, accumulate(s, d, 0));
      s += 2;
      d += 4;
    }
    n -= k;
  }
  const size_t nb = n / 8;
  if (nb > 0) {
    // The source alignment is taken after the peel has advanced s; testing it earlier could select
    // aligned loads for an unaligned address.
    const bool sa = isAligned(s, 16);
    if (da && sa) {
      accumulateBlocks<Aligned, Aligned>(s, d, nb, sign);
    } else if (da) {
      accumulateBlocks<Unaligned, Aligned>(s, d, nb, sign);
    } else if (sa) {
      accumulateBlocks<Aligned, Unaligned>(s, d, nb, sign);
    } else {
      accumulateBlocks<Unaligned, Unaligned>(s, d, nb, sign);
    }
  }
  accumulateTail(s + 16 * nb, d + 32 * nb, n - 8 * nb, sign);
}

void ownsAdd_16s32f(const int16_t* pSrc1, const int16_t* pSrc2, float* pDst, int len) {
  walkFloats<true>(pSrc1, pSrc2, pDst, len);
}

void ownsSub_16s32f(const int16_t* pSrc1, const int16_t* pSrc2, float* pDst, int len) {
  walkFloats<false>(pSrc1, pSrc2, pDst, len);
}

nrxStatus nrxsAdd_8u16u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint16_t* pDst, int len) {
  return checkedKernel(len, ownsAdd_8u16u, pSrc1, pSrc2, pDst);
}

nrxStatus nrxsAdd_16u(const uint16_t* pSrc1, const uint16_t* pSrc2, uint16_t* pDst, int len) {
  return twoSources(ownsAdd_16u, pSrc1, pSrc2, pDst, len);
}

// Plain 4-byte accesses, two elements a step: each sum with its carry, and
// the largest value wherever the carry is set.
nrxStatus nrxsAdd_32u(const uint32_t* pSrc1, const uint32_t* pSrc2, uint32_t* pDst, int len) {
  // A nonzero status ends the call here, before any element is read or written.
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrc1, pSrc2, pDst)) return st;
  const uint8_t* a = bytes(pSrc1);
  const uint8_t* b = bytes(pSrc2);
  uint8_t* d = bytes(pDst);
  const size_t n = static_cast<size_t>(len);
  auto sum = [&](size_t i) {
    uint32_t s;
    const bool carry = __builtin_add_overflow(loadUnaligned<uint32_t>(a + 4 * i), loadUnaligned<uint32_t>(b + 4 * i), &s);
    // A set carry becomes a mask of all ones: 4294967295 + 2 wraps to 1 with carry, and 1 OR the
    // mask is 4294967295. Without carry the mask is 0 and the sum passes unchanged.
    return s | (0u - static_cast<uint32_t>(carry));
  };
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    // Both sums are computed before either is stored, so within a pair the first store cannot
    // alter the second sum's input.
    const uint32_t r0 = sum(i);
    const uint32_t r1 = sum(i + 1);
    storeUnaligned(d + 4 * i, r0);
    storeUnaligned(d + 4 * i + 4, r1);
  }
  if (i < n) storeUnaligned(d + 4 * i, sum(i));
  return nrxStatusOk;
}

nrxStatus nrxsAdd_16s32s_I(const int16_t* pSrc, int32_t* pSrcDst, int len) {
  return checkedKernel(len, ownsAdd_16s32s_I, pSrc, pSrcDst);
}

nrxStatus nrxsAdd_16s32f(const int16_t* pSrc1, const int16_t* pSrc2, float* pDst, int len) {
  return checkedKernel(len, ownsAdd_16s32f, pSrc1, pSrc2, pDst);
}

nrxStatus nrxsSub_16s32f(const int16_t* pSrc1, const int16_t* pSrc2, float* pDst, int len) {
  return checkedKernel(len, ownsSub_16s32f, pSrc1, pSrc2, pDst);
}

}  // extern "C"
