// The complex 16-bit kernels with a constant, and the out-of-place SubC
// and SubCRev functions, which have no kernels. The constant is spread in
// the data's interleaving (re, im, re, im, ...), so one lane operation
// serves both parts and the parts never meet.
#include <nrx.h>

#include "primitives/addsub/AddSubKernels.h"
#include "primitives/addsub/Int16Ops.h"
#include "primitives/addsub/PublicFrame.h"
#include "primitives/core/ArgChecks.h"

using namespace nrx::addsub;

namespace {

// Blocks of eight complex elements (two vectors), or of four (one vector)
// for the variants that widen every part to 32 bits.
using Octets = Elem<VecI32, int16_t, 2, 11, true>;
using Quads = Elem<VecI32, int16_t, 2, 7, true, 16>;

NRX_ALWAYS_INLINE V spread(nrx16sc v) {
  return lanes32(static_cast<uint16_t>(v.re) | static_cast<uint32_t>(static_cast<uint16_t>(v.im)) << 16);
}

// A 16-bit method with the spread constant as its second operand.
template <class M>
struct OnComplex16 : M {
  static constexpr int kSources = 1;
  V c;
  int16_t part[2];
  OnComplex16(const M& m, nrx16sc k) : M(m), c(spread(k)), part{k.re, k.im} {}
  NRX_ALWAYS_INLINE V vec(V x) const { return M::big(x, c); }
  NRX_ALWAYS_INLINE int16_t ref(int16_t x, int p) const { return M::ref(x, part[p]); }
};

template <class E, class X, class M>
NRX_ALWAYS_INLINE void outOfPlace16sc(const M& m, const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len) {
  walkElements<E, X, -1>(OnComplex16<M>(m, val), bytes(pDst), one(pSrc), len);
}

template <class E, class X, class M>
NRX_ALWAYS_INLINE void inPlace16sc(const M& m, nrx16sc val, nrx16sc* pSrcDst, int len) {
  walkElements<E, X, 0>(OnComplex16<M>(m, val), bytes(pSrcDst), one(pSrcDst), len);
}

// ---- The functions that compute themselves --------------------------------

// Elements from i on, one at a time, both parts read before either is
// stored.
template <class M>
NRX_ALWAYS_INLINE void singleElements(const M& m, const uint8_t* s, nrx16sc val, uint8_t* d, size_t i, size_t n) {
  for (; i < n; ++i) {
    const size_t o = 4 * i;
    const int16_t re = m.ref(loadUnaligned<int16_t>(s + o), val.re);
    const int16_t im = m.ref(loadUnaligned<int16_t>(s + o + 2), val.im);
    storeUnaligned(d + o, re);
    storeUnaligned(d + o + 2, im);
  }
}

// Blocks of eight elements: the parts taken apart into a vector of eight
// real and one of eight imaginary parts, each combined with its constant
// part, and put together again; unaligned loads and stores throughout.
template <class M>
void deinterleavedBlocks(const M& m, const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len) {
  const uint8_t* s = bytes(pSrc);
  uint8_t* d = bytes(pDst);
  const size_t n = static_cast<size_t>(len);
  const V re = _mm_set1_epi16(val.re);
  const V im = _mm_set1_epi16(val.im);
  const V apart = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const V* p = reinterpret_cast<const V*>(s + 4 * i);
    const V u0 = _mm_shuffle_epi8(_mm_lddqu_si128(p), apart);
    const V u1 = _mm_shuffle_epi8(_mm_lddqu_si128(p + 1), apart);
    const V xr = m.lanes8(_mm_unpacklo_epi64(u0, u1), re);
    const V xi = m.lanes8(_mm_unpackhi_epi64(u0, u1), im);
    V* q = reinterpret_cast<V*>(d + 4 * i);
    _mm_storeu_si128(q, _mm_unpacklo_epi16(xr, xi));
    _mm_storeu_si128(q + 1, _mm_unpackhi_epi16(xr, xi));
  }
  singleElements(m, s, val, d, i, n);
}

