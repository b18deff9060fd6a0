// Products of 16-bit signed vectors and of a 16-bit vector by a constant,
// with and without a scale factor: the seven public functions and their
// twenty kernels.
#include <nrx.h>

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/mul/IntLanes.h"
#include "primitives/mul/IntScheme.h"
#include "primitives/mul/IntWalk.h"
#include "primitives/mul/Mul16sKernels.h"
#include "primitives/mul/MulAccess.h"
#include "primitives/mul/MulFrame.h"

namespace {

using namespace nrx::mul;

// ---- The second factor: a vector from s2, or the constant -------------------

template <bool kConst>
struct Factor16s {
  int16_t val = 0;
  __m128i words = _mm_setzero_si128();  // val in every word

  template <Load L>
  __m128i vec(const uint8_t* s2) const {
    if constexpr (kConst) {
      return words;
    } else {
      return load<L, __m128i>(s2);
    }
  }
  // Four factors zero-extended to 32-bit lanes.
  __m128i quad(const uint8_t* s2) const {
    if constexpr (kConst) {
      return _mm_cvtepu16_epi32(words);
    } else {
      return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s2)));
    }
  }
  int32_t one(const uint8_t* s2) const {
    if constexpr (kConst) {
      return val;
    } else {
      return loadUnaligned<int16_t>(s2);
    }
  }
};

template <bool kConst>
Factor16s<kConst> constantFactor(int16_t val) {
  return Factor16s<kConst>{val, _mm_set1_epi16(val)};
}

// ---- The kinds: 32-bit products to saturated words ---------------------------
// words() serves the long-path blocks, shortWords() the 8-element blocks of
// the short path, quad() the 4-element ones (its words in the low half).

// The 32-bit lanes of a kind packed with signed saturation, the clamp.
template <class Lanes>
struct Packed : Lanes {
  using Lanes::Lanes;
  __m128i words(__m128i lo, __m128i hi) const { return _mm_packs_epi32(this->lanes(lo), this->lanes(hi)); }
  __m128i shortWords(__m128i lo, __m128i hi) const { return words(lo, hi); }
  __m128i quad(__m128i p) const { return _mm_packs_epi32(this->lanes(p), _mm_setzero_si128()); }
};

using Plain = Packed<ExactKind<int16_t>>;
using OneSfs = Packed<OneSfsKind<int16_t>>;
using PosSfs = Packed<PosSfsKind<int16_t>>;

// clamp(clamp(p) * 2^k): the clamped words back in 32-bit lanes, shifted
// left by k and packed again. The long path puts each word in the upper
// half of its lane and shifts right arithmetically by 16 - k.
struct NegSfs {
  int k;
  __m128i up;    // 16 - k
  __m128i left;  // k
  explicit NegSfs(int shift) : k(shift), up(_mm_cvtsi32_si128(16 - shift)), left(_mm_cvtsi32_si128(shift)) {}

  __m128i words(__m128i lo, __m128i hi) const {
    const __m128i c = _mm_packs_epi32(lo, hi);
    const __m128i z = _mm_setzero_si128();
    return _mm_packs_epi32(_mm_sra_epi32(_mm_unpacklo_epi16(z, c), up), _mm_sra_epi32(_mm_unpackhi_epi16(z, c), up));
  }
  __m128i shortWords(__m128i lo, __m128i hi) const {
    const __m128i c = _mm_packs_epi32(lo, hi);
    return _mm_packs_epi32(_mm_sll_epi32(_mm_cvtepi16_epi32(c), left),
                           _mm_sll_epi32(_mm_cvtepi16_epi32(_mm_srli_si128(c, 8)), left));
  }
  int16_t value(int32_t p) const { return shiftedValue<int16_t>(p, k); }
};

// ---- The product ops -----------------------------------------------------------
// kSeparate: source arrays apart from the destination (IntWalk.h). A block
// loads all its vectors before it stores any.

template <class K, bool kConst, int kSeparate, size_t kElems, size_t kShort>
struct Product16s {
  static constexpr size_t kSrcBytes = 2;
  static constexpr size_t kDstBytes = 2;
  static constexpr size_t kBlock = kElems;
  static constexpr bool kTwoSources = !kConst;
  static constexpr int kSeparateSources = kSeparate;
  static constexpr size_t kShortBlock = kShort;

  K kind;
  Factor16s<kConst> f;

