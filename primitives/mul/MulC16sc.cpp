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
  __m128i forIm;  // (val.im, val.re)
  __m128i forRe;  // (val.re, -val.im)
  explicit ConstLanes(nrx16sc v) : forIm(pairWords(v.im, v.re)), forRe(pairWords(v.re, -v.im)) {}
  void lanes(__m128i x, __m128i, __m128i& re, __m128i& im) const {
    im = _mm_madd_epi16(x, forIm);
    re = _mm_madd_epi16(x, forRe);
  }
};

// val.im = -32768: the real part through NOT s.im plus val.im, the
// imaginary 0x80000000 replaced where val.re may be -32768 too.
template <bool kReplace>
struct ConstOvfLanes {
  __m128i forIm;  // (val.im, val.re)
  __m128i forRe;  // (val.re, val.im)
  __m128i valIm;
  explicit ConstOvfLanes(nrx16sc v)
      : forIm(pairWords(v.im, v.re)), forRe(pairWords(v.re, v.im)), valIm(_mm_set1_epi32(v.im)) {}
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
  __m128i words(__m128i x, __m128i) const {
    const __m128i swapped = swapParts(x);
    const __m128i dRe = _mm_subs_epi16(swapped, x);
    const __m128i dIm = _mm_subs_epi16(_mm_setzero_si128(), _mm_adds_epi16(x, swapped));
    const __m128i low = _mm_set1_epi32(0xFFFF);
    return signBounds16(_mm_or_si128(_mm_and_si128(dRe, low), _mm_andnot_si128(low, dIm)));
  }
};

template <size_t kL, size_t kVecs, Ahead kAhead, class Op>
void inPlace(const Op& op, nrx16sc* p, int len) {
  vectorWalk<kL, kVecs, kAhead>(op, p, p, p, len);
}

// ---- The out-of-place paths ----------------------------------------------------
// Each part of up to four elements in the low half of a 32-bit lane, so a
// multiply-add forms one exact product; r (four lanes) to four words.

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
struct InlineBound {
  __m128i words(__m128i r) const { return signBounds16(_mm_packs_epi32(r, r)); }
};

template <bool kOvf>
struct InlineParts {
  __m128i valRe;  // val.re in the low half of each lane
  __m128i valIm;
  explicit InlineParts(nrx16sc v)
      : valRe(_mm_set1_epi32(static_cast<uint16_t>(v.re))), valIm(_mm_set1_epi32(static_cast<uint16_t>(v.im))) {}
  static __m128i re(__m128i x) { return _mm_and_si128(x, _mm_set1_epi32(0xFFFF)); }
  static __m128i im(__m128i x) { return _mm_srli_epi32(x, 16); }
  __m128i imaginary(__m128i x) const {
    const __m128i r = _mm_add_epi32(_mm_madd_epi16(re(x), valIm), _mm_madd_epi16(im(x), valRe));
    if constexpr (kOvf) {
      const __m128i m = _mm_set1_epi32(INT32_MIN);
      return _mm_blendv_epi8(r, _mm_set1_epi32(INT32_MAX), _mm_cmpeq_epi32(r, m));
    } else {
      return r;
    }
  }
  __m128i real(__m128i x) const {
    return _mm_sub_epi32(_mm_madd_epi16(re(x), valRe), _mm_madd_epi16(im(x), valIm));
  }
};

// Groups of 4 from element 0, then single elements. A group stores its
// imaginary results, then reads the source again for the real ones.
template <bool kOvf, class K>
void mulCOutOfPlace(const K& kind, const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len) {
  const InlineParts<kOvf> parts(val);
  const uint8_t* s = bytes(pSrc);
  uint8_t* d = bytes(pDst);
  const size_t n = static_cast<size_t>(len);
  const size_t groups = n < 4 ? 0 : n / 4;
  alignas(16) int16_t w[8];
  for (size_t g = 0; g < groups; ++g, s += 16, d += 16) {
    _mm_store_si128(reinterpret_cast<__m128i*>(w), kind.words(parts.imaginary(load<Load::kUnaligned, __m128i>(s))));
    for (size_t i = 0; i < 4; ++i) st<int16_t>(d + 4 * i + 2, w[i]);
    _mm_store_si128(reinterpret_cast<__m128i*>(w), kind.words(parts.real(load<Load::kUnaligned, __m128i>(s))));
    for (size_t i = 0; i < 4; ++i) st<int16_t>(d + 4 * i, w[i]);
  }
  for (size_t i = groups * 4; i < n; ++i, s += 4, d += 4) {
    const __m128i x = _mm_cvtsi32_si128(ld<int32_t>(s));
    const __m128i im = kind.words(parts.imaginary(x));
    const __m128i re = kind.words(parts.real(x));
    st<int16_t>(d + 2, static_cast<int16_t>(_mm_extract_epi16(im, 0)));
    st<int16_t>(d, static_cast<int16_t>(_mm_extract_epi16(re, 0)));
  }
}

template <class K>
void mulCPath(bool ovf, const K& kind, const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len) {
  if (ovf) {
    mulCOutOfPlace<true>(kind, pSrc, val, pDst, len);
  } else {
    mulCOutOfPlace<false>(kind, pSrc, val, pDst, len);
  }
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
  inPlace<11, 2, Ahead::kNta>(product(ConstOvfLanes<true>(val), Plain{}), pSrcDst, len);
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
                    [&] {
                      if (ovf) {
                        mulCOutOfPlace<true>(InlineOneHalf{}, pSrc, val, pDst, len);
                      } else {
                        mulCOutOfPlace<false>(InlineOneAdd{}, pSrc, val, pDst, len);
                      }
                    },
                    [&](int sf) { mulCPath(ovf, InlinePos{PosSfs(sf)}, pSrc, val, pDst, len); },
                    [&](int k) { mulCPath(ovf, InlineNeg{_mm_cvtsi32_si128(k)}, pSrc, val, pDst, len); },
                    [&] { mulCPath(ovf, InlineBound{}, pSrc, val, pDst, len); },
                    [&] { return nrxsZero_16sc(pDst, len); }},
      pSrc, pDst);
}

}  // extern "C"
