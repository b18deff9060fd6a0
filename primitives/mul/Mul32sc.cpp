// Products of 32-bit complex vectors, and of a 32-bit real vector by a
// complex one, with a scale factor, every kind computed here in exact
// 64-bit arithmetic: four public functions, no kernels.
#include <nrx.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "primitives/mul/Int32Kinds.h"
#include "primitives/mul/Int32Lanes.h"
#include "primitives/mul/IntScheme.h"
#include "primitives/mul/MulAccess.h"

namespace {

using namespace nrx::mul;
using namespace nrx::mul::i32;

// When the parts of a complex element are stored, and what is read first.
enum class Order {
  kRealFirst,       // the in-place form: all four parts read, both sums formed, re then im stored
  kImaginaryFirst,  // out of place: both sums from one read, im then re stored
  kReread,          // out of place, plain and _Bound: im stored, then re formed from parts read again
};

inline int64_t ld32(const uint8_t* p) { return loadUnaligned<int32_t>(p); }
inline void st32(uint8_t* p, int32_t v) { storeUnaligned<int32_t>(p, v); }

// One complex element a * b at d. Any imaginary sum may be 2^63.
template <Order O, class K>
inline void complexElement(const K& kind, const uint8_t* a, const uint8_t* b, uint8_t* d) {
  auto re = [&] { return kind(realPart(ld32(a), ld32(a + 4), ld32(b), ld32(b + 4))); };
  auto im = [&] { return kind(imaginaryPart<true>(ld32(a), ld32(a + 4), ld32(b), ld32(b + 4))); };
  if constexpr (O == Order::kRealFirst) {
    const int32_t r = re();
    const int32_t i = im();
    st32(d, r);
    st32(d + 4, i);
  } else if constexpr (O == Order::kImaginaryFirst) {
    const int32_t r = re();
    st32(d + 4, im());
    st32(d, r);
  } else {
    st32(d + 4, im());
    st32(d, re());
  }
}

// Two complex elements a * b at d in lanes: the real parts of both in one
// register, the imaginary parts in another, each part stored alone.
template <Order O, class K>
inline void complexPair(const K& kind, const uint8_t* a, const uint8_t* b, uint8_t* d) {
  // Each part gathers the four parts it needs afresh, so the real part
  // formed after the imaginary store reads the sources again.
  auto re = [&] {
    return lanesOf(kind,
                   realLanes(gather2(a, a + 8), gather2(a + 4, a + 12), gather2(b, b + 8), gather2(b + 4, b + 12)));
  };
  auto im = [&] {
    return lanesOf(kind, imaginaryLanes<true>(gather2(a, a + 8), gather2(a + 4, a + 12), gather2(b, b + 8),
                                              gather2(b + 4, b + 12)));
  };
  if constexpr (O == Order::kRealFirst) {
    const __m128i r = re();
    const __m128i i = im();
    scatter2(d, d + 8, r);
    scatter2(d + 4, d + 12, i);
  } else {
    scatter2(d + 4, d + 12, im());
    scatter2(d, d + 8, re());
  }
}

// Plain and _Bound two complex elements per pass in lanes, then the odd
// last one; the other kinds one complex element per pass.
template <bool kInPlace, class K>
void mulComplex(const K kind, const nrx32sc* pa, const nrx32sc* pb, nrx32sc* pd, int len) {
  const uint8_t* a = bytes(pa);
  const uint8_t* b = bytes(pb);
  uint8_t* d = bytes(pd);
  const size_t n = static_cast<size_t>(len);
  if constexpr (kHasLanes<K>) {
    constexpr Order kOrder = kInPlace ? Order::kRealFirst : Order::kReread;
    inPairs(
        n, [&](size_t i) { complexPair<kOrder>(kind, a + 8 * i, b + 8 * i, d + 8 * i); },
        [&](size_t i) { complexElement<kOrder>(kind, a + 8 * i, b + 8 * i, d + 8 * i); });
  } else {
    constexpr Order kOrder = kInPlace ? Order::kRealFirst : Order::kImaginaryFirst;
    for (size_t i = 0; i < n; ++i) complexElement<kOrder>(kind, a + 8 * i, b + 8 * i, d + 8 * i);
  }
}

// The imaginary part first, then the real one, each from the real factor
// read once: pDst equal to b works, the store of d.im leaving b.re as it was.
template <class K>
inline void realByComplexElement(const K& kind, const uint8_t* r, const uint8_t* b, uint8_t* d) {
  const int64_t x = ld32(r);
  st32(d + 4, kind(x * ld32(b + 4)));
  st32(d, kind(x * ld32(b)));
}

// _Bound two elements per pass in lanes: both imaginary parts, then both
// real ones with the two real factors read again by one 8-byte load; the
// other kinds scalar, two elements per pass.
template <class K>
void mulRealByComplex(const K kind, const int32_t* pr, const nrx32sc* pb, nrx32sc* pd, int len) {
  const uint8_t* r = bytes(pr);
  const uint8_t* b = bytes(pb);
  uint8_t* d = bytes(pd);
  const size_t n = static_cast<size_t>(len);
  auto one = [&](size_t i) { realByComplexElement(kind, r + 4 * i, b + 8 * i, d + 8 * i); };
  if constexpr (std::is_same_v<K, Bound>) {
    inPairs(
        n,
        [&](size_t i) {
          const uint8_t* r0 = r + 4 * i;
          const uint8_t* b0 = b + 8 * i;
          uint8_t* d0 = d + 8 * i;
          scatter2(d0 + 4, d0 + 12, boundLanes(products(load2(r0), gather2(b0 + 4, b0 + 12))));
          scatter2(d0, d0 + 8, boundLanes(products(load2(r0), gather2(b0, b0 + 8))));
        },
        one);
  } else {
    scalarPairs(n, one);
  }
}

// ptrs: the call's pointers in the order of its null tests.
template <bool kInPlace, class... P>
nrxStatus complexScaled(const nrx32sc* a, const nrx32sc* b, nrx32sc* d, int len, int32_t sf, const P*... ptrs) {
  auto run = [&](auto kind) { mulComplex<kInPlace>(kind, a, b, d, len); };
  return scaledProduct<Family32sc>(
      len, sf,
      ScaledKernels{[&] { run(Plain{}); }, [&] { run(OneHalved{}); }, [&](int s) { run(PosHalved(s)); },
                    [&](int k) { run(Neg(k)); }, [&] { run(Bound{}); }, [&] { return zeroComplex(d, len); }},
      ptrs...);
}

template <class... P>
nrxStatus realByComplexScaled(const int32_t* r, const nrx32sc* b, nrx32sc* d, int len, int32_t sf,
                              const P*... ptrs) {
  auto run = [&](auto kind) { mulRealByComplex(kind, r, b, d, len); };
  return scaledProduct<Family32s>(
      len, sf,
      ScaledKernels{[&] { run(Plain{}); }, [&] { run(OneDirect{}); }, [&](int s) { run(PosDirect(s)); },
                    [&](int k) { run(Neg(k)); }, [&] { run(Bound{}); }, [&] { return zeroComplex(d, len); }},
      ptrs...);
}

}  // namespace

