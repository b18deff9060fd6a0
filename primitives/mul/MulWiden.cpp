// Products whose operands and result are not of one type: 16s by 16s into
// 32s, and an unsigned 16-bit first source by a signed 16-bit second
// source into 16s. Two public functions and their eight kernels.
#include <nrx.h>

#include <smmintrin.h>
#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/mul/IntLanes.h"
#include "primitives/mul/IntScheme.h"
#include "primitives/mul/IntWalk.h"
#include "primitives/mul/MulAccess.h"
#include "primitives/mul/MulFrame.h"
#include "primitives/mul/MulWidenKernels.h"

namespace {

using namespace nrx::mul;

// ---- 16s by 16s into 32s ------------------------------------------------------------
// |p| <= 2^30: no result of scale factor 0 or above needs a clamp, and the
// rounding sums stay below 2^30 + 2^29.

using Exact32 = ExactKind<int32_t>;
using OneSfs32 = OneSfsKind<int32_t>;
using PosSfs32 = PosSfsKind<int32_t>;

// The sign bounds, picked per lane by compares so that 0 stays 0.
struct Bound32 {
  __m128i lanes(__m128i p) const {
    const __m128i z = _mm_setzero_si128();
    const __m128i up = _mm_blendv_epi8(p, _mm_set1_epi32(0x7FFFFFFF), _mm_cmpgt_epi32(p, z));
    return _mm_blendv_epi8(up, _mm_set1_epi32(INT32_MIN), _mm_cmpgt_epi32(z, p));
  }
  int32_t value(int32_t p) const { return boundValue<int32_t>(p, 1); }
};
// p * 2^n with the clamp, one element at a time.
struct NegSfs32 {
  int n;
  __m128i lanes(__m128i p) const { return p; }  // no vectors
  int32_t value(int32_t p) const { return shiftedValue<int32_t>(p, n); }
};

// Exact products by a multiply-add of zero-extended words: 8 a block with
// two 16-byte stores; short blocks of 4 from 8-byte loads.
template <class K>
struct Widen16s32s {
  static constexpr size_t kSrcBytes = 2;
  static constexpr size_t kDstBytes = 4;
  static constexpr size_t kBlock = 8;
  static constexpr bool kTwoSources = true;
  static constexpr int kSeparateSources = 2;
  static constexpr size_t kShortBlock = 4;

  K kind;

  template <Load L1, Load L2, Store S>
  void block(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    const __m128i x = load<L1, __m128i>(s1);
    const __m128i y = load<L2, __m128i>(s2);
    const __m128i lo = kind.lanes(products16Lo(x, y));
    const __m128i hi = kind.lanes(products16Hi(x, y));
    store<S>(d, lo);
    store<S>(d + 16, hi);
  }
  template <Load, Load, Store S>
  void shortBlock(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    const __m128i x = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s1)));
    const __m128i y = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s2)));
    store<S>(d, kind.lanes(_mm_madd_epi16(x, y)));
  }
  void one(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    storeUnaligned<int32_t>(d, kind.value(static_cast<int32_t>(loadUnaligned<int16_t>(s1)) * loadUnaligned<int16_t>(s2)));
  }
};

// Streaming stores when the sources and the destination are all aligned
// and more than 32768 blocks (1 MiB of results) follow the head.
struct Row16s32s : IntRow<11, ShortVectors::kAligned> {
  static constexpr bool kMayStream = true;
  static bool stream(const BlockStart& at) { return at.src1Aligned && at.src2Aligned && at.blocks > 32768; }
};
// The exact product also reads both sources 256 bytes ahead, non-temporally,
// in that variant.
struct Row16s32sPrefetching : Row16s32s {
  static constexpr size_t kPrefetchDistance = 256;
  static constexpr int kPrefetchLocality = 0;
  static constexpr bool kPrefetchSrc1 = true;
  static constexpr bool kPrefetchSrc2 = true;
  static bool prefetch(const BlockStart& at) { return at.dstAligned && at.src1Aligned && at.src2Aligned; }
};
// The public function's own loops: blocks of 4 after a head that aligns a
// 4-byte aligned destination, without the short path's overlap step.
struct RowOwnVectors : IntPathRow {
  static constexpr ShortVectors kShort = ShortVectors::kAligned;
  static constexpr bool kSinglesWhenShortOrOverlapping = false;
};
struct RowOwnSingles : IntPathRow {
  static constexpr bool kSinglesWhenShortOrOverlapping = false;
};

