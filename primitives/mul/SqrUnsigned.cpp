// Squares of 8-bit and 16-bit unsigned vectors with a scale factor: four
// public functions and two kernels, each choosing one computation per call
// and working in 16-bit lanes only.
//
// Squares round as floor((p + c) / 2^sf) with c = 2^(sf-1) - (sf mod 2):
// a tie needs p = 2^(sf-1) times an odd number, which for a square means
// odd sf and an odd square, 1 modulo 8, whose tie rounds down to the even
// neighbour.
#include <nrx.h>

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/mul/MulFrame.h"
#include "primitives/mul/MulLoops.h"
#include "primitives/mul/SqrIntKernels.h"

namespace {

using namespace nrx::mul;

inline __m128i allOnes() { return _mm_set1_epi32(-1); }
inline __m128i count(int n) { return _mm_cvtsi32_si128(n); }

// c = 2^(sf-1) - (sf mod 2).
constexpr int roundingAddend(int sf) { return (1 << (sf - 1)) - (sf & 1); }

template <size_t kElementBytes, size_t kVecs>
struct UnaryShape {
  static constexpr size_t kBytes = kElementBytes;
  static constexpr size_t kBlockVecs = kVecs;
  static constexpr bool kPlainLoadsWhen8 = false;
  static constexpr size_t kBigBlockVecs = 0;
};

// ---- 8u ----------------------------------------------------------------------------
// p <= 65025 fits a 16-bit lane; the lanes pack to bytes with unsigned
// saturation, which reads them as signed, so every lane stays below 0x8000.

// Bytes above t as all-ones bytes.
inline __m128i bytesAbove(__m128i x, __m128i t) {
  return _mm_xor_si128(_mm_cmpeq_epi8(_mm_subs_epu8(x, t), _mm_setzero_si128()), allOnes());
}

// The 16-bit squares of the bytes of x, packed back after f.
template <class F>
inline __m128i squaresPacked(__m128i x, F&& f) {
  const __m128i z = _mm_setzero_si128();
  const __m128i lo = _mm_unpacklo_epi8(x, z);
  const __m128i hi = _mm_unpackhi_epi8(x, z);
  return _mm_packus_epi16(f(_mm_mullo_epi16(lo, lo)), f(_mm_mullo_epi16(hi, hi)));
}

// 0 and -1 to -7: x first clamped to 16 (to 8 at -7), which changes no
// result, since every x from the clamp on gives 255 anyway; the square then
// shifted left by k (0 at scale factor 0) stays below 0x8000.
struct Square8uShift : UnaryShape<1, 2>, VectorwiseBlock<Square8uShift> {
  __m128i clamp;
  __m128i left;
  explicit Square8uShift(int k) : clamp(_mm_set1_epi8(k == 7 ? 8 : 16)), left(count(k)) {}
  __m128i vec(__m128i x) const {
    return squaresPacked(_mm_min_epu8(x, clamp), [&](__m128i p) { return _mm_sll_epi16(p, left); });
  }
};

// 1 to 3: truncation is the rounding there.
struct Square8uTruncate : UnaryShape<1, 2>, VectorwiseBlock<Square8uTruncate> {
  __m128i right;
  explicit Square8uTruncate(int sf) : right(count(sf)) {}
  __m128i vec(__m128i x) const {
    return squaresPacked(x, [&](__m128i p) { return _mm_srl_epi16(p, right); });
  }
};

// 4 to 9: p + c <= 65280, so the saturating add never saturates.
// 10 to 15: it may; above the largest x with p + c <= 65535 the saturated
// sum gives one less than the true quotient, and 1 is added.
template <size_t kVecs>
struct Square8uRound : UnaryShape<1, kVecs>, VectorwiseBlock<Square8uRound<kVecs>> {
  __m128i addend;
  __m128i right;
  __m128i threshold;
  bool corrects;
  Square8uRound(int sf, int t)
      : addend(_mm_set1_epi16(static_cast<short>(roundingAddend(sf)))),
        right(count(sf)),
        threshold(_mm_set1_epi8(static_cast<char>(t))),
        corrects(t < 255) {}
  __m128i vec(__m128i x) const {
    const __m128i q = squaresPacked(x, [&](__m128i p) { return _mm_srl_epi16(_mm_adds_epu16(p, addend), right); });
    return corrects ? _mm_sub_epi8(q, bytesAbove(x, threshold)) : q;
  }
};

// The largest x whose square plus c stays within 16 bits, for 10 to 15.
constexpr uint8_t kSquare8uThresholds[6] = {254, 253, 251, 247, 239, 221};

// 16: p / 65536 rounds to 1 exactly from x = 182 on (no square is 32768);
// 1 where x > 181. -8 and below: 255 where x is not 0.
struct Square8uAbove : UnaryShape<1, 1>, VectorwiseBlock<Square8uAbove> {
  __m128i threshold;
  __m128i value;
  Square8uAbove(uint8_t t, uint8_t v) : threshold(_mm_set1_epi8(static_cast<char>(t))), value(_mm_set1_epi8(static_cast<char>(v))) {}
  __m128i vec(__m128i x) const { return _mm_and_si128(bytesAbove(x, threshold), value); }
};

// 17 and above: every square is below half of 2^sf.
template <size_t kElementBytes>
struct Zeros : UnaryShape<kElementBytes, 1>, VectorwiseBlock<Zeros<kElementBytes>> {
  __m128i vec(__m128i) const { return _mm_setzero_si128(); }
};

// ---- 16u ---------------------------------------------------------------------------
// The square p <= 4294836225 as its high half ph and low half pl (the
// unsigned multiply-high and the multiply-low); a lane forced to 65535 is
// ORed with all ones.

struct Halves16 {
  __m128i ph;
  __m128i pl;
};

inline Halves16 squareHalves(__m128i x) { return Halves16{_mm_mulhi_epu16(x, x), _mm_mullo_epi16(x, x)}; }

// All ones where a lane is not 0.
inline __m128i nonZero16(__m128i v) { return _mm_xor_si128(_mm_cmpeq_epi16(v, _mm_setzero_si128()), allOnes()); }
// All ones where x > t, unsigned.
inline __m128i above16(__m128i x, __m128i t) { return nonZero16(_mm_subs_epu16(x, t)); }

// 0: pl, forced where x >= 256.
struct Square16uPlain : UnaryShape<2, 2>, VectorwiseBlock<Square16uPlain> {
  __m128i vec(__m128i x) const { return _mm_or_si128(_mm_mullo_epi16(x, x), nonZero16(_mm_srli_epi16(x, 8))); }
};

// p >> sf from both halves, forced where ph >> sf is not 0; 1 to 3 truncate
// (the rounding there), 4 to 15 first add c to pl with its carry into ph.
template <bool kRounds>
struct Square16uLow : UnaryShape<2, kRounds ? 1 : 2>, VectorwiseBlock<Square16uLow<kRounds>> {
  __m128i right;
  __m128i up;
  __m128i addend;
  __m128i carryBits;
  __m128i carryTest;
  explicit Square16uLow(int sf)
      : right(count(sf)),
        up(count(16 - sf)),
        addend(_mm_set1_epi16(static_cast<short>(kRounds ? roundingAddend(sf) : 0))),
        carryBits(count(kRounds ? sf - 1 : 0)),
        carryTest(_mm_set1_epi16(static_cast<short>(kRounds ? 0xFFFF >> (sf - 1) : 0))) {}
  __m128i vec(__m128i x) const {
    Halves16 h = squareHalves(x);
    if constexpr (kRounds) {
      // pl + c carries exactly when bits sf-1 to 15 of pl are all set (for
      // odd sf also at pl = 65536 - 2^(sf-1), the low half of no square).
      const __m128i carry = _mm_cmpeq_epi16(_mm_srl_epi16(h.pl, carryBits), carryTest);
      h.pl = _mm_add_epi16(h.pl, addend);
      h.ph = _mm_sub_epi16(h.ph, carry);
    }
    const __m128i q = _mm_or_si128(_mm_srl_epi16(h.pl, right), _mm_sll_epi16(h.ph, up));
    return _mm_or_si128(q, nonZero16(_mm_srl_epi16(h.ph, right)));
  }
};

// 16: ph, plus 1 where pl >= 32768 (no square is an odd multiple of 2^15).
// 17: (ph + 1 where pl is not 0) >> 1; the ties (pl = 0, ph odd) round down
// to the even neighbour.
struct Square16uHigh : UnaryShape<2, 2>, VectorwiseBlock<Square16uHigh> {
  bool at17;
  explicit Square16uHigh(int sf) : at17(sf == 17) {}
  __m128i vec(__m128i x) const {
    const Halves16 h = squareHalves(x);
    if (at17) return _mm_srli_epi16(_mm_sub_epi16(h.ph, nonZero16(h.pl)), 1);
    return _mm_add_epi16(h.ph, _mm_srli_epi16(h.pl, 15));
  }
};

// 18 to 31, from ph alone with s = sf - 16. Even sf: (ph + 2^(s-1),
// saturated) >> s, plus 1 above the largest x whose sum does not saturate.
// Odd sf: the addend 2^(s-1) - d, d = 1 where the low byte of x is 0 (only
// such x can square to a tie, which then rounds down); plus 1 where the
// sum saturated, which no square reaches without a carry.
struct Square16uTop : UnaryShape<2, 2>, VectorwiseBlock<Square16uTop> {
  __m128i right;
  __m128i addend;
  __m128i threshold;
  bool odd;
  Square16uTop(int sf, uint16_t t)
      : right(count(sf - 16)),
        addend(_mm_set1_epi16(static_cast<short>(1 << (sf - 17)))),
        threshold(_mm_set1_epi16(static_cast<short>(t))),
        odd((sf & 1) != 0) {}
  __m128i vec(__m128i x) const {
    const __m128i ph = _mm_mulhi_epu16(x, x);
    if (odd) {
      const __m128i lowByteZero = _mm_cmpeq_epi16(_mm_and_si128(x, _mm_set1_epi16(0xFF)), _mm_setzero_si128());
      const __m128i e = _mm_adds_epu16(ph, _mm_add_epi16(addend, lowByteZero));
      return _mm_sub_epi16(_mm_srl_epi16(e, right), _mm_cmpeq_epi16(e, allOnes()));
    }
    const __m128i q = _mm_srl_epi16(_mm_adds_epu16(ph, addend), right);
    return _mm_sub_epi16(q, above16(x, threshold));
  }
};

// The largest x for which ph + 2^(s-1) does not saturate, for 18, 20, ... 30.
constexpr uint16_t kSquare16uThresholds[7] = {65534, 65531, 65519, 65471, 65279, 64503, 61303};

// 32: 1 where x > 46340 (46340^2 < 2^31 <= 46341^2, no tie); -16 and below:
// 65535 where x is not 0.
struct Square16uAbove : UnaryShape<2, 1>, VectorwiseBlock<Square16uAbove> {
  __m128i threshold;
  __m128i value;
  Square16uAbove(uint16_t t, uint16_t v)
      : threshold(_mm_set1_epi16(static_cast<short>(t))), value(_mm_set1_epi16(static_cast<short>(v))) {}
  __m128i vec(__m128i x) const { return _mm_and_si128(above16(x, threshold), value); }
};

// -1 to -15: pl << k, forced above the largest x with p * 2^k <= 65535.
struct Square16uShift : UnaryShape<2, 2>, VectorwiseBlock<Square16uShift> {
  __m128i left;
  __m128i threshold;
  explicit Square16uShift(int k)
      : left(count(k)), threshold(_mm_set1_epi16(static_cast<short>(k % 2 == 0 ? 255 >> (k / 2) : 181 >> ((k - 1) / 2)))) {}
  __m128i vec(__m128i x) const {
    return _mm_or_si128(_mm_sll_epi16(_mm_mullo_epi16(x, x), left), above16(x, threshold));
  }
};

}  // namespace

