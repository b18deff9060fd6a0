// The 32-bit kernels for scale factors 2 to 32: r / 2^sf rounded half to
// even in 32-bit lanes. Each operand splits into its upper thirty bits
// (x >> 2) and its two low bits, r = 4h + l; sf = 2 rounds on l with the
// parity of h + l / 4, sf >= 3 adds the bias d = 2^(sf-1) - 1 and bit
// sf - 2 of h to l and shifts h + L / 4 by sf - 2. Every kernel holds both
// methods and picks one per call.
#include <nrx.h>

#include "primitives/addsub/AddSubKernels.h"
#include "primitives/addsub/Int32Ops.h"

using namespace nrx::addsub;

namespace {

// Which operand is the constant, if any, and on which side.
enum class Shape { kTwo, kAddC, kSubC, kSubCRev };

constexpr Side sideOf(Shape s, Side twoSide) {
  return s == Shape::kTwo ? twoSide : (s == Shape::kAddC ? Side::kAdd : Side::kSub);
}

// The per-call values: the shift n = sf - 2 as a lane count and the bias.
struct RoundParams {
  int32_t sf;
  V one = lanes(1);
  V three = lanes(3);
  __m128i count;
  V bias;
  explicit RoundParams(int32_t scale)
      : sf(scale),
        count(_mm_cvtsi32_si128(scale - 2)),
        // 2^(sf-1) - 1 as 1 << n << 1, less 1: at sf = 32 it is 2^31 - 1.
        bias(lanes((1u << (scale - 2) << 1) - 1u)) {}

  // The result from h and the low-bit sum l (sf = 2) or from h and L
  // without its parity term (sf >= 3).
  template <bool Sf2, Side K>
  NRX_ALWAYS_INLINE V finish(V h, V low) const {
    if constexpr (Sf2) {
      const V p = _mm_and_si128(_mm_add_epi32(h, _mm_srli_epi32(low, 2)), one);
      const V t = _mm_add_epi32(_mm_add_epi32(low, one), p);
      return _mm_add_epi32(h, K == Side::kAdd ? _mm_srli_epi32(t, 2) : _mm_srai_epi32(t, 2));
    } else {
      const V p = _mm_and_si128(_mm_srl_epi32(h, count), one);
      const V big = _mm_add_epi32(low, p);  // L, read unsigned
      return _mm_sra_epi32(_mm_add_epi32(h, _mm_srli_epi32(big, 2)), count);
    }
  }
};

template <Side K>
NRX_ALWAYS_INLINE V addOrSub(V a, V b) {
  return K == Side::kAdd ? _mm_add_epi32(a, b) : _mm_sub_epi32(a, b);
}

// Two sources, d added per element on the sf >= 3 path.
template <Side K, bool Sf2>
struct RoundTwo : Rule<K> {
  static constexpr int kSources = 2;
  RoundParams q;
  explicit RoundTwo(int32_t sf) : Rule<K>{sf}, q(sf) {}
  NRX_ALWAYS_INLINE V vec(V a, V b) const {
    const V h = addOrSub<K>(_mm_srai_epi32(a, 2), _mm_srai_epi32(b, 2));
    V l = addOrSub<K>(_mm_and_si128(a, q.three), _mm_and_si128(b, q.three));
    if constexpr (!Sf2) l = _mm_add_epi32(l, q.bias);
    return q.template finish<Sf2, K>(h, l);
  }
};

// A constant operand split once per call into V = val >> 2 and v = val & 3,
// with d folded into v on the sf >= 3 path (v + d, or v - d for SubC).
template <Shape S, bool Sf2>
struct RoundConst : OnConstant<sideOf(S, Side::kAdd), S == Shape::kSubCRev> {
  static constexpr Side kSide = sideOf(S, Side::kAdd);
  RoundParams q;
  V high;
  V low;
  RoundConst(int32_t sf, Constant k)
      : OnConstant<kSide, S == Shape::kSubCRev>{sf, k}, q(sf), high(_mm_srai_epi32(k.v, 2)) {
    const V v = _mm_and_si128(k.v, q.three);
    if constexpr (Sf2) {
      low = v;
    } else if constexpr (S == Shape::kSubC) {
      low = _mm_sub_epi32(v, q.bias);
    } else {
      low = _mm_add_epi32(v, q.bias);
    }
  }
  NRX_ALWAYS_INLINE V vec(V x) const {
    const V xh = _mm_srai_epi32(x, 2);
    const V xl = _mm_and_si128(x, q.three);
    if constexpr (S == Shape::kAddC) {
      return q.template finish<Sf2, kSide>(_mm_add_epi32(xh, high), _mm_add_epi32(xl, low));
    } else if constexpr (S == Shape::kSubC) {
      return q.template finish<Sf2, kSide>(_mm_sub_epi32(xh, high), _mm_sub_epi32(xl, low));
    } else {
      return q.template finish<Sf2, kSide>(_mm_sub_epi32(high, xh), _mm_sub_epi32(low, xl));
    }
  }
};

// One walk per method, chosen by sf = 2.
template <class W, int DstSrc, Side K>
void roundTwo(void* d, Sources<2> s, int len, int sf) {
  if (sf == 2) {
    W::template run<DstSrc>(RoundTwo<K, true>(sf), d, s, len);
  } else {
    W::template run<DstSrc>(RoundTwo<K, false>(sf), d, s, len);
  }
}

template <class W, int DstSrc, Shape S, class C, class P>
void roundConst(C val, const P* x, void* d, int len, int sf) {
  const Constant k(val);
  if (sf == 2) {
    W::template run<DstSrc>(RoundConst<S, true>(sf, k), d, one(x), len);
  } else {
    W::template run<DstSrc>(RoundConst<S, false>(sf, k), d, one(x), len);
  }
}

}  // namespace