// Blocks of four elements: the four imaginary parts, then the four real
// ones, gathered one value at a time into 32-bit lanes, computed there and
// scattered back one value at a time.
template <Form F, class M>
void gatheredBlocks(const M& m, const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len) {
  const uint8_t* s = bytes(pSrc);
  uint8_t* d = bytes(pDst);
  const size_t n = static_cast<size_t>(len);
  const V c[2] = {_mm_set1_epi32(val.re), _mm_set1_epi32(val.im)};
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    for (int part = 1; part >= 0; --part) {
      const size_t o = 4 * i + 2 * static_cast<size_t>(part);
      const V x =
          _mm_setr_epi32(loadUnaligned<int16_t>(s + o), loadUnaligned<int16_t>(s + o + 4), loadUnaligned<int16_t>(s + o + 8), loadUnaligned<int16_t>(s + o + 12));
      const V v = m.from32(exact32<F>(x, c[part]));
      storeUnaligned(d + o, static_cast<int16_t>(_mm_cvtsi128_si32(v)));
      storeUnaligned(d + o + 4, static_cast<int16_t>(_mm_extract_epi32(v, 1)));
      storeUnaligned(d + o + 8, static_cast<int16_t>(_mm_extract_epi32(v, 2)));
      storeUnaligned(d + o + 12, static_cast<int16_t>(_mm_extract_epi32(v, 3)));
    }
  }
  singleElements(m, s, val, d, i, n);
}

// x - val (kSub) or val - x (kSubRev) per part; a zero constant computes
// like any other.
template <Form F>
nrxStatus subtractConstant16sc(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len, int32_t scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  return nrx::byScaleFactor<S16>(
      scaleFactor,
      [&] {
        deinterleavedBlocks(Plain16<F, true>{}, pSrc, val, pDst, len);
        return nrxStatusOk;
      },
      [&] {
        gatheredBlocks<F>(Round16<F, true, true>(1), pSrc, val, pDst, len);
        return nrxStatusOk;
      },
      [&](int32_t sf) {
        gatheredBlocks<F>(Round16<F, true, false>(sf), pSrc, val, pDst, len);
        return nrxStatusOk;
      },
      [&] { return nrxsZero_16sc(pDst, len); },
      [&](int32_t n) {
        deinterleavedBlocks(Neg16<F, true>(n), pSrc, val, pDst, len);
        return nrxStatusOk;
      },
      [&] {
        gatheredBlocks<F>(Bound16<F, true>{}, pSrc, val, pDst, len);
        return nrxStatusOk;
      });
}

}  // namespace

extern "C" {

void ownsAddC_16sc_I(nrx16sc val, nrx16sc* pSrcDst, int len) {
  inPlace16sc<Octets, PlainMemory>(Plain16<Form::kAdd, true>{}, val, pSrcDst, len);
}

void ownsAddC_16sc_I_1Sfs(nrx16sc val, nrx16sc* pSrcDst, int len) {
  inPlace16sc<Quads, PlainMemory>(Round16<Form::kAdd, true, true>(1), val, pSrcDst, len);
}

void ownsAddC_16sc_I_PosSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor) {
  inPlace16sc<Quads, PlainMemory>(Round16<Form::kAdd, true, false>(scaleFactor), val, pSrcDst, len);
}

void ownsAddC_16sc_I_NegSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int shift) {
  inPlace16sc<Octets, PrefetchNtaWhenAligned<0, 256, false>>(Neg16<Form::kAdd, true>(shift), val, pSrcDst, len);
}

void ownsAddC_16sc_I_Bound(nrx16sc val, nrx16sc* pSrcDst, int len) {
  inPlace16sc<Octets, PlainMemory>(Bound16<Form::kAdd, true>{}, val, pSrcDst, len);
}

