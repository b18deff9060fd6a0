// Products of a 16-bit complex vector by a complex constant with a scale
// factor: the two public functions and the ten in-place kernels. The
// out-of-place function computes its ten paths itself.
#include <nrx.h>

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/mul/Complex16Lanes.h"
#include "primitives/mul/IntScheme.h"
#include "primitives/mul/MulAccess.h"
#include "primitives/mul/MulC16scKernels.h"

namespace {

using namespace nrx::mul;
using namespace nrx::mul::c16;

constexpr int16_t kMin16 = INT16_MIN;

// The 16-bit pair (lo, hi) in every 32-bit lane.
__m128i pairWords(int32_t lo, int32_t hi) {
  return _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(lo) & 0xFFFF) | (static_cast<uint32_t>(hi) << 16)));
}

// ---- Lane policies of the kernels ---------------------------------------------

// val.im other than -32768: negated once, so neither multiply-add wraps and
// no sum needs a replacement.
struct ConstLanes {
  static constexpr bool kReadsB = false;
  __m128i forIm;  // (val.im, val.re)
  __m128i forRe;  // (val.re, -val.im)
  explicit ConstLanes(nrx16sc v) : forIm(pairWords(v.im, v.re)), forRe(pairWords(v.re, -v.im)) {}
  template <size_t kN>
  void lanes(__m128i x, __m128i, __m128i& re, __m128i& im) const {
    im = _mm_madd_epi16(x, forIm);
    re = _mm_madd_epi16(x, forRe);
  }
};

// val.im = -32768: the real part through NOT s.im plus val.im, the
// imaginary 0x80000000 replaced where val.re may be -32768 too.
template <bool kReplace>
struct ConstOvfLanes {
  static constexpr bool kReadsB = false;
  __m128i forIm;  // (val.im, val.re)
  __m128i forRe;  // (val.re, val.im)
  __m128i valIm;
  explicit ConstOvfLanes(nrx16sc v)
      : forIm(pairWords(v.im, v.re)), forRe(pairWords(v.re, v.im)), valIm(_mm_set1_epi32(v.im)) {}
  template <size_t kN>
  void lanes(__m128i x, __m128i, __m128i& re, __m128i& im) const {
    const __m128i r = _mm_madd_epi16(x, forIm);
    im = kReplace ? replaceMinimum(r) : r;
    re = _mm_add_epi32(_mm_madd_epi16(notImaginary(x), forRe), valIm);
  }
};

// val (-32768, -32768) at a negative scale factor: every non-zero part is
// at least 2^15 in magnitude, so each result is the bound of the sign of
// s.im - s.re (real) and of -(s.re + s.im) (imaginary), which saturated
// differences keep; no product is formed.
struct MinusMinusBounds {
  static constexpr bool kReadsB = false;
  template <size_t kN = 4>
  __m128i words(__m128i x, __m128i) const {
    const __m128i swapped = swapParts<kN>(x);
    const __m128i dRe = _mm_subs_epi16(swapped, x);
    const __m128i dIm = _mm_subs_epi16(_mm_setzero_si128(), _mm_adds_epi16(x, swapped));
    const __m128i low = _mm_set1_epi32(0xFFFF);
    return signBounds16<kN>(_mm_or_si128(_mm_and_si128(dRe, low), _mm_andnot_si128(low, dIm)));
  }
};

template <size_t kL, size_t kVecs, Ahead kAhead, Moves kMoves = Moves::kLoadAllFirst, class Op>
void inPlace(const Op& op, nrx16sc* p, int len) {
  vectorWalk<kL, kVecs, kAhead, true, kMoves>(op, p, p, p, len);
}

// ---- The out-of-place paths ----------------------------------------------------
// Each part in the low half of a 32-bit lane over a zero high half, read by
// 16-bit loads and written by 16-bit stores, so that a multiply-add forms
// one exact product. words(r): the four lanes r as words 0 to 3.

// One part (at p + 0, 4, 8, 12) of four elements, zero-extended to lanes.
inline __m128i loadParts(const uint8_t* p) {
  __m128i v = _mm_insert_epi16(_mm_setzero_si128(), loadUnaligned<int16_t>(p), 0);
  v = _mm_insert_epi16(v, loadUnaligned<int16_t>(p + 4), 1);
  v = _mm_insert_epi16(v, loadUnaligned<int16_t>(p + 8), 2);
  v = _mm_insert_epi16(v, loadUnaligned<int16_t>(p + 12), 3);
  return _mm_cvtepu16_epi32(v);
}
// One part of one element, in lane 0.
inline __m128i loadPart(const uint8_t* p) { return _mm_insert_epi16(_mm_setzero_si128(), loadUnaligned<int16_t>(p), 0); }