// ---- 16u by 16s into 16s ------------------------------------------------------------
// p = u * s lies within (-2^31, 2^31), but p + 2^(sf-1) does not at large
// scale factors, so the rounding works from halves of p.

// The long path's products: with u = 2a + b and s = 2c + d, a multiply-add
// of the word pairs (a, b) and (s, c) gives q = a*s + b*c = p >> 1 (a is at
// most 32767, so no pair overflows), and p = 2q + (b AND d).
struct Halves {
  __m128i q;
  __m128i e;  // b AND d, the low bit of p
};

inline void splitProducts(__m128i u, __m128i s, Halves& lo, Halves& hi) {
  const __m128i one = _mm_set1_epi16(1);
  const __m128i z = _mm_setzero_si128();
  const __m128i a = _mm_srli_epi16(u, 1);
  const __m128i b = _mm_and_si128(u, one);
  const __m128i c = _mm_srai_epi16(s, 1);
  const __m128i e = _mm_and_si128(_mm_and_si128(u, s), one);
  lo.q = _mm_madd_epi16(_mm_unpacklo_epi16(a, b), _mm_unpacklo_epi16(s, c));
  hi.q = _mm_madd_epi16(_mm_unpackhi_epi16(a, b), _mm_unpackhi_epi16(s, c));
  lo.e = _mm_unpacklo_epi16(e, z);
  hi.e = _mm_unpackhi_epi16(e, z);
}

// The short path's products: u * |s| unsigned from its low and high halves,
// then the sign of s (PSIGND against s in both halves of a lane).
inline __m128i signedProducts(__m128i u, __m128i s, bool high) {
  const __m128i m = _mm_abs_epi16(s);
  const __m128i lo = _mm_mullo_epi16(u, m);
  const __m128i hi = _mm_mulhi_epu16(u, m);
  if (high) return _mm_sign_epi32(_mm_unpackhi_epi16(lo, hi), _mm_unpackhi_epi16(s, s));
  return _mm_sign_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpacklo_epi16(s, s));
}

// A kind of the mixed product: fromHalves() and fromProduct() give the
// 32-bit lanes that pack with signed saturation to the result.
template <class Lanes>
struct PackedMixed {
  __m128i words(const Halves& lo, const Halves& hi) const {
    const Lanes& l = static_cast<const Lanes&>(*this);
    return _mm_packs_epi32(l.fromHalves(lo), l.fromHalves(hi));
  }
  __m128i shortWords(__m128i lo, __m128i hi) const {
    const Lanes& l = static_cast<const Lanes&>(*this);
    return _mm_packs_epi32(l.fromProduct(lo), l.fromProduct(hi));
  }
};

inline __m128i rebuilt(const Halves& h) { return _mm_add_epi32(_mm_add_epi32(h.q, h.q), h.e); }

struct PlainMixed : PackedMixed<PlainMixed> {
  __m128i fromHalves(const Halves& h) const { return rebuilt(h); }
  __m128i fromProduct(__m128i p) const { return p; }
  int16_t value(int32_t p) const { return clampedValue<int16_t>(p); }
};

// q + (the low bit of p AND the low bit of q); p + 1 stays below 2^31, so
// the short path rounds p itself.
struct OneSfsMixed : PackedMixed<OneSfsMixed> {
  __m128i fromHalves(const Halves& h) const { return _mm_add_epi32(h.q, _mm_and_si128(h.e, h.q)); }
  __m128i fromProduct(__m128i p) const { return roundOneLanes(p); }
  int16_t value(int32_t p) const { return roundedValue<int16_t>(p, 1); }
};

