// The multi-block core kernels: the natural-order kernels' first pass on
// every fourth source element, their stages on each half of the work area,
// and a last stage that keeps the quad-split layout. The two halves are
// never combined, so each is the natural-order transform of its elements.
#include "primitives/core/Access.h"
#include "primitives/fft/FftCoreMT.h"

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/fft/FftRadix4Stages.h"
#include "primitives/fft/FftSimd.h"
#include "primitives/fft/FftVectorAccess.h"

namespace {

using nrx::isAligned;
using nrx::fft::Dir;
using nrx::fft::Sv;
using namespace nrx::fft::radix4;  // NOLINT: the kernels' own stage vocabulary

// Points e..e+3 of the sequence source[4n + r], interleaved source.
struct EveryFourth {
  const float* x;
  size_t r;
  Sv four(size_t e) const {
    const float* p = x + 2 * (4 * e + r);
    return {_mm_setr_ps(p[0], p[8], p[16], p[24]), _mm_setr_ps(p[1], p[9], p[17], p[25])};
  }
};

struct EveryFourthSplit {
  const float* re;
  const float* im;
  size_t r;
  Sv four(size_t e) const {
    const float* a = re + 4 * e + r;
    const float* b = im + 4 * e + r;
    return {_mm_setr_ps(a[0], a[4], a[8], a[12]), _mm_setr_ps(b[0], b[4], b[8], b[12])};
  }
};

// Both first passes before any stage, so a destination over the source
// (c forms, work in pWork) is written only after every source read.
template <Dir D, typename Source>
void core(const Source& a, const Source& b, float* dst, size_t m, const float* twd, const int32_t* bitRev,
          float* work) {
  float* workB = work + 2 * m;
  firstPassConsecutive<D>(a, m, bitRev, work);
  firstPassConsecutive<D>(b, m, bitRev, workB);
  if (isAligned(dst, 16)) {
    stagesAndOutput<D>(work, m, twd, QuadSplitDestination<true>{dst});
    stagesAndOutput<D>(workB, m, twd, QuadSplitDestination<true>{dst + 2 * m});
  } else {
    stagesAndOutput<D>(work, m, twd, QuadSplitDestination<false>{dst});
    stagesAndOutput<D>(workB, m, twd, QuadSplitDestination<false>{dst + 2 * m});
  }
}

template <Dir D>
void coreInterleaved(const float* src, float* dst, int subLen, const float* twd, const int32_t* bitRev, float* pWork) {
  const size_t m = static_cast<size_t>(subLen);
  float* work = (dst != src && isAligned(dst, 16)) ? dst : pWork;
  core<D>(EveryFourth{src, 0}, EveryFourth{src, 1}, dst, m, twd, bitRev, work);
}

template <Dir D>
void coreSplit(const float* re, const float* im, float* dst, int subLen, const float* twd, const int32_t* bitRev) {
  const size_t m = static_cast<size_t>(subLen);
  core<D>(EveryFourthSplit{re, im, 0}, EveryFourthSplit{re, im, 1}, dst, m, twd, bitRev, dst);
}

}  // namespace

extern "C" {

void nrxs_cFftFwd_CoreMT_32fc(const float* pSrc, float* pDst, int subLen, const float* pTwd, const int32_t* pBitRev,
                              float* pWork) {
  coreInterleaved<Dir::kForward>(pSrc, pDst, subLen, pTwd, pBitRev, pWork);
}
void nrxs_cFftInv_CoreMT_32fc(const float* pSrc, float* pDst, int subLen, const float* pTwd, const int32_t* pBitRev,
                              float* pWork) {
  coreInterleaved<Dir::kInverse>(pSrc, pDst, subLen, pTwd, pBitRev, pWork);
}
void nrxs_crFftFwd_CoreMT_32f(const float* pSrcRe, const float* pSrcIm, float* pDst, int subLen, const float* pTwd,
                              const int32_t* pBitRev) {
  coreSplit<Dir::kForward>(pSrcRe, pSrcIm, pDst, subLen, pTwd, pBitRev);
}
void nrxs_crFftInv_CoreMT_32f(const float* pSrcRe, const float* pSrcIm, float* pDst, int subLen, const float* pTwd,
                              const int32_t* pBitRev) {
  coreSplit<Dir::kInverse>(pSrcRe, pSrcIm, pDst, subLen, pTwd, pBitRev);
}

}  // extern "C"