inline void storeParts(uint8_t* p, __m128i w) {
  storeUnaligned<int16_t>(p, static_cast<int16_t>(_mm_extract_epi16(w, 0)));
  storeUnaligned<int16_t>(p + 4, static_cast<int16_t>(_mm_extract_epi16(w, 1)));
  storeUnaligned<int16_t>(p + 8, static_cast<int16_t>(_mm_extract_epi16(w, 2)));
  storeUnaligned<int16_t>(p + 12, static_cast<int16_t>(_mm_extract_epi16(w, 3)));
}
inline void storePart(uint8_t* p, __m128i w) { storeUnaligned<int16_t>(p, static_cast<int16_t>(_mm_extract_epi16(w, 0))); }

struct InlinePlain {
  __m128i words(__m128i r) const { return _mm_packs_epi32(r, r); }
};
// r + bit 1 of r cannot wrap while val.im is not -32768.
struct InlineOneAdd {
  __m128i words(__m128i r) const {
    const __m128i t = _mm_and_si128(_mm_srai_epi32(r, 1), _mm_set1_epi32(1));
    const __m128i h = _mm_srai_epi32(_mm_add_epi32(r, t), 1);
    return _mm_packs_epi32(h, h);
  }
};
// The halved form, (r >> 1) + (((r AND 1) + ((r >> 1) AND 1)) >> 1), is
// (r >> 1) plus 1 where bits 0 and 1 of r are both set: the lanes' own rule.
struct InlineOneHalf {
  __m128i words(__m128i r) const {
    const __m128i h = OneSfs::half(r);
    return _mm_packs_epi32(h, h);
  }
};
struct InlinePos {
  PosSfs kind;
  __m128i words(__m128i r) const {
    const __m128i h = kind.scale(r);
    return _mm_packs_epi32(h, h);
  }
};
struct InlineNeg {
  __m128i left;  // k
  __m128i words(__m128i r) const {
    const __m128i c = _mm_packs_epi32(r, r);
    const __m128i w = _mm_sll_epi32(_mm_cvtepi16_epi32(c), left);
    return _mm_packs_epi32(w, w);
  }
};
// The saturation keeps the sign and the zero-ness of r.
struct InlineBound {
  __m128i words(__m128i r) const { return signBounds16(_mm_packs_epi32(r, r)); }
};

template <bool kOvf>
struct InlineParts {
  __m128i valRe;  // val.re in the low half of each lane
  __m128i valIm;
  explicit InlineParts(nrx16sc v)
      : valRe(_mm_set1_epi32(static_cast<uint16_t>(v.re))), valIm(_mm_set1_epi32(static_cast<uint16_t>(v.im))) {}
  __m128i imaginary(__m128i re, __m128i im) const {
    const __m128i r = _mm_add_epi32(_mm_madd_epi16(re, valIm), _mm_madd_epi16(im, valRe));
    if constexpr (kOvf) {
      return _mm_blendv_epi8(r, _mm_set1_epi32(INT32_MAX), _mm_cmpeq_epi32(r, _mm_set1_epi32(INT32_MIN)));
    } else {
      return r;
    }
  }
  __m128i real(__m128i re, __m128i im) const {
    return _mm_sub_epi32(_mm_madd_epi16(re, valRe), _mm_madd_epi16(im, valIm));
  }
};

// Groups of 4 from element 0, then single elements. A group stores its
// imaginary results, then reads the source again for the real ones; a
// single element is read once, then its imaginary and its real part stored.
template <bool kOvf, class K>
void mulCOutOfPlace(const K kind, const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len) {
  const InlineParts<kOvf> parts(val);
  const uint8_t* s = bytes(pSrc);
  uint8_t* d = bytes(pDst);
  const size_t n = static_cast<size_t>(len);
  for (size_t g = 0; g < n / 4; ++g, s += 16, d += 16) {
    storeParts(d + 2, kind.words(parts.imaginary(loadParts(s), loadParts(s + 2))));
    storeParts(d, kind.words(parts.real(loadParts(s), loadParts(s + 2))));
  }
  for (size_t i = 0; i < n % 4; ++i, s += 4, d += 4) {
    const __m128i re = loadPart(s);
    const __m128i im = loadPart(s + 2);
    const __m128i wIm = kind.words(parts.imaginary(re, im));
    const __m128i wRe = kind.words(parts.real(re, im));
    storePart(d + 2, wIm);
    storePart(d, wRe);
  }
}

// The plain form for val.im other than -32768, the overflow-aware one for
// val.im = -32768.
template <class KPlain, class KOvf>
void mulCPath(bool ovf, const KPlain& plain, const KOvf& overflowAware, const nrx16sc* pSrc, nrx16sc val,
              nrx16sc* pDst, int len) {
  if (ovf) {
    mulCOutOfPlace<true>(overflowAware, pSrc, val, pDst, len);
  } else {
    mulCOutOfPlace<false>(plain, pSrc, val, pDst, len);
  }
}
template <class K>
void mulCPath(bool ovf, const K& kind, const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len) {
  mulCPath(ovf, kind, kind, pSrc, val, pDst, len);
}

}  // namespace