// sf 2 to 31. Long path, from q: (q + 2^(sf-2) - 1 + (e OR bit sf-1 of q))
// >> (sf - 1). Short path, from h = p >> 1 and b = p & 1:
// (h + ((b + 2^(sf-1) - 1 + bit sf-1 of h) >> 1)) >> (sf - 1).
struct PosSfsMixed : PackedMixed<PosSfsMixed> {
  int sf;
  __m128i quarter;  // 2^(sf-2) - 1
  __m128i half;     // 2^(sf-1) - 1
  __m128i count;    // sf - 1
  explicit PosSfsMixed(int scaleFactor)
      : sf(scaleFactor),
        quarter(_mm_set1_epi32(static_cast<int32_t>((uint32_t{1} << (scaleFactor - 2)) - 1))),
        half(_mm_set1_epi32(static_cast<int32_t>((uint32_t{1} << (scaleFactor - 1)) - 1))),
        count(_mm_cvtsi32_si128(scaleFactor - 1)) {}

  __m128i fromHalves(const Halves& h) const {
    const __m128i bit = _mm_and_si128(_mm_srl_epi32(h.q, count), _mm_set1_epi32(1));
    return _mm_sra_epi32(_mm_add_epi32(_mm_add_epi32(h.q, quarter), _mm_or_si128(h.e, bit)), count);
  }
  __m128i fromProduct(__m128i p) const {
    const __m128i one = _mm_set1_epi32(1);
    const __m128i h = _mm_srai_epi32(p, 1);
    const __m128i b = _mm_and_si128(p, one);
    const __m128i bit = _mm_and_si128(_mm_srl_epi32(h, count), one);
    const __m128i t = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(b, half), bit), 1);
    return _mm_sra_epi32(_mm_add_epi32(h, t), count);
  }
  int16_t value(int32_t p) const { return roundedValue<int16_t>(p, sf); }
};

// clamp16(clamp16(p) * 2^k): the clamped words widened back with their sign,
// shifted and packed again.
struct NegSfsMixed {
  int k;
  __m128i count;
  explicit NegSfsMixed(int shift) : k(shift), count(_mm_cvtsi32_si128(shift)) {}

  __m128i words(const Halves& lo, const Halves& hi) const {
    const __m128i c = _mm_packs_epi32(rebuilt(lo), rebuilt(hi));
    const __m128i sign = _mm_srai_epi16(c, 15);
    return _mm_packs_epi32(_mm_sll_epi32(_mm_unpacklo_epi16(c, sign), count),
                           _mm_sll_epi32(_mm_unpackhi_epi16(c, sign), count));
  }
  __m128i shortWords(__m128i lo, __m128i hi) const {
    const __m128i c = _mm_packs_epi32(lo, hi);
    return _mm_packs_epi32(_mm_sll_epi32(_mm_cvtepi16_epi32(c), count),
                           _mm_sll_epi32(_mm_cvtepi16_epi32(_mm_srli_si128(c, 8)), count));
  }
  int16_t value(int32_t p) const { return shiftedValue<int16_t>(p, k); }
};

template <class K, size_t kShort>
struct Mixed16u16s {
  static constexpr size_t kSrcBytes = 2;
  static constexpr size_t kDstBytes = 2;
  static constexpr size_t kBlock = 8;
  static constexpr bool kTwoSources = true;
  static constexpr int kSeparateSources = 2;
  static constexpr size_t kShortBlock = kShort;

  K kind;

