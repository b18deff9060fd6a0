// The 32-bit kernels at scale factor 0 (saturating) and 1 (halving with
// ties to even), for 32s and for 32sc with a complex constant. Each method
// stays in 32-bit lanes: the saturating ones find the overflow from the
// operands' order and the wrapped sign, the halving ones add the halves of
// the operands and correct by their low bits.
#include <nrx.h>

#include "primitives/addsub/AddSubKernels.h"
#include "primitives/addsub/Int32Ops.h"

using namespace nrx::addsub;

namespace {

constexpr uint32_t kSignBit = 0x80000000u;
constexpr uint32_t kMax = 0x7FFFFFFFu;
constexpr uint32_t kAllButLow = 0xFFFFFFFEu;

// Sat(a - b): the wrapped difference, or the bound where its sign is not
// the sign of a > b.
struct DiffSelect : Rule<Side::kSub> {
  static constexpr int kSources = 2;
  V sign = lanes(kSignBit);
  DiffSelect() : Rule{0} {}
  NRX_ALWAYS_INLINE V vec(V a, V b) const {
    const V d = _mm_sub_epi32(a, b);
    const V g = _mm_cmpgt_epi32(a, b);  // r > 0
    const V o = _mm_xor_si128(_mm_cmpgt_epi32(d, _mm_setzero_si128()), g);
    const V t = _mm_xor_si128(g, sign);
    return _mm_or_si128(_mm_and_si128(t, o), _mm_andnot_si128(o, d));
  }
};

// Sat(a + b).
struct SumSelect : Rule<Side::kAdd> {
  static constexpr int kSources = 2;
  V sign = lanes(kSignBit);
  SumSelect() : Rule{0} {}
  NRX_ALWAYS_INLINE V vec(V a, V b) const { return saturatingSum32(a, b, sign); }
};

// RoundShift(a + b, 1): the halves' sum plus one where at least two of the
// two low bits and the sum's parity are set.
struct HalvedSum : Rule<Side::kAdd> {
  static constexpr int kSources = 2;
  V one = lanes(1);
  HalvedSum() : Rule{1} {}
  NRX_ALWAYS_INLINE V vec(V a, V b) const {
    const V h = _mm_add_epi32(_mm_srai_epi32(a, 1), _mm_srai_epi32(b, 1));
    const V bits = _mm_add_epi32(_mm_add_epi32(_mm_and_si128(a, one), _mm_and_si128(b, one)), _mm_and_si128(h, one));
    return _mm_add_epi32(h, _mm_srli_epi32(bits, 1));
  }
};

// Sat(RoundShift(a - b, 1)): the halves' difference, moved to the even
// neighbour when r is odd; h = MAX with a rounding up is the one saturation.
struct HalvedDiff : Rule<Side::kSub> {
  static constexpr int kSources = 2;
  V one = lanes(1);
  V max = lanes(kMax);
  HalvedDiff() : Rule{1} {}
  NRX_ALWAYS_INLINE V vec(V a, V b) const {
    const V h = _mm_sub_epi32(_mm_srai_epi32(a, 1), _mm_srai_epi32(b, 1));
    const V h0 = _mm_and_si128(h, one);
    const V up = _mm_and_si128(_mm_andnot_si128(b, a), h0);
    const V down = _mm_and_si128(_mm_xor_si128(a, b), h0);
    const V upAgain = _mm_and_si128(up, _mm_cmplt_epi32(h, max));
    return _mm_sub_epi32(_mm_add_epi32(_mm_add_epi32(h, up), upAgain), down);
  }
};

// x + val at sf 1 with val's half taken once; one loop set per parity.
template <bool OddVal>
struct HalvedSumByParity : OnConstant<Side::kAdd, false> {
  V one = lanes(1);
  V half;
  explicit HalvedSumByParity(Constant k) : OnConstant{1, k}, half(_mm_srai_epi32(k.v, 1)) {}
  NRX_ALWAYS_INLINE V vec(V x) const {
    const V h = _mm_add_epi32(_mm_srai_epi32(x, 1), half);
    const V carry = OddVal ? _mm_or_si128(x, h) : _mm_and_si128(x, h);
    return _mm_add_epi32(h, _mm_and_si128(carry, one));
  }
};

// The three classes of a constant for the halved SubC and SubCRev.
enum class ValClass { kOdd, kEven, kExtreme };

// x - val at sf 1: odd val, even val other than MIN, and MIN, where x = MAX
// saturates.
template <ValClass C>
struct HalvedSubCByClass : OnConstant<Side::kSub, false> {
  V one = lanes(1);
  V max = lanes(kMax);
  V half;
  explicit HalvedSubCByClass(Constant k) : OnConstant{1, k}, half(_mm_srai_epi32(k.v, 1)) {}
  NRX_ALWAYS_INLINE V vec(V x) const {
    const V h = _mm_sub_epi32(_mm_srai_epi32(x, 1), half);
    if constexpr (C == ValClass::kOdd) {
      return _mm_sub_epi32(h, _mm_and_si128(_mm_andnot_si128(x, h), one));
    } else if constexpr (C == ValClass::kEven) {
      return _mm_add_epi32(h, _mm_and_si128(_mm_and_si128(x, h), one));
    } else {
      const V inc = _mm_and_si128(_mm_and_si128(x, h), one);
      return _mm_add_epi32(h, _mm_and_si128(inc, _mm_cmplt_epi32(x, max)));
    }
  }
};

// val - x at sf 1: even val, odd val other than MAX, and MAX, where
// x = MIN saturates.
template <ValClass C>
struct HalvedSubCRevByClass : OnConstant<Side::kSub, true> {
  V one = lanes(1);
  V min = lanes(kSignBit);
  V half;
  explicit HalvedSubCRevByClass(Constant k) : OnConstant{1, k}, half(_mm_srai_epi32(k.v, 1)) {}
  NRX_ALWAYS_INLINE V vec(V x) const {
    const V h = _mm_sub_epi32(half, _mm_srai_epi32(x, 1));
    if constexpr (C == ValClass::kEven) {
      return _mm_sub_epi32(h, _mm_and_si128(_mm_and_si128(x, h), one));
    } else if constexpr (C == ValClass::kOdd) {
      return _mm_add_epi32(h, _mm_and_si128(_mm_andnot_si128(x, h), one));
    } else {
      const V inc = _mm_and_si128(_mm_andnot_si128(x, h), one);
      return _mm_add_epi32(h, _mm_and_si128(inc, _mm_cmpgt_epi32(x, min)));
    }
  }
};

// The halved difference of complex SubC: with K = 0xFFFFFFFE | val, NOT K
// AND x is x0 AND NOT val0 and (x XOR K) AND 1 is x0 XOR val0.
struct HalvedSubC32sc : OnConstant<Side::kSub, false> {
  V one = lanes(1);
  V max = lanes(kMax);
  V half;
  V k;
  explicit HalvedSubC32sc(Constant c)
      : OnConstant{1, c}, half(_mm_srai_epi32(c.v, 1)), k(_mm_or_si128(lanes(kAllButLow), c.v)) {}
  NRX_ALWAYS_INLINE V vec(V x) const {
    const V h = _mm_sub_epi32(_mm_srai_epi32(x, 1), half);
    const V up = _mm_and_si128(_mm_andnot_si128(k, x), h);
    const V down = _mm_and_si128(_mm_and_si128(_mm_xor_si128(x, k), one), h);
    const V upAgain = _mm_and_si128(up, _mm_cmplt_epi32(h, max));
    return _mm_sub_epi32(_mm_add_epi32(_mm_add_epi32(h, up), upAgain), down);
  }
};

// The halved difference of complex SubCRev, with val's low bits taken once.
struct HalvedSubCRev32sc : OnConstant<Side::kSub, true> {
  V one = lanes(1);
  V max = lanes(kMax);
  V half;
  V low;
  explicit HalvedSubCRev32sc(Constant c)
      : OnConstant{1, c}, half(_mm_srai_epi32(c.v, 1)), low(_mm_and_si128(c.v, one)) {}
  NRX_ALWAYS_INLINE V vec(V x) const {
    const V h = _mm_sub_epi32(half, _mm_srai_epi32(x, 1));
    const V h0 = _mm_and_si128(h, one);
    const V up = _mm_and_si128(_mm_andnot_si128(x, low), h0);
    const V down = _mm_and_si128(_mm_xor_si128(low, x), h0);
    const V upAgain = _mm_and_si128(up, _mm_cmplt_epi32(h, max));
    return _mm_sub_epi32(_mm_add_epi32(_mm_add_epi32(h, up), upAgain), down);
  }
};

template <int DstSrc>
void halvedSubC32s(int32_t val, const int32_t* x, int32_t* d, int len) {
  const Constant k(val);
  if (val & 1) {
    Walk32s::run<DstSrc>(HalvedSubCByClass<ValClass::kOdd>(k), d, one(x), len);
  } else if (val != INT32_MIN) {
    Walk32s::run<DstSrc>(HalvedSubCByClass<ValClass::kEven>(k), d, one(x), len);
  } else {
    Walk32s::run<DstSrc>(HalvedSubCByClass<ValClass::kExtreme>(k), d, one(x), len);
  }
}

template <int DstSrc>
void halvedSubCRev32s(int32_t val, const int32_t* x, int32_t* d, int len) {
  const Constant k(val);
  if ((val & 1) == 0) {
    Walk32s::run<DstSrc>(HalvedSubCRevByClass<ValClass::kEven>(k), d, one(x), len);
  } else if (val != INT32_MAX) {
    Walk32s::run<DstSrc>(HalvedSubCRevByClass<ValClass::kOdd>(k), d, one(x), len);
  } else {
    Walk32s::run<DstSrc>(HalvedSubCRevByClass<ValClass::kExtreme>(k), d, one(x), len);
  }
}

template <int DstSrc>
void halvedAddC32s(int32_t val, const int32_t* x, int32_t* d, int len) {
  const Constant k(val);
  if (val & 1) {
    Walk32s::run<DstSrc>(HalvedSumByParity<true>(k), d, one(x), len);
  } else {
    Walk32s::run<DstSrc>(HalvedSumByParity<false>(k), d, one(x), len);
  }
}

}  // namespace