extern "C" {

// ---- Kernels ------------------------------------------------------------------

void ownsMulC_16sc_I(nrx16sc val, nrx16sc* pSrcDst, int len) {
  inPlace<11, 2, Ahead::kNta>(product(ConstLanes(val), Plain{}), pSrcDst, len);
}
void ownsMulC_16sc_I_1Sfs(nrx16sc val, nrx16sc* pSrcDst, int len) {
  inPlace<11, 2, Ahead::kNone>(product(ConstLanes(val), OneSfs{}), pSrcDst, len);
}
void ownsMulC_16sc_I_PosSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor) {
  inPlace<7, 1, Ahead::kNone>(product(ConstLanes(val), PosSfs(scaleFactor)), pSrcDst, len);
}
void ownsMulC_16sc_I_NegSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int shift) {
  pieceWalk(product(ConstLanes(val), NegSfs(shift)), pSrcDst, pSrcDst, pSrcDst, len);
}
void ownsMulC_16sc_I_Bound(nrx16sc val, nrx16sc* pSrcDst, int len) {
  inPlace<11, 2, Ahead::kNone>(product(ConstLanes(val), Bound{}), pSrcDst, len);
}

void ownsMulC_16sc_I_Ovf(nrx16sc val, nrx16sc* pSrcDst, int len) {
  inPlace<11, 2, Ahead::kNta, Moves::kEachInTurn>(product(ConstOvfLanes<true>(val), Plain{}), pSrcDst, len);
}
void ownsMulC_16sc_I_1OvfSfs(nrx16sc val, nrx16sc* pSrcDst, int len) {
  inPlace<11, 2, Ahead::kNone>(product(ConstOvfLanes<true>(val), OneSfs{}), pSrcDst, len);
}
void ownsMulC_16sc_I_PosOvfSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor) {
  inPlace<7, 1, Ahead::kNone>(product(ConstOvfLanes<true>(val), PosSfs(scaleFactor)), pSrcDst, len);
}
void ownsMulC_16sc_I_NegOvfSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int shift) {
  if (val.re == kMin16) {
    inPlace<11, 2, Ahead::kNta>(MinusMinusBounds{}, pSrcDst, len);
  } else {
    inPlace<7, 1, Ahead::kNone>(product(ConstOvfLanes<false>(val), NegSfs(shift)), pSrcDst, len);
  }
}
void ownsMulC_16sc_I_BoundOvf(nrx16sc val, nrx16sc* pSrcDst, int len) {
  if (val.re == kMin16) {
    inPlace<11, 2, Ahead::kNone>(MinusMinusBounds{}, pSrcDst, len);
  } else {
    inPlace<7, 1, Ahead::kNone>(product(ConstOvfLanes<false>(val), Bound{}), pSrcDst, len);
  }
}

// ---- Public functions -------------------------------------------------------------

nrxStatus nrxsMulC_16sc_ISfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor) {
  const bool ovf = val.im == kMin16;
  return scaledProduct<Family16sc>(
      len, scaleFactor,
      ScaledKernels{[&] { ovf ? ownsMulC_16sc_I_Ovf(val, pSrcDst, len) : ownsMulC_16sc_I(val, pSrcDst, len); },
                    [&] { ovf ? ownsMulC_16sc_I_1OvfSfs(val, pSrcDst, len) : ownsMulC_16sc_I_1Sfs(val, pSrcDst, len); },
                    [&](int sf) {
                      ovf ? ownsMulC_16sc_I_PosOvfSfs(val, pSrcDst, len, sf)
                          : ownsMulC_16sc_I_PosSfs(val, pSrcDst, len, sf);
                    },
                    [&](int k) {
                      ovf ? ownsMulC_16sc_I_NegOvfSfs(val, pSrcDst, len, k)
                          : ownsMulC_16sc_I_NegSfs(val, pSrcDst, len, k);
                    },
                    [&] { ovf ? ownsMulC_16sc_I_BoundOvf(val, pSrcDst, len) : ownsMulC_16sc_I_Bound(val, pSrcDst, len); },
                    [&] { return nrxsZero_16sc(pSrcDst, len); }},
      pSrcDst);
}

// A destination that is the source goes to the in-place form before any
// test; the other calls compute every kind here, with no constant shortcut.
nrxStatus nrxsMulC_16sc_Sfs(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len, int scaleFactor) {
  if (pDst == pSrc) return nrxsMulC_16sc_ISfs(val, pDst, len, scaleFactor);
  const bool ovf = val.im == kMin16;
  return scaledProduct<Family16sc>(
      len, scaleFactor,
      ScaledKernels{[&] { mulCPath(ovf, InlinePlain{}, pSrc, val, pDst, len); },
                    [&] { mulCPath(ovf, InlineOneAdd{}, InlineOneHalf{}, pSrc, val, pDst, len); },
                    [&](int sf) { mulCPath(ovf, InlinePos{PosSfs(sf)}, pSrc, val, pDst, len); },
                    [&](int k) { mulCPath(ovf, InlineNeg{_mm_cvtsi32_si128(k)}, pSrc, val, pDst, len); },
                    [&] { mulCPath(ovf, InlineBound{}, pSrc, val, pDst, len); },
                    [&] { return nrxsZero_16sc(pDst, len); }},
      pSrc, pDst);
}

}  // extern "C"
