// Squares of 16-bit signed and complex 16-bit vectors with a scale factor:
// four public functions, two range kernels and their SIMD cores.
#include <nrx.h>

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/core/CopySetKernels.h"
#include "primitives/mul/IntLanes.h"
#include "primitives/mul/IntScheme.h"
#include "primitives/mul/MulAccess.h"
#include "primitives/mul/MulFrame.h"
#include "primitives/mul/MulLoops.h"
#include "primitives/mul/SqrIntKernels.h"

namespace {

using namespace nrx::mul;

// ---- 16s -------------------------------------------------------------------------
// A square p of a 16s value lies in [0, 2^30]: each computation works on p
// in 32-bit lanes and packs with signed saturation, which is the clamp.

// The exact squares of the low and high four words: each word next to a
// zero word, multiplied and added with itself.
inline void squares16(__m128i v, __m128i& lo, __m128i& hi) {
  const __m128i z = _mm_setzero_si128();
  const __m128i a = _mm_unpacklo_epi16(v, z);
  const __m128i b = _mm_unpackhi_epi16(v, z);
  lo = _mm_madd_epi16(a, a);
  hi = _mm_madd_epi16(b, b);
}

template <class Op>
struct Square16sShape : VectorwiseBlock<Op> {
  static constexpr size_t kBytes = 2;
  static constexpr size_t kBlockVecs = 2;
  static constexpr bool kPlainLoadsWhen8 = false;
  static constexpr size_t kBigBlockVecs = 0;

  __m128i vec(__m128i v) const {
    __m128i lo;
    __m128i hi;
    squares16(v, lo, hi);
    const Op& op = static_cast<const Op&>(*this);
    return op.words(lo, hi);
  }
};

struct Square16sPlain : Square16sShape<Square16sPlain> {
  __m128i words(__m128i lo, __m128i hi) const { return _mm_packs_epi32(lo, hi); }
};

// At 1 truncation is the rounding: an odd square is 1 modulo 8, so half of
// it is a tie whose integer part is even.
struct Square16sHalf : Square16sShape<Square16sHalf> {
  __m128i words(__m128i lo, __m128i hi) const { return _mm_packs_epi32(_mm_srli_epi32(lo, 1), _mm_srli_epi32(hi, 1)); }
};

struct Square16sRound : Square16sShape<Square16sRound> {
  RoundLanes round;
  explicit Square16sRound(int sf) : round(sf) {}
  __m128i words(__m128i lo, __m128i hi) const { return _mm_packs_epi32(round.apply(lo), round.apply(hi)); }
};

// The clamped square shifted left within 16 bits, 32767 wherever it
// exceeds 32767 >> k.
struct Square16sShift : Square16sShape<Square16sShift> {
  __m128i count;
  __m128i limit;
  explicit Square16sShift(int k) : count(_mm_cvtsi32_si128(k)), limit(_mm_set1_epi16(static_cast<short>(32767 >> k))) {}
  __m128i words(__m128i lo, __m128i hi) const {
    const __m128i q = _mm_packs_epi32(lo, hi);
    const __m128i over = _mm_cmpgt_epi16(q, limit);
    return _mm_or_si128(_mm_andnot_si128(over, _mm_sll_epi16(q, count)), _mm_and_si128(over, _mm_set1_epi16(32767)));
  }
};

// ---- 16sc -----------------------------------------------------------------------
// For (re, im): s = re^2 + im^2 by a multiply-add of the element with
// itself (it wraps for (-32768, -32768)), pr = s - im^2 - im^2 in wrapping
// arithmetic (exact, as pr itself fits), and h = re * im. The imaginary
// part 2h is rounded as h by one less, so 2h, which needs 33 bits at the
// corner, is never formed.

struct ComplexParts {
  __m128i pr;
  __m128i h;
};

inline ComplexParts complexParts(__m128i v) {
  const __m128i imLow = _mm_srli_epi32(v, 16);  // (im, 0) in each lane
  const __m128i s = _mm_madd_epi16(v, v);
  const __m128i im2 = _mm_madd_epi16(imLow, imLow);
  return ComplexParts{_mm_sub_epi32(_mm_sub_epi32(s, im2), im2), _mm_madd_epi16(v, imLow)};
}

// 32-bit lanes clamped to 16 bits, in the low four words.
inline __m128i clampLow(__m128i lanes) { return _mm_packs_epi32(lanes, lanes); }
// Four words back in 32-bit lanes, with their sign.
inline __m128i widenLow(__m128i words) { return _mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16); }

