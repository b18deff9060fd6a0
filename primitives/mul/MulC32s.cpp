// Products of 32-bit real and complex vectors by a constant with a scale
// factor, every kind computed here in exact 64-bit arithmetic: four public
// functions, no kernels.
#include <nrx.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "primitives/core/Access.h"
#include "primitives/mul/Int32Kinds.h"
#include "primitives/mul/Int32Lanes.h"
#include "primitives/mul/IntScheme.h"
#include "primitives/mul/MulAccess.h"

namespace {

using namespace nrx::mul;
using namespace nrx::mul::i32;

// Each element is read before its result is written, so pDst equal to
// pSrc gives the values of separate arrays.
template <class K>
inline void realElement(const K& kind, const int32_t* s, int64_t v, int32_t* d, size_t i) {
  put32(d, i, kind(v * at32(s, i)));
}

// Four products per pass, clamped in two registers of 64-bit lanes and
// joined into one aligned store.
template <Load L>
void realBlocks(const uint8_t* s, __m128i v, uint8_t* d, size_t count) {
  for (; count != 0; --count, s += 16, d += 16) {
    const __m128i x = load<L, __m128i>(s);
    const __m128i lo = clampLanes(products(_mm_cvtepi32_epi64(x), v));
    const __m128i hi = clampLanes(products(_mm_cvtepi32_epi64(_mm_srli_si128(x, 8)), v));
    store<Store::kAligned>(d, lowHalves(lo, hi));
  }
}

// The plain kind: a head of (16 - pDst mod 16) / 4 elements (four for a
// destination already aligned) brings pDst to a 16-byte boundary, then
// blocks of 4, then the rest one at a time. A destination off 4-byte
// alignment, or too few elements for one block after the head, runs one
// element at a time throughout.
void mulCRealPlain(const int32_t* s, int32_t val, int32_t* d, int len) {
  const size_t n = static_cast<size_t>(len);
  const int64_t v = val;
  auto singles = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) realElement(Plain{}, s, v, d, i);
  };
  const size_t head = (16 - address(d) % 16) / 4;
  if (n < 4 || address(d) % 4 != 0 || n < head + 4) return singles(0, n);
  singles(0, head);
  const size_t count = (n - head) / 4;
  const uint8_t* sb = bytes(s) + 4 * head;
  uint8_t* db = bytes(d) + 4 * head;
  if (isAligned(sb, 16)) {
    realBlocks<Load::kAligned>(sb, _mm_set1_epi64x(v), db, count);
  } else {
    realBlocks<Load::kLddqu>(sb, _mm_set1_epi64x(v), db, count);
  }
  singles(head + 4 * count, n);
}

// Plain and _Bound by their own loops; the other kinds scalar, two
// elements per pass.
template <class K>
void mulCReal(const K kind, const int32_t* s, int32_t val, int32_t* d, int len) {
  const int64_t v = val;
  const size_t n = static_cast<size_t>(len);
  auto one = [&](size_t i) { realElement(kind, s, v, d, i); };
  if constexpr (std::is_same_v<K, Plain>) {
    mulCRealPlain(s, val, d, len);
  } else if constexpr (std::is_same_v<K, Bound>) {
    // Two products per pass by 8-byte loads and stores.
    const __m128i vv = _mm_set1_epi64x(v);
    inPairs(
        n, [&](size_t i) { store2(bytes(d) + 4 * i, boundLanes(products(load2(bytes(s) + 4 * i), vv))); }, one);
  } else {
    scalarPairs(n, one);
  }
}

template <bool kReplace, class K>
inline void complexElement(const K& kind, const nrx32sc* s, int64_t vr, int64_t vi, nrx32sc* d, size_t i) {
  const int64_t sr = at32(s, 2 * i);
  const int64_t si = at32(s, 2 * i + 1);
  const int64_t re = realPart(vr, vi, sr, si);
  const int64_t im = imaginaryPart<kReplace>(vr, vi, sr, si);
  put32(d, 2 * i, kind(re));
  put32(d, 2 * i + 1, kind(im));
}