  template <Load L1, Load L2, Store S>
  void block(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    constexpr size_t kVecs = kElems / 8;
    __m128i w[kVecs];
    unroll<kVecs>([&](auto i) {
      const __m128i x = load<L1, __m128i>(s1 + 16 * i);
      const __m128i y = f.template vec<L2>(s2 + 16 * i);
      w[i] = kind.words(products16Lo(x, y), products16Hi(x, y));
    });
    unroll<kVecs>([&](auto i) { store<S>(d + 16 * i, w[i]); });
  }

  template <Load L1, Load L2, Store S>
  void shortBlock(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    if constexpr (kShort == 8) {
      const __m128i x = load<L1, __m128i>(s1);
      const __m128i y = f.template vec<L2>(s2);
      store<S>(d, kind.shortWords(widenProductsLo(x, y), widenProductsHi(x, y)));
    } else {
      const __m128i x = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s1)));
      storeLow<8>(d, kind.quad(_mm_madd_epi16(x, f.quad(s2))));
    }
  }

  void one(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    storeUnaligned<int16_t>(d, kind.value(static_cast<int32_t>(loadUnaligned<int16_t>(s1)) * f.one(s2)));
  }
};

// The sign bounds without a product: 0 where a factor is 0, else 32767
// where the signs agree and -32768 where they differ.
template <bool kConst, int kSeparate>
struct Bound16s {
  static constexpr size_t kSrcBytes = 2;
  static constexpr size_t kDstBytes = 2;
  static constexpr size_t kBlock = 16;
  static constexpr bool kTwoSources = !kConst;
  static constexpr int kSeparateSources = kSeparate;
  static constexpr size_t kShortBlock = 4;

  Factor16s<kConst> f;

  static __m128i words(__m128i x, __m128i y) {
    const __m128i z = _mm_setzero_si128();
    __m128i zero = _mm_cmpeq_epi16(x, z);
    if constexpr (!kConst) zero = _mm_or_si128(zero, _mm_cmpeq_epi16(y, z));
    const __m128i differ = _mm_srai_epi16(_mm_xor_si128(x, y), 15);
    return _mm_andnot_si128(zero, _mm_sub_epi16(_mm_set1_epi16(32767), differ));
  }

  template <Load L1, Load L2, Store S>
  void block(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    __m128i w[2];
    unroll<2>([&](auto i) { w[i] = words(load<L1, __m128i>(s1 + 16 * i), f.template vec<L2>(s2 + 16 * i)); });
    unroll<2>([&](auto i) { store<S>(d + 16 * i, w[i]); });
  }

  // Four elements in 32-bit lanes (the constant forms): the bound picked by
  // the sign of element XOR val, the element itself kept where it is 0.
  template <Load, Load, Store>
  void shortBlock(const uint8_t* s1, const uint8_t*, uint8_t* d) const {
    const __m128i x = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s1)));
    const __m128i v = _mm_cvtepi16_epi32(f.words);
    const __m128i differ = _mm_srai_epi32(_mm_xor_si128(x, v), 31);
    const __m128i bound = _mm_blendv_epi8(_mm_set1_epi32(32767), _mm_set1_epi32(-32768), differ);
    const __m128i kept = _mm_blendv_epi8(bound, x, _mm_cmpeq_epi32(x, _mm_setzero_si128()));
    const __m128i low = _mm_and_si128(kept, _mm_set1_epi32(0xFFFF));
    storeLow<8>(d, _mm_packus_epi32(low, low));
  }

  void one(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    storeUnaligned<int16_t>(d, boundValue<int16_t>(loadUnaligned<int16_t>(s1), f.one(s2)));
  }
};

// ---- The path table ---------------------------------------------------------------
// Long path from 23 for blocks of 16 and from 15 for blocks of 8.

using RowPlain = IntRow<23, ShortVectors::kAligned>;        // blocks of 16, 8-element short vectors
using RowRounding = IntRow<15, ShortVectors::kFromFirst>;   // blocks of 8, 4-element short vectors
using RowNegMul = IntRow<15, ShortVectors::kAligned>;       // blocks of 8
using RowNegConstant = IntRow<23, ShortVectors::kAligned>;  // blocks of 16
using RowBound = IntRow<23, ShortVectors::kNone>;
using RowBoundConstantInPlace = IntRow<23, ShortVectors::kFromFirst>;