extern "C" {

// ---- Scale factor 0 ----

void ownsAdd_32s(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len) {
  Walk32s::run<-1>(SumSelect{}, pDst, two(pSrc1, pSrc2), len);
}

void ownsAdd_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len) {
  Walk32s::run<0>(SumSelect{}, pSrcDst, two<int32_t>(pSrcDst, pSrc), len);
}

void ownsSub_32s(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len) {
  Walk32s::run<-1>(DiffSelect{}, pDst, two(pSrc2, pSrc1), len);
}

void ownsSub_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len) {
  Walk32s::run<0>(DiffSelect{}, pSrcDst, two<int32_t>(pSrcDst, pSrc), len);
}

void ownsAddC_32s(const int32_t* pSrc, int32_t val, int32_t* pDst, int len) {
  Walk32s::run<-1>(ConstSecond<SumSelect>({}, Constant(val)), pDst, one(pSrc), len);
}

void ownsAddC_32s_I(int32_t val, int32_t* pSrcDst, int len) {
  Walk32s::run<0>(ConstSecond<SumSelect>({}, Constant(val)), pSrcDst, one(pSrcDst), len);
}

void ownsSubC_32s(const int32_t* pSrc, int32_t val, int32_t* pDst, int len) {
  Walk32s::run<-1>(ConstSecond<DiffSelect>({}, Constant(val)), pDst, one(pSrc), len);
}