  template <Load L1, Load L2, Store S>
  void block(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    Halves lo;
    Halves hi;
    splitProducts(load<L1, __m128i>(s1), load<L2, __m128i>(s2), lo, hi);
    store<S>(d, kind.words(lo, hi));
  }
  template <Load L1, Load L2, Store S>
  void shortBlock(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    if constexpr (kShort == 8) {
      const __m128i u = load<L1, __m128i>(s1);
      const __m128i s = load<L2, __m128i>(s2);
      store<S>(d, kind.shortWords(signedProducts(u, s, false), signedProducts(u, s, true)));
    } else {
      const __m128i u = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s1));
      const __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s2));
      storeLow<8>(d, kind.shortWords(signedProducts(u, s, false), _mm_setzero_si128()));
    }
  }
  void one(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    storeUnaligned<int16_t>(d, kind.value(static_cast<int32_t>(loadUnaligned<uint16_t>(s1)) * loadUnaligned<int16_t>(s2)));
  }
};

// 0 where either source is 0, else 32767 or -32768 by the sign of the second
// source alone, the first being unsigned.
struct BoundMixed {
  static constexpr size_t kSrcBytes = 2;
  static constexpr size_t kDstBytes = 2;
  static constexpr size_t kBlock = 16;
  static constexpr bool kTwoSources = true;
  static constexpr int kSeparateSources = 2;
  static constexpr size_t kShortBlock = 8;

  static __m128i words(__m128i u, __m128i s) {
    const __m128i z = _mm_setzero_si128();
    const __m128i zero = _mm_or_si128(_mm_cmpeq_epi16(u, z), _mm_cmpeq_epi16(s, z));
    return _mm_andnot_si128(zero, _mm_xor_si128(_mm_srai_epi16(s, 15), _mm_set1_epi16(0x7FFF)));
  }
  // In 32-bit lanes: u is non-zero where -u is negative, s where -s XOR s is.
  static __m128i lanes(__m128i u, __m128i s) {
    const __m128i z = _mm_setzero_si128();
    const __m128i nonzero =
        _mm_and_si128(_mm_sub_epi32(z, u), _mm_xor_si128(_mm_sub_epi32(z, s), s));
    const __m128i bound = _mm_xor_si128(_mm_srai_epi32(s, 31), _mm_set1_epi32(0x7FFF));
    return _mm_and_si128(_mm_and_si128(_mm_srai_epi32(nonzero, 31), bound), _mm_set1_epi32(0xFFFF));
  }

  template <Load L1, Load L2, Store S>
  void block(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    __m128i w[2];
    unroll<2>([&](auto i) { w[i] = words(load<L1, __m128i>(s1 + 16 * i), load<L2, __m128i>(s2 + 16 * i)); });
    unroll<2>([&](auto i) { store<S>(d + 16 * i, w[i]); });
  }
  template <Load L1, Load L2, Store S>
  void shortBlock(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    const __m128i u = load<L1, __m128i>(s1);
    const __m128i s = load<L2, __m128i>(s2);
    const __m128i lo = lanes(_mm_cvtepu16_epi32(u), _mm_cvtepi16_epi32(s));
    const __m128i hi = lanes(_mm_cvtepu16_epi32(_mm_srli_si128(u, 8)), _mm_cvtepi16_epi32(_mm_srli_si128(s, 8)));
    store<S>(d, _mm_packus_epi32(lo, hi));
  }
  void one(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    storeUnaligned<int16_t>(d, boundValue<int16_t>(loadUnaligned<uint16_t>(s1), loadUnaligned<int16_t>(s2)));
  }
};

using RowMixed = IntRow<15, ShortVectors::kAligned>;          // plain, _NegSfs: 8 a step after a head
using RowMixedRounding = IntRow<15, ShortVectors::kFromFirst>;  // _1Sfs, _PosSfs: 4 a step
using RowMixedBound = IntRow<23, ShortVectors::kAligned>;

template <class Row, class K>
void mixed(const K& kind, const uint16_t* a, const int16_t* b, int16_t* d, int len) {
  runIntKernel<Row>(Mixed16u16s<K, Row::kShort == ShortVectors::kAligned ? 8 : 4>{kind}, a, b, d, len);
}

}  // namespace