template <class Row, size_t kElems, class K>
void mul(const K& kind, const int16_t* a, const int16_t* b, int16_t* d, int len) {
  runIntKernel<Row>(Product16s<K, false, 2, kElems, Row::kShort == ShortVectors::kAligned ? 8 : 4>{kind, {}}, a, b, d,
                    len);
}
template <class Row, size_t kElems, class K>
void mulInPlace(const K& kind, const int16_t* s, int16_t* sd, int len) {
  runIntKernel<Row>(Product16s<K, false, 1, kElems, Row::kShort == ShortVectors::kAligned ? 8 : 4>{kind, {}}, s, sd,
                    sd, len);
}
template <class Row, size_t kElems, class K>
void mulC(const K& kind, const int16_t* s, int16_t val, int16_t* d, int len) {
  runIntKernel<Row>(
      Product16s<K, true, 1, kElems, Row::kShort == ShortVectors::kAligned ? 8 : 4>{kind, constantFactor<true>(val)}, s,
      nullptr, d, len);
}
template <class Row, size_t kElems, class K>
void mulCInPlace(const K& kind, int16_t val, int16_t* sd, int len) {
  runIntKernel<Row>(
      Product16s<K, true, 0, kElems, Row::kShort == ShortVectors::kAligned ? 8 : 4>{kind, constantFactor<true>(val)},
      sd, nullptr, sd, len);
}

// The constant forms' shortcuts and dispatch, in place; the form without a
// scale factor is its scale factor 0.
nrxStatus mulCInPlaceScaled(int16_t val, int16_t* pSrcDst, int len, int32_t scaleFactor) {
  return scaledConstantProduct<Family16s>(
      len, scaleFactor, val == 0, val == 1,
      ScaledKernels{[&] { ownsMulC_16s_I(val, pSrcDst, len); }, [&] { ownsMulC_16s_I_1Sfs(val, pSrcDst, len); },
                    [&](int sf) { ownsMulC_16s_I_PosSfs(val, pSrcDst, len, sf); },
                    [&](int k) { ownsMulC_16s_I_NegSfs(val, pSrcDst, len, k); },
                    [&] { ownsMulC_16s_I_Bound(val, pSrcDst, len); }, [&] { return nrxsZero_16s(pSrcDst, len); }},
      untouched, pSrcDst);
}

}  // namespace

extern "C" {

// ---- Kernels ----------------------------------------------------------------------

void ownsMul_16s(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len) {
  mul<RowPlain, 16>(Plain{}, pSrc1, pSrc2, pDst, len);
}
void ownsMul_16s_1Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len) {
  mul<RowRounding, 8>(OneSfs{}, pSrc1, pSrc2, pDst, len);
}
void ownsMul_16s_PosSfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor) {
  mul<RowRounding, 8>(PosSfs(scaleFactor), pSrc1, pSrc2, pDst, len);
}
void ownsMul_16s_NegSfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int shift) {
  mul<RowNegMul, 8>(NegSfs(shift), pSrc1, pSrc2, pDst, len);
}
void ownsMul_16s_Bound(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len) {
  runIntKernel<RowBound>(Bound16s<false, 2>{}, pSrc1, pSrc2, pDst, len);
}

void ownsMul_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len) {
  mulInPlace<RowPlain, 16>(Plain{}, pSrc, pSrcDst, len);
}
void ownsMul_16s_I_1Sfs(const int16_t* pSrc, int16_t* pSrcDst, int len) {
  mulInPlace<RowRounding, 8>(OneSfs{}, pSrc, pSrcDst, len);
}
void ownsMul_16s_I_PosSfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor) {
  mulInPlace<RowRounding, 8>(PosSfs(scaleFactor), pSrc, pSrcDst, len);
}
void ownsMul_16s_I_NegSfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int shift) {
  mulInPlace<RowNegMul, 8>(NegSfs(shift), pSrc, pSrcDst, len);
}
void ownsMul_16s_I_Bound(const int16_t* pSrc, int16_t* pSrcDst, int len) {
  runIntKernel<RowBound>(Bound16s<false, 1>{}, pSrc, pSrcDst, pSrcDst, len);
}

void ownsMulC_16s(const int16_t* pSrc, int16_t val, int16_t* pDst, int len) {
  mulC<RowPlain, 16>(Plain{}, pSrc, val, pDst, len);
}
void ownsMulC_16s_1Sfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len) {
  mulC<RowRounding, 8>(OneSfs{}, pSrc, val, pDst, len);
}
void ownsMulC_16s_PosSfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int scaleFactor) {
  mulC<RowRounding, 8>(PosSfs(scaleFactor), pSrc, val, pDst, len);
}
void ownsMulC_16s_NegSfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int shift) {
  mulC<RowNegConstant, 16>(NegSfs(shift), pSrc, val, pDst, len);
}
void ownsMulC_16s_Bound(const int16_t* pSrc, int16_t val, int16_t* pDst, int len) {
  runIntKernel<RowBound>(Bound16s<true, 1>{constantFactor<true>(val)}, pSrc, nullptr, pDst, len);
}

