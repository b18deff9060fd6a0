// Products of 32-bit complex vectors, and of a 32-bit real vector by a
// complex one, with a scale factor, every kind computed here in exact
// 64-bit arithmetic: four public functions, no kernels.
#include <nrx.h>

#include <cstddef>
#include <cstdint>

#include "primitives/mul/Int32Kinds.h"
#include "primitives/mul/IntScheme.h"

namespace {

using namespace nrx::mul;
using namespace nrx::mul::i32;

// All four parts are read before either result is stored, so pSrcDst equal
// to the other operand squares in place. Any imaginary sum may be 2^63.
template <class K>
void mulComplex(const K kind, const nrx32sc* a, const nrx32sc* b, nrx32sc* d, int len) {
  for (size_t i = 0, n = static_cast<size_t>(len); i < n; ++i) {
    const int64_t ar = at32(a, 2 * i);
    const int64_t ai = at32(a, 2 * i + 1);
    const int64_t br = at32(b, 2 * i);
    const int64_t bi = at32(b, 2 * i + 1);
    const int64_t re = realDifference(ar * br, ai * bi);
    const int64_t im = imaginarySum<true>(ar * bi, ai * br);
    put32(d, 2 * i, kind(re));
    put32(d, 2 * i + 1, kind(im));
  }
}

// The imaginary part first, then the real one from the same factor and
// b.re, which that store cannot have changed: pDst equal to b works.
template <class K>
void mulRealByComplex(const K kind, const int32_t* r, const nrx32sc* b, nrx32sc* d, int len) {
  for (size_t i = 0, n = static_cast<size_t>(len); i < n; ++i) {
    const int64_t x = at32(r, i);
    const int64_t br = at32(b, 2 * i);
    put32(d, 2 * i + 1, kind(x * at32(b, 2 * i + 1)));
    put32(d, 2 * i, kind(x * br));
  }
}

// ptrs: the call's pointers in the order of its null tests.
template <class... P>
nrxStatus complexScaled(const nrx32sc* a, const nrx32sc* b, nrx32sc* d, int len, int32_t sf, const P*... ptrs) {
  auto run = [&](auto kind) { mulComplex(kind, a, b, d, len); };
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
  return complexScaled(pSrcDst, pSrc, pSrcDst, len, scaleFactor, pSrc, pSrcDst);
}

// A destination that is one of the sources goes to the in-place form before
// any test, so it gives the values of separate arrays.
nrxStatus nrxsMul_32sc_Sfs(const nrx32sc* pSrc1, const nrx32sc* pSrc2, nrx32sc* pDst, int len, int scaleFactor) {
  if (pDst == pSrc2) return nrxsMul_32sc_ISfs(pSrc1, pDst, len, scaleFactor);
  if (pDst == pSrc1) return nrxsMul_32sc_ISfs(pSrc2, pDst, len, scaleFactor);
  return complexScaled(pSrc1, pSrc2, pDst, len, scaleFactor, pSrc1, pSrc2, pDst);
}

nrxStatus nrxsMul_32s32sc_ISfs(const int32_t* pSrc, nrx32sc* pSrcDst, int len, int scaleFactor) {
  return realByComplexScaled(pSrc, pSrcDst, pSrcDst, len, scaleFactor, pSrc, pSrcDst);
}

nrxStatus nrxsMul_32s32sc_Sfs(const int32_t* pSrc1, const nrx32sc* pSrc2, nrx32sc* pDst, int len,
                              int scaleFactor) {
  return realByComplexScaled(pSrc1, pSrc2, pDst, len, scaleFactor, pSrc1, pSrc2, pDst);
}

}  // extern "C"