// Two complex elements per pass: plain and _Bound with the real parts of
// both in one register and the imaginary parts in another, gathered and
// stored part by part; the other kinds scalar. Both elements are read
// before either is written.
template <bool kReplace, class K>
void mulCComplex(const K kind, const nrx32sc* s, nrx32sc val, nrx32sc* d, int len) {
  const int64_t vr = val.re;
  const int64_t vi = val.im;
  const size_t n = static_cast<size_t>(len);
  auto one = [&](size_t i) { complexElement<kReplace>(kind, s, vr, vi, d, i); };
  if constexpr (kHasLanes<K>) {
    const __m128i lr = _mm_set1_epi64x(vr);
    const __m128i li = _mm_set1_epi64x(vi);
    inPairs(
        n,
        [&](size_t i) {
          const uint8_t* s0 = bytes(s) + 8 * i;
          const __m128i sr = gather2(s0, s0 + 8);
          const __m128i si = gather2(s0 + 4, s0 + 12);
          const __m128i re = realLanes(lr, li, sr, si);
          const __m128i im = imaginaryLanes<kReplace>(lr, li, sr, si);
          uint8_t* d0 = bytes(d) + 8 * i;
          scatter2(d0, d0 + 8, lanesOf(kind, re));
          scatter2(d0 + 4, d0 + 12, lanesOf(kind, im));
        },
        one);
  } else {
    scalarPairs(n, one);
  }
}

// Only val.im = -2147483648 can make the imaginary sum 2^63: the one test
// per call picks the loops that look for it.
template <class KDirect, class KHalved>
void complexPath(const KDirect& direct, const KHalved& halved, const nrx32sc* s, nrx32sc val, nrx32sc* d, int len) {
  if (val.im == INT32_MIN) {
    mulCComplex<true>(halved, s, val, d, len);
  } else {
    mulCComplex<false>(direct, s, val, d, len);
  }
}

nrxStatus zeroReal(int32_t* p, int len) { return nrxsZero_16sc(reinterpret_cast<nrx16sc*>(p), len); }

nrxStatus mulCRealScaled(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int32_t sf, bool inPlace) {
  return scaledConstantProduct<Family32s>(
      len, sf, val == 0, val == 1,
      ScaledKernels{[&] { mulCReal(Plain{}, pSrc, val, pDst, len); },
                    [&] { mulCReal(OneDirect{}, pSrc, val, pDst, len); },
                    [&](int s) { mulCReal(PosDirect(s), pSrc, val, pDst, len); },
                    [&](int k) { mulCReal(Neg(k), pSrc, val, pDst, len); },
                    [&] { mulCReal(Bound{}, pSrc, val, pDst, len); }, [&] { return zeroReal(pDst, len); }},
      [&]() -> nrxStatus {
        if (inPlace) return nrxStatusOk;
        return nrxsCopy_16sc(reinterpret_cast<const nrx16sc*>(pSrc), reinterpret_cast<nrx16sc*>(pDst), len);
      },
      pSrc, pDst);
}

}  // namespace

extern "C" {

nrxStatus nrxsMulC_32s_Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor) {
  return mulCRealScaled(pSrc, val, pDst, len, scaleFactor, false);
}

nrxStatus nrxsMulC_32s_ISfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor) {
  return mulCRealScaled(pSrcDst, val, pSrcDst, len, scaleFactor, true);
}

nrxStatus nrxsMulC_32sc_ISfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor) {
  const nrx32sc* s = pSrcDst;
  nrx32sc* d = pSrcDst;
  return scaledProduct<Family32sc>(
      len, scaleFactor,
      ScaledKernels{[&] { complexPath(Plain{}, Plain{}, s, val, d, len); },
                    [&] { complexPath(OneDirect{}, OneHalved{}, s, val, d, len); },
                    [&](int sf) { complexPath(PosHalved(sf), PosHalved(sf), s, val, d, len); },
                    [&](int k) { complexPath(Neg(k), Neg(k), s, val, d, len); },
                    [&] { complexPath(Bound{}, Bound{}, s, val, d, len); }, [&] { return zeroComplex(d, len); }},
      pSrcDst);
}

// pSrc equal to pDst (both null included) goes to the in-place form first.
nrxStatus nrxsMulC_32sc_Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor) {
  if (pSrc == pDst) return nrxsMulC_32sc_ISfs(val, pDst, len, scaleFactor);
  return scaledProduct<Family32sc>(
      len, scaleFactor,
      ScaledKernels{[&] { complexPath(Plain{}, Plain{}, pSrc, val, pDst, len); },
                    [&] { complexPath(OneDirect{}, OneHalved{}, pSrc, val, pDst, len); },
                    [&](int sf) { complexPath(PosHalved(sf), PosHalved(sf), pSrc, val, pDst, len); },
                    [&](int k) { complexPath(Neg(k), Neg(k), pSrc, val, pDst, len); },
                    [&] { complexPath(Bound{}, Bound{}, pSrc, val, pDst, len); },
                    [&] { return zeroComplex(pDst, len); }},
      pSrc, pDst);
}

}  // extern "C"