void ownsAddC_16sc(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len) {
  outOfPlace16sc<Octets, PlainMemory>(Plain16<Form::kAdd, true>{}, pSrc, val, pDst, len);
}

void ownsAddC_16sc_1Sfs(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len) {
  outOfPlace16sc<Quads, PlainMemory>(Round16<Form::kAdd, true, true>(1), pSrc, val, pDst, len);
}

void ownsAddC_16sc_PosSfs(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len, int scaleFactor) {
  outOfPlace16sc<Quads, PlainMemory>(Round16<Form::kAdd, true, false>(scaleFactor), pSrc, val, pDst, len);
}

void ownsAddC_16sc_NegSfs(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len, int shift) {
  outOfPlace16sc<Octets, PrefetchNtaWhenAligned<0, 256, true>>(Neg16<Form::kAdd, true>(shift), pSrc, val, pDst, len);
}

void ownsAddC_16sc_Bound(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len) {
  outOfPlace16sc<Octets, PlainMemory>(Bound16<Form::kAdd, true>{}, pSrc, val, pDst, len);
}

void ownsSubC_16sc_I(nrx16sc val, nrx16sc* pSrcDst, int len) {
  inPlace16sc<Octets, PlainMemory>(Plain16<Form::kSub, true>{}, val, pSrcDst, len);
}

void ownsSubC_16sc_I_1Sfs(nrx16sc val, nrx16sc* pSrcDst, int len) {
  inPlace16sc<Quads, PlainMemory>(Round16<Form::kSub, true, true>(1), val, pSrcDst, len);
}

void ownsSubC_16sc_I_PosSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor) {
  inPlace16sc<Quads, PlainMemory>(Round16<Form::kSub, true, false>(scaleFactor), val, pSrcDst, len);
}

void ownsSubC_16sc_I_NegSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int shift) {
  inPlace16sc<Octets, PrefetchNtaWhenAligned<0, 256, false>>(Neg16<Form::kSub, true>(shift), val, pSrcDst, len);
}

void ownsSubC_16sc_I_Bound(nrx16sc val, nrx16sc* pSrcDst, int len) {
  inPlace16sc<Octets, PlainMemory>(Bound16<Form::kSub, true>{}, val, pSrcDst, len);
}

void ownsSubCRev_16sc_I(nrx16sc val, nrx16sc* pSrcDst, int len) {
  inPlace16sc<Octets, PlainMemory>(Plain16<Form::kSubRev, true>{}, val, pSrcDst, len);
}

void ownsSubCRev_16sc_I_1Sfs(nrx16sc val, nrx16sc* pSrcDst, int len) {
  inPlace16sc<Quads, PlainMemory>(Round16<Form::kSubRev, true, true>(1), val, pSrcDst, len);
}

void ownsSubCRev_16sc_I_PosSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor) {
  inPlace16sc<Quads, PlainMemory>(Round16<Form::kSubRev, true, false>(scaleFactor), val, pSrcDst, len);
}

void ownsSubCRev_16sc_I_NegSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int shift) {
  inPlace16sc<Octets, PlainMemory>(Neg16<Form::kSubRev, true>(shift), val, pSrcDst, len);
}

void ownsSubCRev_16sc_I_Bound(nrx16sc val, nrx16sc* pSrcDst, int len) {
  inPlace16sc<Octets, PlainMemory>(Bound16<Form::kSubRev, true>{}, val, pSrcDst, len);
}

nrxStatus nrxsSubC_16sc_Sfs(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len, int scaleFactor) {
  return subtractConstant16sc<Form::kSub>(pSrc, val, pDst, len, scaleFactor);
}

nrxStatus nrxsSubCRev_16sc_Sfs(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len, int scaleFactor) {
  return subtractConstant16sc<Form::kSubRev>(pSrc, val, pDst, len, scaleFactor);
}

}  // extern "C"