// An op gives, for a vector of four elements, the real and the imaginary
// results as words in the low halves; the block interleaves two vectors'.
template <class Op>
struct Square16scShape {
  static constexpr size_t kBytes = 4;
  static constexpr size_t kBlockVecs = 2;
  static constexpr bool kPlainLoadsWhen8 = false;
  static constexpr size_t kBigBlockVecs = 0;

  __m128i vec(__m128i v) const {
    __m128i re;
    __m128i im;
    static_cast<const Op&>(*this).parts(complexParts(v), re, im);
    return _mm_unpacklo_epi16(re, im);
  }
  template <size_t kVecs>
  void block(__m128i* v) const {
    static_assert(kVecs == 2, "two vectors a block");
    const Op& op = static_cast<const Op&>(*this);
    __m128i re0;
    __m128i im0;
    __m128i re1;
    __m128i im1;
    op.parts(complexParts(v[0]), re0, im0);
    op.parts(complexParts(v[1]), re1, im1);
    const __m128i re = _mm_unpacklo_epi64(re0, re1);
    const __m128i im = _mm_unpacklo_epi64(im0, im1);
    v[0] = _mm_unpacklo_epi16(re, im);
    v[1] = _mm_unpackhi_epi16(re, im);
  }
};

// clamp(pr) and clamp(2 * clamp(h)), the doubling saturating.
struct Square16scPlain : Square16scShape<Square16scPlain> {
  void parts(const ComplexParts& p, __m128i& re, __m128i& im) const {
    re = clampLow(p.pr);
    const __m128i h = clampLow(p.h);
    im = _mm_adds_epi16(h, h);
  }
};

struct Square16scHalf : Square16scShape<Square16scHalf> {
  void parts(const ComplexParts& p, __m128i& re, __m128i& im) const {
    re = clampLow(roundOneLanes(p.pr));
    im = clampLow(p.h);
  }
};

// pr rounded by 2^sf, h by 2^(sf-1); at 31 neither sum overflows.
struct Square16scRound : Square16scShape<Square16scRound> {
  RoundLanes real;
  RoundLanes imag;
  explicit Square16scRound(int sf) : real(sf), imag(sf - 1) {}
  void parts(const ComplexParts& p, __m128i& re, __m128i& im) const {
    re = clampLow(real.apply(p.pr));
    im = clampLow(imag.apply(p.h));
  }
};

// clamp(clamp(pr) * 2^k) and clamp(clamp(2 * clamp(h)) * 2^k): a value
// beyond a bound stays beyond it when doubled or shifted, so the nested
// clamps give the clamp of the exact value.
struct Square16scShift : Square16scShape<Square16scShift> {
  __m128i count;
  explicit Square16scShift(int k) : count(_mm_cvtsi32_si128(k)) {}
  void parts(const ComplexParts& p, __m128i& re, __m128i& im) const {
    re = clampLow(_mm_sll_epi32(widenLow(clampLow(p.pr)), count));
    const __m128i h = clampLow(p.h);
    im = clampLow(_mm_sll_epi32(widenLow(_mm_adds_epi16(h, h)), count));
  }
};

// Zeros by 16-byte stores of 8 elements of W (an unsigned type of the
// element's width), then element by element.
template <typename W>
void storeZeros(void* pDst, int len) {
  uint8_t* d = bytes(pDst);
  size_t n = static_cast<size_t>(len);
  const __m128i z = _mm_setzero_si128();
  for (; n >= 8; n -= 8, d += 8 * sizeof(W)) {
    for (size_t i = 0; i < 8 * sizeof(W); i += 16) store<Store::kUnaligned>(d + i, z);
  }
  for (; n != 0; --n, d += sizeof(W)) storeUnaligned<W>(d, 0);
}

// One computation for the whole call, chosen by the scale factor: 0, 1,
// above 1, or the shift of a negative one.
template <class Plain, class Half, class Round, class Shift, typename T>
void runCore(const T* pSrc, T* pDst, int len, int sf) {
  if (sf == 0) {
    runUnary(Plain{}, pSrc, pDst, len);
  } else if (sf == 1) {
    runUnary(Half{}, pSrc, pDst, len);
  } else if (sf > 1) {
    runUnary(Round(sf), pSrc, pDst, len);
  } else {
    runUnary(Shift(-sf), pSrc, pDst, len);
  }
}

}  // namespace