void ownsSubC_32s_I(int32_t val, int32_t* pSrcDst, int len) {
  Walk32s::run<0>(ConstSecond<DiffSelect>({}, Constant(val)), pSrcDst, one(pSrcDst), len);
}

void ownsSubCRev_32s(const int32_t* pSrc, int32_t val, int32_t* pDst, int len) {
  Walk32s::run<-1>(ConstFirst<DiffSelect>({}, Constant(val)), pDst, one(pSrc), len);
}

void ownsSubCRev_32s_I(int32_t val, int32_t* pSrcDst, int len) {
  Walk32s::run<0>(ConstFirst<DiffSelect>({}, Constant(val)), pSrcDst, one(pSrcDst), len);
}

void ownsAddC_32sc(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len) {
  Walk32sc::run<-1>(ConstSecond<SumSelect>({}, Constant(val)), pDst, one(pSrc), len);
}

void ownsAddC_32sc_I(nrx32sc val, nrx32sc* pSrcDst, int len) {
  Walk32sc::run<0>(ConstSecond<SumSelect>({}, Constant(val)), pSrcDst, one(pSrcDst), len);
}

void ownsSubC_32sc(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len) {
  Walk32sc::run<-1>(ConstSecond<DiffSelect>({}, Constant(val)), pDst, one(pSrc), len);
}

