// The radix-4 in-block kernels: the natural-order kernels' stages after a
// first pass that reads the already permuted block in address order. A
// quadruple (y0, y1, y2, y3) of the block holds the natural-order points
// (y0, y2, y1, y3) of one 4-point transform, so its results form one run.
#include "primitives/core/Access.h"
#include "primitives/fft/FftRadix4Block.h"

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/fft/FftRadix4Stages.h"
#include "primitives/fft/FftSimd.h"
#include "primitives/fft/FftVectorAccess.h"

namespace {

using nrx::isAligned;
using nrx::fft::b4;
using nrx::fft::Dir;
using nrx::fft::Sv;
using namespace nrx::fft::radix4;  // NOLINT: the kernels' own stage vocabulary

// One group of 16 points: the four quadruples, lanes q, transposed so that
// lane j is quadruple j; each group is read whole before it is written, so
// the block may be its own work buffer.
template <Dir D, typename Quad>
void firstPass(const Quad& quad, size_t len, float* work) {
  for (size_t g = 0; g < len; g += 16) {
    Sv y[4] = {quad(g), quad(g + 4), quad(g + 8), quad(g + 12)};
    _MM_TRANSPOSE4_PS(y[0].re, y[1].re, y[2].re, y[3].re);
    _MM_TRANSPOSE4_PS(y[0].im, y[1].im, y[2].im, y[3].im);
    Sv z[4];
    b4<D>(y[0], y[2], y[1], y[3], &z[0], &z[1], &z[2], &z[3]);
    float* w = work + 2 * g;
    transposeInto(z[0], z[1], z[2], z[3], w, w + kRun, w + 2 * kRun, w + 3 * kRun);
  }
}

// Four points from 8-byte-aligned interleaved pairs.
struct PairQuad {
  const float* x;
  Sv operator()(size_t e) const { return deinterleave(_mm_loadu_ps(x + 2 * e), _mm_loadu_ps(x + 2 * e + 4)); }
};

struct SplitQuad {
  const float* re;
  const float* im;
  Sv operator()(size_t e) const { return {_mm_loadu_ps(re + e), _mm_loadu_ps(im + e)}; }
};

template <Dir D>
void interleavedBlock(nrx32fc* pSrcDst, int len, const float* pTwd, float* pBuffer, int interleaved) {
  float* x = reinterpret_cast<float*>(pSrcDst);
  const size_t n = static_cast<size_t>(len);
  const bool aligned = isAligned(x, 16);
  float* work = aligned ? x : pBuffer;
  firstPass<D>(PairQuad{x}, n, work);
  if (interleaved == 1) {
    if (aligned) {
      stagesAndOutput<D>(work, n, pTwd, InterleavedDestination<true>{x});
    } else {
      stagesAndOutput<D>(work, n, pTwd, InterleavedDestination<false>{x});
    }
  } else if (aligned) {
    stagesAndOutput<D>(work, n, pTwd, QuadSplitDestination<true>{x});
  } else {
    stagesAndOutput<D>(work, n, pTwd, QuadSplitDestination<false>{x});
  }
}

template <Dir D>
void splitBlock(float* re, float* im, int len, const float* pTwd, float* pBuffer) {
  const size_t n = static_cast<size_t>(len);
  firstPass<D>(SplitQuad{re, im}, n, pBuffer);
  if (isAligned(re, 16) && isAligned(im, 16)) {
    stagesAndOutput<D>(pBuffer, n, pTwd, SplitDestination<true>{re, im});
  } else {
    stagesAndOutput<D>(pBuffer, n, pTwd, SplitDestination<false>{re, im});
  }
}

}  // namespace

extern "C" {

void nrxs_cRadix4Fwd_32fc(nrx32fc* pSrcDst, int len, const float* pTwd, float* pBuffer, int interleaved) {
  interleavedBlock<Dir::kForward>(pSrcDst, len, pTwd, pBuffer, interleaved);
}
void nrxs_cRadix4Inv_32fc(nrx32fc* pSrcDst, int len, const float* pTwd, float* pBuffer, int interleaved) {
  interleavedBlock<Dir::kInverse>(pSrcDst, len, pTwd, pBuffer, interleaved);
}
void nrxs_crRadix4Fwd_32f(float* pSrcDstRe, float* pSrcDstIm, int len, const float* pTwd, float* pBuffer) {
  splitBlock<Dir::kForward>(pSrcDstRe, pSrcDstIm, len, pTwd, pBuffer);
}
void nrxs_crRadix4Inv_32f(float* pSrcDstRe, float* pSrcDstIm, int len, const float* pTwd, float* pBuffer) {
  splitBlock<Dir::kInverse>(pSrcDstRe, pSrcDstIm, len, pTwd, pBuffer);
}

}  // extern "C"
