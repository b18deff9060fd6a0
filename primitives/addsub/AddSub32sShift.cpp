// The 32-bit kernels for scale factors -30 to -1: Sat(r * 2^n), n = -sf,
// in 32-bit lanes. One wrapping add or subtract gives w; the sign s of the
// exact r comes from the operands by the kernel's sign rule; r fits after
// the shift exactly when its top n + 1 bits, under the headroom mask
// K = 0x80000000 >> n, all equal s. Then w << n, else the bound of s.
#include <nrx.h>

#include "primitives/addsub/AddSubKernels.h"
#include "primitives/addsub/Int32Ops.h"

using namespace nrx::addsub;

namespace {

struct ShiftParams {
  __m128i count;
  V headroom;
  V max = lanes(0x7FFFFFFFu);
  explicit ShiftParams(int32_t n)
      : count(_mm_cvtsi32_si128(n)), headroom(_mm_sra_epi32(lanes(0x80000000u), _mm_cvtsi32_si128(n))) {}

  // signWord has the sign of r in bit 31.
  NRX_ALWAYS_INLINE V select(V w, V signWord) const {
    const V s = _mm_srai_epi32(signWord, 31);
    const V fits = _mm_cmpeq_epi32(_mm_and_si128(w, headroom), _mm_and_si128(s, headroom));
    return _mm_or_si128(_mm_and_si128(fits, _mm_sll_epi32(w, count)), _mm_andnot_si128(fits, _mm_xor_si128(s, max)));
  }
};

// The general rules: for a + b the sign of w unless both operands share a
// sign (then theirs); for a - b the sign of w unless their signs differ
// (then the minuend's).
template <Side K>
struct ShiftTwo : Rule<K> {
  static constexpr int kSources = 2;
  ShiftParams q;
  explicit ShiftTwo(int32_t n) : Rule<K>{-n}, q(n) {}
  NRX_ALWAYS_INLINE V vec(V a, V b) const {
    const V x = _mm_xor_si128(a, b);
    if constexpr (K == Side::kAdd) {
      const V w = _mm_add_epi32(a, b);
      return q.select(w, _mm_or_si128(_mm_and_si128(x, w), _mm_andnot_si128(x, a)));
    } else {
      const V w = _mm_sub_epi32(a, b);
      return q.select(w, _mm_or_si128(_mm_and_si128(x, a), _mm_andnot_si128(x, w)));
    }
  }
};

// x - val with the sign of val known: val >= 0 makes every negative x give
// a negative r (x OR w), val < 0 every non-negative x a non-negative r
// (x AND w); otherwise nothing overflows.
template <bool ValNonNegative>
struct ShiftSubC : OnConstant<Side::kSub, false> {
  ShiftParams q;
  ShiftSubC(int32_t n, Constant k) : OnConstant{-n, k}, q(n) {}
  NRX_ALWAYS_INLINE V vec(V x) const {
    const V w = _mm_sub_epi32(x, c.v);
    return q.select(w, ValNonNegative ? _mm_or_si128(x, w) : _mm_and_si128(x, w));
  }
};

// val - x, the mirror with NOT x: NOT x AND w for val >= 0, NOT x OR w
// for val < 0.
template <bool ValNonNegative>
struct ShiftSubCRev : OnConstant<Side::kSub, true> {
  ShiftParams q;
  ShiftSubCRev(int32_t n, Constant k) : OnConstant{-n, k}, q(n) {}
  NRX_ALWAYS_INLINE V vec(V x) const {
    const V w = _mm_sub_epi32(c.v, x);
    const V sign = ValNonNegative ? _mm_andnot_si128(x, w) : _mm_or_si128(_mm_xor_si128(x, _mm_set1_epi32(-1)), w);
    return q.select(w, sign);
  }
};

template <int DstSrc>
void shiftSubC32s(int32_t val, const int32_t* x, int32_t* d, int len, int n) {
  if (val >= 0) {
    Walk32s::run<DstSrc>(ShiftSubC<true>(n, Constant(val)), d, one(x), len);
  } else {
    Walk32s::run<DstSrc>(ShiftSubC<false>(n, Constant(val)), d, one(x), len);
  }
}

template <int DstSrc>
void shiftSubCRev32s(int32_t val, const int32_t* x, int32_t* d, int len, int n) {
  if (val >= 0) {
    Walk32s::run<DstSrc>(ShiftSubCRev<true>(n, Constant(val)), d, one(x), len);
  } else {
    Walk32s::run<DstSrc>(ShiftSubCRev<false>(n, Constant(val)), d, one(x), len);
  }
}

}  // namespace