void ownsSubC_32sc_I(nrx32sc val, nrx32sc* pSrcDst, int len) {
  Walk32sc::run<0>(ConstSecond<DiffSelect>({}, Constant(val)), pSrcDst, one(pSrcDst), len);
}

void ownsSubCRev_32sc(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len) {
  Walk32sc::run<-1>(ConstFirst<DiffSelect>({}, Constant(val)), pDst, one(pSrc), len);
}

void ownsSubCRev_32sc_I(nrx32sc val, nrx32sc* pSrcDst, int len) {
  Walk32sc::run<0>(ConstFirst<DiffSelect>({}, Constant(val)), pSrcDst, one(pSrcDst), len);
}

// ---- Scale factor 1 ----

void ownsAdd_32s_1Sfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len) {
  Walk32s::run<-1>(HalvedSum{}, pDst, two(pSrc1, pSrc2), len);
}

void ownsAdd_32s_I_1Sfs(const int32_t* pSrc, int32_t* pSrcDst, int len) {
  Walk32s::run<0>(HalvedSum{}, pSrcDst, two<int32_t>(pSrcDst, pSrc), len);
}

void ownsSub_32s_1Sfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len) {
  Walk32s::run<-1>(HalvedDiff{}, pDst, two(pSrc2, pSrc1), len);
}

void ownsSub_32s_I_1Sfs(const int32_t* pSrc, int32_t* pSrcDst, int len) {
  Walk32s::run<0>(HalvedDiff{}, pSrcDst, two<int32_t>(pSrcDst, pSrc), len);
}

void ownsAddC_32s_1Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len) {
  halvedAddC32s<-1>(val, pSrc, pDst, len);
}

void ownsAddC_32s_I_1Sfs(int32_t val, int32_t* pSrcDst, int len) { halvedAddC32s<0>(val, pSrcDst, pSrcDst, len); }

void ownsSubC_32s_1Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len) {
  halvedSubC32s<-1>(val, pSrc, pDst, len);
}

void ownsSubC_32s_I_1Sfs(int32_t val, int32_t* pSrcDst, int len) { halvedSubC32s<0>(val, pSrcDst, pSrcDst, len); }

void ownsSubCRev_32s_1Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len) {
  halvedSubCRev32s<-1>(val, pSrc, pDst, len);
}

void ownsSubCRev_32s_I_1Sfs(int32_t val, int32_t* pSrcDst, int len) {
  halvedSubCRev32s<0>(val, pSrcDst, pSrcDst, len);
}

void ownsAddC_32sc_1Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len) {
  Walk32sc::run<-1>(ConstSecond<HalvedSum>({}, Constant(val)), pDst, one(pSrc), len);
}

void ownsAddC_32sc_I_1Sfs(nrx32sc val, nrx32sc* pSrcDst, int len) {
  Walk32sc::run<0>(ConstSecond<HalvedSum>({}, Constant(val)), pSrcDst, one(pSrcDst), len);
}

void ownsSubC_32sc_1Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len) {
  Walk32sc::run<-1>(HalvedSubC32sc(Constant(val)), pDst, one(pSrc), len);
}

void ownsSubC_32sc_I_1Sfs(nrx32sc val, nrx32sc* pSrcDst, int len) {
  Walk32sc::run<0>(HalvedSubC32sc(Constant(val)), pSrcDst, one(pSrcDst), len);
}

void ownsSubCRev_32sc_1Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len) {
  Walk32sc::run<-1>(HalvedSubCRev32sc(Constant(val)), pDst, one(pSrc), len);
}

void ownsSubCRev_32sc_I_1Sfs(nrx32sc val, nrx32sc* pSrcDst, int len) {
  Walk32sc::run<0>(HalvedSubCRev32sc(Constant(val)), pSrcDst, one(pSrcDst), len);
}

}  // extern "C"