extern "C" {

// ---- Kernels ----------------------------------------------------------------------

void ownsMul_16s32s(const int16_t* pSrc1, const int16_t* pSrc2, int32_t* pDst, int len) {
  runIntKernel<Row16s32sPrefetching>(Widen16s32s<Exact32>{}, pSrc1, pSrc2, pDst, len);
}
void ownsMul_16s32s_1Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int32_t* pDst, int len) {
  runIntKernel<Row16s32s>(Widen16s32s<OneSfs32>{}, pSrc1, pSrc2, pDst, len);
}
void ownsMul_16s32s_PosSfs(const int16_t* pSrc1, const int16_t* pSrc2, int32_t* pDst, int len, int scaleFactor) {
  runIntKernel<Row16s32s>(Widen16s32s<PosSfs32>{PosSfs32(scaleFactor)}, pSrc1, pSrc2, pDst, len);
}

void ownsMul_16u16s(const uint16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len) {
  mixed<RowMixed>(PlainMixed{}, pSrc1, pSrc2, pDst, len);
}
void ownsMul_16u16s_1Sfs(const uint16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len) {
  mixed<RowMixedRounding>(OneSfsMixed{}, pSrc1, pSrc2, pDst, len);
}
void ownsMul_16u16s_PosSfs(const uint16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor) {
  mixed<RowMixedRounding>(PosSfsMixed(scaleFactor), pSrc1, pSrc2, pDst, len);
}
void ownsMul_16u16s_NegSfs(const uint16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int shift) {
  mixed<RowMixed>(NegSfsMixed(shift), pSrc1, pSrc2, pDst, len);
}
void ownsMul_16u16s_Bound(const uint16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len) {
  runIntKernel<RowMixedBound>(BoundMixed{}, pSrc1, pSrc2, pDst, len);
}

// ---- Public functions ----------------------------------------------------------------

// Scale factor 0, the shifts and the bound run in the function's own loops.
nrxStatus nrxsMul_16s32s_Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int32_t* pDst, int len, int scaleFactor) {
  return scaledProduct<Family16s32s>(
      len, scaleFactor,
      ScaledKernels{[&] { runIntKernel<RowOwnVectors>(Widen16s32s<Exact32>{}, pSrc1, pSrc2, pDst, len); },
                    [&] { ownsMul_16s32s_1Sfs(pSrc1, pSrc2, pDst, len); },
                    [&](int sf) { ownsMul_16s32s_PosSfs(pSrc1, pSrc2, pDst, len, sf); },
                    [&](int n) { runIntKernel<RowOwnSingles>(Widen16s32s<NegSfs32>{{n}}, pSrc1, pSrc2, pDst, len); },
                    [&] { runIntKernel<RowOwnVectors>(Widen16s32s<Bound32>{}, pSrc1, pSrc2, pDst, len); },
                    [&] { return nrxsZero_16sc(reinterpret_cast<nrx16sc*>(pDst), len); }},
      pSrc1, pSrc2, pDst);
}

nrxStatus nrxsMul_16u16s_Sfs(const uint16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor) {
  return scaledProduct<Family16u16s>(
      len, scaleFactor,
      ScaledKernels{[&] { ownsMul_16u16s(pSrc1, pSrc2, pDst, len); },
                    [&] { ownsMul_16u16s_1Sfs(pSrc1, pSrc2, pDst, len); },
                    [&](int sf) { ownsMul_16u16s_PosSfs(pSrc1, pSrc2, pDst, len, sf); },
                    [&](int k) { ownsMul_16u16s_NegSfs(pSrc1, pSrc2, pDst, len, k); },
                    [&] { ownsMul_16u16s_Bound(pSrc1, pSrc2, pDst, len); }, [&] { return nrxsZero_16s(pDst, len); }},
      pSrc1, pSrc2, pDst);
}

}  // extern "C"