extern "C" {

void ownsAdd_32s_NegSfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int shift) {
  Walk32s::run<-1>(ShiftTwo<Side::kAdd>(shift), pDst, two(pSrc1, pSrc2), len);
}

void ownsAdd_32s_I_NegSfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int shift) {
  Walk32s::run<0>(ShiftTwo<Side::kAdd>(shift), pSrcDst, two<int32_t>(pSrcDst, pSrc), len);
}

void ownsSub_32s_NegSfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int shift) {
  Walk32s::run<-1>(ShiftTwo<Side::kSub>(shift), pDst, two(pSrc2, pSrc1), len);
}

void ownsSub_32s_I_NegSfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int shift) {
  Walk32s::run<0>(ShiftTwo<Side::kSub>(shift), pSrcDst, two<int32_t>(pSrcDst, pSrc), len);
}

void ownsAddC_32s_NegSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int shift) {
  Walk32s::run<-1>(ConstSecond<ShiftTwo<Side::kAdd>>(ShiftTwo<Side::kAdd>(shift), Constant(val)), pDst, one(pSrc),
                   len);
}

void ownsAddC_32s_I_NegSfs(int32_t val, int32_t* pSrcDst, int len, int shift) {
  Walk32s::run<0>(ConstSecond<ShiftTwo<Side::kAdd>>(ShiftTwo<Side::kAdd>(shift), Constant(val)), pSrcDst,
                  one(pSrcDst), len);
}

void ownsSubC_32s_NegSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int shift) {
  shiftSubC32s<-1>(val, pSrc, pDst, len, shift);
}

void ownsSubC_32s_I_NegSfs(int32_t val, int32_t* pSrcDst, int len, int shift) {
  shiftSubC32s<0>(val, pSrcDst, pSrcDst, len, shift);
}

void ownsSubCRev_32s_NegSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int shift) {
  shiftSubCRev32s<-1>(val, pSrc, pDst, len, shift);
}

void ownsSubCRev_32s_I_NegSfs(int32_t val, int32_t* pSrcDst, int len, int shift) {
  shiftSubCRev32s<0>(val, pSrcDst, pSrcDst, len, shift);
}

// The complex constants' two parts may differ in sign: general rules.

void ownsAddC_32sc_NegSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int shift) {
  Walk32sc::run<-1>(ConstSecond<ShiftTwo<Side::kAdd>>(ShiftTwo<Side::kAdd>(shift), Constant(val)), pDst, one(pSrc),
                    len);
}

void ownsAddC_32sc_I_NegSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int shift) {
  Walk32sc::run<0>(ConstSecond<ShiftTwo<Side::kAdd>>(ShiftTwo<Side::kAdd>(shift), Constant(val)), pSrcDst,
                   one(pSrcDst), len);
}

void ownsSubC_32sc_NegSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int shift) {
  Walk32sc::run<-1>(ConstSecond<ShiftTwo<Side::kSub>>(ShiftTwo<Side::kSub>(shift), Constant(val)), pDst, one(pSrc),
                    len);
}

void ownsSubC_32sc_I_NegSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int shift) {
  Walk32sc::run<0>(ConstSecond<ShiftTwo<Side::kSub>>(ShiftTwo<Side::kSub>(shift), Constant(val)), pSrcDst,
                   one(pSrcDst), len);
}

void ownsSubCRev_32sc_NegSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int shift) {
  Walk32sc::run<-1>(ConstFirst<ShiftTwo<Side::kSub>>(ShiftTwo<Side::kSub>(shift), Constant(val)), pDst, one(pSrc),
                    len);
}

void ownsSubCRev_32sc_I_NegSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int shift) {
  Walk32sc::run<0>(ConstFirst<ShiftTwo<Side::kSub>>(ShiftTwo<Side::kSub>(shift), Constant(val)), pSrcDst,
                   one(pSrcDst), len);
}

}  // extern "C"