extern "C" {

void ownnrxsSqr_16s_ASM(const int16_t* pSrc, int16_t* pDst, int len, int scaleFactor) {
  runCore<Square16sPlain, Square16sHalf, Square16sRound, Square16sShift>(pSrc, pDst, len, scaleFactor);
}

void ownnrxsSqr_16sc_ASM(const nrx16sc* pSrc, nrx16sc* pDst, int len, int scaleFactor) {
  runCore<Square16scPlain, Square16scHalf, Square16scRound, Square16scShift>(pSrc, pDst, len, scaleFactor);
}

// -14 to 30 through the core; above, every square is at most half of 2^sf
// and rounds to 0; at -15 and below every non-zero square saturates.
void ownnrxsSqr_16s(const int16_t* pSrc, int16_t* pDst, int len, int scaleFactor) {
  if (static_cast<uint32_t>(scaleFactor) + 14u <= 44u) {
    ownnrxsSqr_16s_ASM(pSrc, pDst, len, scaleFactor);
  } else if (scaleFactor > 0) {
    if (len > 48) {
      ownsZero_8u(bytes(pDst), 2 * static_cast<size_t>(len));
    } else {
      storeZeros<uint16_t>(pDst, len);
    }
  } else {
    const uint8_t* s = bytes(pSrc);
    uint8_t* d = bytes(pDst);
    auto one = [](int16_t x) { return static_cast<int16_t>(x != 0 ? 32767 : 0); };
    size_t n = static_cast<size_t>(len);
    for (; n >= 2; n -= 2, s += 4, d += 4) {
      const int16_t x0 = loadUnaligned<int16_t>(s);
      const int16_t x1 = loadUnaligned<int16_t>(s + 2);
      storeUnaligned<int16_t>(d, one(x0));
      storeUnaligned<int16_t>(d + 2, one(x1));
    }
    if (n != 0) storeUnaligned<int16_t>(d, one(loadUnaligned<int16_t>(s)));
  }
}

// -14 to 31 through the core. At 32 and above both parts round to 0; at
// -15 and below each part is the bound of its sign: pr = 0 exactly when
// |re| = |im|, and pi takes the sign of re * im.
void ownnrxsSqr_16sc(const nrx16sc* pSrc, nrx16sc* pDst, int len, int scaleFactor) {
  if (static_cast<uint32_t>(scaleFactor) + 14u <= 45u) {
    ownnrxsSqr_16sc_ASM(pSrc, pDst, len, scaleFactor);
  } else if (scaleFactor > 0) {
    storeZeros<uint32_t>(pDst, len);
  } else {
    const uint8_t* s = bytes(pSrc);
    uint8_t* d = bytes(pDst);
    for (size_t n = static_cast<size_t>(len); n != 0; --n, s += 4, d += 4) {
      const int32_t re = loadUnaligned<int16_t>(s);
      const int32_t im = loadUnaligned<int16_t>(s + 2);
      int16_t r;
      int16_t i;
      if (re == im) {
        r = 0;
        i = static_cast<int16_t>(re != 0 ? 32767 : 0);
      } else if (re == -im) {
        r = 0;
        i = -32768;
      } else {
        r = static_cast<int16_t>(re * re > im * im ? 32767 : -32768);
        i = boundValue<int16_t>(re, im);
      }
      storeUnaligned<int16_t>(d, r);
      storeUnaligned<int16_t>(d + 2, i);
    }
  }
}

nrxStatus nrxsSqr_16s_Sfs(const int16_t* pSrc, int16_t* pDst, int len, int scaleFactor) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_16s(pSrc, pDst, len, scaleFactor); }, pSrc, pDst);
}
nrxStatus nrxsSqr_16s_ISfs(int16_t* pSrcDst, int len, int scaleFactor) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_16s(pSrcDst, pSrcDst, len, scaleFactor); }, pSrcDst);
}
nrxStatus nrxsSqr_16sc_Sfs(const nrx16sc* pSrc, nrx16sc* pDst, int len, int scaleFactor) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_16sc(pSrc, pDst, len, scaleFactor); }, pSrc, pDst);
}
nrxStatus nrxsSqr_16sc_ISfs(nrx16sc* pSrcDst, int len, int scaleFactor) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_16sc(pSrcDst, pSrcDst, len, scaleFactor); }, pSrcDst);
}

}  // extern "C"