extern "C" {

void ownsAdd_32s_PosSfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int scaleFactor) {
  roundTwo<Walk32s, -1, Side::kAdd>(pDst, two(pSrc1, pSrc2), len, scaleFactor);
}

void ownsAdd_32s_I_PosSfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int scaleFactor) {
  roundTwo<Walk32s, 0, Side::kAdd>(pSrcDst, two<int32_t>(pSrcDst, pSrc), len, scaleFactor);
}

void ownsSub_32s_PosSfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int scaleFactor) {
  roundTwo<Walk32s, -1, Side::kSub>(pDst, two(pSrc2, pSrc1), len, scaleFactor);
}

void ownsSub_32s_I_PosSfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int scaleFactor) {
  roundTwo<Walk32s, 0, Side::kSub>(pSrcDst, two<int32_t>(pSrcDst, pSrc), len, scaleFactor);
}

void ownsAddC_32s_PosSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor) {
  roundConst<Walk32s, -1, Shape::kAddC>(val, pSrc, pDst, len, scaleFactor);
}

void ownsAddC_32s_I_PosSfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor) {
  roundConst<Walk32s, 0, Shape::kAddC>(val, pSrcDst, pSrcDst, len, scaleFactor);
}

void ownsSubC_32s_PosSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor) {
  roundConst<Walk32s, -1, Shape::kSubC>(val, pSrc, pDst, len, scaleFactor);
}

void ownsSubC_32s_I_PosSfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor) {
  roundConst<Walk32s, 0, Shape::kSubC>(val, pSrcDst, pSrcDst, len, scaleFactor);
}

void ownsSubCRev_32s_PosSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor) {
  roundConst<Walk32s, -1, Shape::kSubCRev>(val, pSrc, pDst, len, scaleFactor);
}

void ownsSubCRev_32s_I_PosSfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor) {
  roundConst<Walk32s, 0, Shape::kSubCRev>(val, pSrcDst, pSrcDst, len, scaleFactor);
}

void ownsAddC_32sc_PosSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor) {
  roundConst<Walk32sc, -1, Shape::kAddC>(val, pSrc, pDst, len, scaleFactor);
}

void ownsAddC_32sc_I_PosSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor) {
  roundConst<Walk32sc, 0, Shape::kAddC>(val, pSrcDst, pSrcDst, len, scaleFactor);
}

void ownsSubC_32sc_PosSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor) {
  roundConst<Walk32sc, -1, Shape::kSubC>(val, pSrc, pDst, len, scaleFactor);
}

void ownsSubC_32sc_I_PosSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor) {
  roundConst<Walk32sc, 0, Shape::kSubC>(val, pSrcDst, pSrcDst, len, scaleFactor);
}

void ownsSubCRev_32sc_PosSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor) {
  roundConst<Walk32sc, -1, Shape::kSubCRev>(val, pSrc, pDst, len, scaleFactor);
}

void ownsSubCRev_32sc_I_PosSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor) {
  roundConst<Walk32sc, 0, Shape::kSubCRev>(val, pSrcDst, pSrcDst, len, scaleFactor);
}

}  // extern "C"
