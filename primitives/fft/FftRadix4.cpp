// The radix-4 natural-order kernels. Between the first pass and the last
// stage the data stay in runs of four values (four real parts, four
// imaginary parts), so every butterfly and twiddle product is a plain
// four-lane operation; interleaved data are split on the way in and joined
// on the way out, which rounds nothing, so both forms give the same bits.
#include "primitives/core/Access.h"
#include "primitives/fft/FftRadix4.h"

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/fft/FftRadix4Stages.h"
#include "primitives/fft/FftSimd.h"
#include "primitives/fft/FftVectorAccess.h"

namespace {

using nrx::fft::b4;
using nrx::fft::Cs;
using nrx::fft::Cv;
using nrx::fft::Dir;
using nrx::fft::product;
using nrx::fft::Sv;

using namespace nrx::fft::radix4;  // NOLINT: the kernels' own stage vocabulary
using nrx::isAligned;

// ---- First pass ---------------------------------------------------------------

// The 4-point transforms of four bases taken as interleaved pairs: lo[q]
// holds bases 0 and 1 of quarter q, hi[q] bases 2 and 3. Butterflies act
// lane by lane on the interleaved values, so each part is computed as in
// the split form; one transpose of each half then gives the runs of base
// 0 to r0, 1 to r1, 2 to r2 and 3 to r3, without splitting the input.
template <Dir D>
NRX_ALWAYS_INLINE void firstButterfliesPairs(const Cv* lo, const Cv* hi, float* r0, float* r1, float* r2,
                                             float* r3) {
  Cv a[4], c[4];
  b4<D>(lo[0], lo[1], lo[2], lo[3], &a[0], &a[1], &a[2], &a[3]);
  b4<D>(hi[0], hi[1], hi[2], hi[3], &c[0], &c[1], &c[2], &c[3]);
  _MM_TRANSPOSE4_PS(a[0].v, a[1].v, a[2].v, a[3].v);
  _MM_TRANSPOSE4_PS(c[0].v, c[1].v, c[2].v, c[3].v);
  storeRun(r0, {a[0].v, a[1].v});
  storeRun(r1, {a[2].v, a[3].v});
  storeRun(r2, {c[0].v, c[1].v});
  storeRun(r3, {c[2].v, c[3].v});
}

// Two visiting orders. By pairs: bases T[4k], T[4k] + 1 and T[4k] + len/8,
// T[4k] + len/8 + 1, results to runs 2k, len/8 + 2k, 2k + 1, len/8 + 2k + 1.
// Consecutive, for a 16-byte aligned source: bases 2 T[4k] + j, results to
// runs k, k + len/8, k + len/16, k + 3 len/16.
template <Dir D, bool kConsecutive, bool kAligned>
void firstPass(const float* x, size_t len, const int32_t* bitRev, float* work) {
  const size_t quarter = 2 * (len / 4);  // floats
  const size_t eighth = len / 8;
  const size_t sixteenth = len / 16;
  const size_t baseStep = kConsecutive ? 4 : 2;  // floats per T
  const size_t hiOffset = kConsecutive ? 4 : 2 * eighth;
  const size_t runStep = kConsecutive ? 1 : 2;
  const size_t r1 = eighth;
  const size_t r2 = kConsecutive ? sixteenth : 1;
  const size_t r3 = kConsecutive ? 3 * sixteenth : eighth + 1;
  uint32_t t = 0;
  for (size_t k = 0;;) {
    const float* p = x + baseStep * static_cast<size_t>(t);
    Cv lo[4], hi[4];
#pragma GCC unroll 4
    for (size_t q = 0; q < 4; ++q) {
      lo[q] = {load4<kAligned>(p + q * quarter)};
      hi[q] = {load4<kAligned>(p + q * quarter + hiOffset)};
    }
    float* r = work + kRun * runStep * k;
    firstButterfliesPairs<D>(lo, hi, r, r + kRun * r1, r + kRun * r2, r + kRun * r3);
    ++k;
    t = static_cast<uint32_t>(bitRev[4 * k]);
    if (t == 0) break;
  }
}

// ---- The 8-point routine -----------------------------------------------------------

// Two 4-point transforms of the even and odd points, the odd ones times
// W_8^k from the constant table, all eight read before any is written.
template <Dir D>
void eightPoint(const Cs* x, Cs* out) {
  Cs e[4], o[4];
  b4<D>(x[0], x[2], x[4], x[6], &e[0], &e[1], &e[2], &e[3]);
  b4<D>(x[1], x[3], x[5], x[7], &o[0], &o[1], &o[2], &o[3]);
  Cs y[8];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    const Cs p = product<D>(o[k], nrxs_cRadix4Consts[k], nrxs_cRadix4Consts[4 + k]);
    y[k] = e[k] + p;
    y[k + 4] = e[k] - p;
  }
  for (int k = 0; k < 8; ++k) out[k] = y[k];
}