void ownsMulC_16s_I(int16_t val, int16_t* pSrcDst, int len) { mulCInPlace<RowPlain, 16>(Plain{}, val, pSrcDst, len); }
void ownsMulC_16s_I_1Sfs(int16_t val, int16_t* pSrcDst, int len) {
  mulCInPlace<RowRounding, 8>(OneSfs{}, val, pSrcDst, len);
}
void ownsMulC_16s_I_PosSfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor) {
  mulCInPlace<RowRounding, 8>(PosSfs(scaleFactor), val, pSrcDst, len);
}
void ownsMulC_16s_I_NegSfs(int16_t val, int16_t* pSrcDst, int len, int shift) {
  mulCInPlace<RowNegConstant, 16>(NegSfs(shift), val, pSrcDst, len);
}
void ownsMulC_16s_I_Bound(int16_t val, int16_t* pSrcDst, int len) {
  runIntKernel<RowBoundConstantInPlace>(Bound16s<true, 0>{constantFactor<true>(val)}, pSrcDst, nullptr, pSrcDst, len);
}

// ---- Public functions ----------------------------------------------------------------

nrxStatus nrxsMul_16s(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len) {
  return nrx::callFrame(len, [&] { ownsMul_16s(pSrc1, pSrc2, pDst, len); }, pSrc1, pSrc2, pDst);
}

nrxStatus nrxsMul_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len) {
  return nrx::callFrame(len, [&] { ownsMul_16s_I(pSrc, pSrcDst, len); }, pSrc, pSrcDst);
}

nrxStatus nrxsMul_16s_Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor) {
  return scaledProduct<Family16s>(
      len, scaleFactor,
      ScaledKernels{[&] { ownsMul_16s(pSrc1, pSrc2, pDst, len); }, [&] { ownsMul_16s_1Sfs(pSrc1, pSrc2, pDst, len); },
                    [&](int sf) { ownsMul_16s_PosSfs(pSrc1, pSrc2, pDst, len, sf); },
                    [&](int k) { ownsMul_16s_NegSfs(pSrc1, pSrc2, pDst, len, k); },
                    [&] { ownsMul_16s_Bound(pSrc1, pSrc2, pDst, len); }, [&] { return nrxsZero_16s(pDst, len); }},
      pSrc1, pSrc2, pDst);
}

nrxStatus nrxsMul_16s_ISfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor) {
  return scaledProduct<Family16s>(
      len, scaleFactor,
      ScaledKernels{[&] { ownsMul_16s_I(pSrc, pSrcDst, len); }, [&] { ownsMul_16s_I_1Sfs(pSrc, pSrcDst, len); },
                    [&](int sf) { ownsMul_16s_I_PosSfs(pSrc, pSrcDst, len, sf); },
                    [&](int k) { ownsMul_16s_I_NegSfs(pSrc, pSrcDst, len, k); },
                    [&] { ownsMul_16s_I_Bound(pSrc, pSrcDst, len); }, [&] { return nrxsZero_16s(pSrcDst, len); }},
      pSrc, pSrcDst);
}

nrxStatus nrxsMulC_16s_I(int16_t val, int16_t* pSrcDst, int len) { return mulCInPlaceScaled(val, pSrcDst, len, 0); }

// Scale factor 1 goes to the _PosSfs kernel, which serves it too.
nrxStatus nrxsMulC_16s_Sfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int scaleFactor) {
  return scaledConstantProduct<Family16s>(
      len, scaleFactor, val == 0, val == 1,
      ScaledKernels{[&] { ownsMulC_16s(pSrc, val, pDst, len); }, [&] { ownsMulC_16s_PosSfs(pSrc, val, pDst, len, 1); },
                    [&](int sf) { ownsMulC_16s_PosSfs(pSrc, val, pDst, len, sf); },
                    [&](int k) { ownsMulC_16s_NegSfs(pSrc, val, pDst, len, k); },
                    [&] { ownsMulC_16s_Bound(pSrc, val, pDst, len); }, [&] { return nrxsZero_16s(pDst, len); }},
      [&] { return nrxsCopy_16s(pSrc, pDst, len); }, pSrc, pDst);
}

nrxStatus nrxsMulC_16s_ISfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor) {
  return mulCInPlaceScaled(val, pSrcDst, len, scaleFactor);
}

}  // extern "C"