extern "C" {

void ownnrxsSqr_8u(const uint8_t* pSrc, uint8_t* pDst, int len, int scaleFactor) {
  const int sf = scaleFactor;
  if (sf == 0) {
    runUnary(Square8uShift(0), pSrc, pDst, len);
  } else if (sf > 0 && sf <= 3) {
    runUnary(Square8uTruncate(sf), pSrc, pDst, len);
  } else if (sf > 3 && sf <= 9) {
    runUnary(Square8uRound<2>(sf, 255), pSrc, pDst, len);
  } else if (sf > 9 && sf <= 15) {
    runUnary(Square8uRound<1>(sf, kSquare8uThresholds[sf - 10]), pSrc, pDst, len);
  } else if (sf == 16) {
    runUnary(Square8uAbove(181, 1), pSrc, pDst, len);
  } else if (sf > 16) {
    runUnary(Zeros<1>{}, pSrc, pDst, len);
  } else if (sf >= -7) {
    runUnary(Square8uShift(-sf), pSrc, pDst, len);
  } else {
    runUnary(Square8uAbove(0, 255), pSrc, pDst, len);
  }
}

void ownnrxsSqr_16u(const uint16_t* pSrc, uint16_t* pDst, int len, int scaleFactor) {
  const int sf = scaleFactor;
  if (sf == 0) {
    runUnary(Square16uPlain{}, pSrc, pDst, len);
  } else if (sf > 0 && sf <= 3) {
    runUnary(Square16uLow<false>(sf), pSrc, pDst, len);
  } else if (sf > 3 && sf <= 15) {
    runUnary(Square16uLow<true>(sf), pSrc, pDst, len);
  } else if (sf == 16 || sf == 17) {
    runUnary(Square16uHigh(sf), pSrc, pDst, len);
  } else if (sf > 17 && sf <= 31) {
    runUnary(Square16uTop(sf, sf % 2 == 0 ? kSquare16uThresholds[(sf - 18) / 2] : 0), pSrc, pDst, len);
  } else if (sf == 32) {
    runUnary(Square16uAbove(46340, 1), pSrc, pDst, len);
  } else if (sf > 32) {
    runUnary(Zeros<2>{}, pSrc, pDst, len);
  } else if (sf >= -15) {
    runUnary(Square16uShift(-sf), pSrc, pDst, len);
  } else {
    runUnary(Square16uAbove(0, 65535), pSrc, pDst, len);
  }
}

nrxStatus nrxsSqr_8u_Sfs(const uint8_t* pSrc, uint8_t* pDst, int len, int scaleFactor) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_8u(pSrc, pDst, len, scaleFactor); }, pSrc, pDst);
}
nrxStatus nrxsSqr_8u_ISfs(uint8_t* pSrcDst, int len, int scaleFactor) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_8u(pSrcDst, pSrcDst, len, scaleFactor); }, pSrcDst);
}
nrxStatus nrxsSqr_16u_Sfs(const uint16_t* pSrc, uint16_t* pDst, int len, int scaleFactor) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_16u(pSrc, pDst, len, scaleFactor); }, pSrc, pDst);
}
nrxStatus nrxsSqr_16u_ISfs(uint16_t* pSrcDst, int len, int scaleFactor) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_16u(pSrcDst, pSrcDst, len, scaleFactor); }, pSrcDst);
}

}  // extern "C"