template <Dir D>
void interleaved(const nrx32fc* pSrc, nrx32fc* pDst, int len, const float* pTwd, const int32_t* pBitRev,
                 float* pBuffer) {
  const float* s = reinterpret_cast<const float*>(pSrc);
  float* d = reinterpret_cast<float*>(pDst);
  if (len == 8) {
    Cs x[8], y[8];
    for (int n = 0; n < 8; ++n) x[n] = {s[2 * n], s[2 * n + 1]};
    eightPoint<D>(x, y);
    for (int k = 0; k < 8; ++k) {
      d[2 * k] = y[k].re;
      d[2 * k + 1] = y[k].im;
    }
    return;
  }
  const size_t n = static_cast<size_t>(len);
  float* work = (pSrc != pDst && isAligned(pDst, 16)) ? d : pBuffer;
  if (!isAligned(s, 16)) {
    firstPass<D, false, false>(s, n, pBitRev, work);
  } else if (n >= kChunk) {
    firstPass<D, true, true>(s, n, pBitRev, work);
  } else {
    firstPass<D, false, true>(s, n, pBitRev, work);
  }
  if (isAligned(d, 16)) {
    stagesAndOutput<D>(work, n, pTwd, InterleavedDestination<true>{d});
  } else {
    stagesAndOutput<D>(work, n, pTwd, InterleavedDestination<false>{d});
  }
}

template <Dir D>
void split(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, int len, const float* pTwd,
           const int32_t* pBitRev, float* pBuffer) {
  if (len == 8) {
    Cs x[8], y[8];
    for (int n = 0; n < 8; ++n) x[n] = {pSrcRe[n], pSrcIm[n]};
    eightPoint<D>(x, y);
    for (int k = 0; k < 8; ++k) {
      pDstRe[k] = y[k].re;
      pDstIm[k] = y[k].im;
    }
    return;
  }
  const size_t n = static_cast<size_t>(len);
  if (isAligned(pSrcRe, 16) && isAligned(pSrcIm, 16)) {
    firstPassConsecutive<D>(SplitSource<true>{pSrcRe, pSrcIm}, n, pBitRev, pBuffer);
  } else {
    firstPassConsecutive<D>(SplitSource<false>{pSrcRe, pSrcIm}, n, pBitRev, pBuffer);
  }
  if (isAligned(pDstRe, 16) && isAligned(pDstIm, 16)) {
    stagesAndOutput<D>(pBuffer, n, pTwd, SplitDestination<true>{pDstRe, pDstIm});
  } else {
    stagesAndOutput<D>(pBuffer, n, pTwd, SplitDestination<false>{pDstRe, pDstIm});
  }
}

}  // namespace

extern "C" {

// Re and Im W_8^k with c = 0x3F3504F4, one ulp above the nearest float to
// sqrt(1/2), then the sign masks of lane 2, lane 3 and lanes 0 and 2.
// clang-format off
alignas(16) const float nrxs_cRadix4Consts[20] = {
    1.0f,  0x1.6a09e8p-1f,  0.0f,  -0x1.6a09e8p-1f,
    0.0f,  -0x1.6a09e8p-1f, -1.0f, -0x1.6a09e8p-1f,
    0.0f,  0.0f,            -0.0f, 0.0f,
    0.0f,  0.0f,            0.0f,  -0.0f,
    -0.0f, 0.0f,            -0.0f, 0.0f,
};
// clang-format on

void nrxs_cRadix4FwdNorm_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len, const float* pTwd, const int32_t* pBitRev,
                              float* pBuffer) {
  interleaved<Dir::kForward>(pSrc, pDst, len, pTwd, pBitRev, pBuffer);
}

void nrxs_cRadix4InvNorm_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len, const float* pTwd, const int32_t* pBitRev,
                              float* pBuffer) {
  interleaved<Dir::kInverse>(pSrc, pDst, len, pTwd, pBitRev, pBuffer);
}

void nrxs_crRadix4FwdNorm_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, int len,
                              const float* pTwd, const int32_t* pBitRev, float* pBuffer) {
  split<Dir::kForward>(pSrcRe, pSrcIm, pDstRe, pDstIm, len, pTwd, pBitRev, pBuffer);
}

void nrxs_crRadix4InvNorm_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, int len,
                              const float* pTwd, const int32_t* pBitRev, float* pBuffer) {
  split<Dir::kInverse>(pSrcRe, pSrcIm, pDstRe, pDstIm, len, pTwd, pBitRev, pBuffer);
}

}  // extern "C"