extern "C" {

nrxStatus nrxsMul_32sc_ISfs(const nrx32sc* pSrc, nrx32sc* pSrcDst, int len, int scaleFactor) {
  return complexScaled<true>(pSrcDst, pSrc, pSrcDst, len, scaleFactor, pSrc, pSrcDst);
}

// A destination that is one of the sources goes to the in-place form before
// any test, so it gives the values of separate arrays.
nrxStatus nrxsMul_32sc_Sfs(const nrx32sc* pSrc1, const nrx32sc* pSrc2, nrx32sc* pDst, int len, int scaleFactor) {
  if (pDst == pSrc2) return nrxsMul_32sc_ISfs(pSrc1, pDst, len, scaleFactor);
  if (pDst == pSrc1) return nrxsMul_32sc_ISfs(pSrc2, pDst, len, scaleFactor);
  return complexScaled<false>(pSrc1, pSrc2, pDst, len, scaleFactor, pSrc1, pSrc2, pDst);
}

nrxStatus nrxsMul_32s32sc_ISfs(const int32_t* pSrc, nrx32sc* pSrcDst, int len, int scaleFactor) {
  return realByComplexScaled(pSrc, pSrcDst, pSrcDst, len, scaleFactor, pSrc, pSrcDst);
}

nrxStatus nrxsMul_32s32sc_Sfs(const int32_t* pSrc1, const nrx32sc* pSrc2, nrx32sc* pDst, int len,
                              int scaleFactor) {
  return realByComplexScaled(pSrc1, pSrc2, pDst, len, scaleFactor, pSrc1, pSrc2, pDst);
}

}  // extern "C"
