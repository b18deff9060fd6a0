// The factor passes of the large-order path and the last-factor passes. Every product is rounded
// before it is summed; the inverse conjugates the same forward table.
#include "primitives/fft/FftFactor4.h"

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "primitives/fft/FftRadix4Stages.h"
#include "primitives/fft/FftSimd.h"
#include "primitives/fft/FftVectorAccess.h"

namespace {

using nrx::fft::Dir;
using nrx::fft::mulJ;
using nrx::fft::product;
using nrx::fft::Sv;
using nrx::fft::radix4::kRecord;
using nrx::fft::radix4::kRun;
using nrx::fft::radix4::loadRun;
using nrx::fft::radix4::radix4Butterfly;
using nrx::fft::radix4::storeRun;

// Joins four quarter-length transforms into one of four times the length, taking four positions at
// a time from quad-split runs. factor4 works in place on bit-reversed quarters and picks general
// for several blocks or oneBlock for a single one, and each of them expects its own twiddle
// layout. lastPass reads naturally ordered quarters and writes the finished result through a
// destination type that hides its layout and alignment. The direction is a template argument
// throughout, so both directions share one table and one body.
constexpr size_t kHalfRecord = 16;
// 0.70710677, one unit in the last place below the radix-4 kernels' constant.
constexpr uint32_t kHalfSqrtBits = 0x3F3504F3u;

template <Dir D>
void general(float* data, size_t quarter, size_t blocks, const float* twd) {
  // The distance between quarters in floats: 64 points are 16 runs of 8 floats, so quarters lie
  // 128 floats apart and blocks 512.
  const size_t qstride = quarter / 4 * kRun;
  const size_t runs = (quarter + 3) / 4;
  for (size_t b = 0; b < blocks; ++b) {
    float* blk = data + b * 4 * qstride;
    // Every block has the same length and so the same twiddles, which is why the record pointer
    // goes back to the start.
    const float* rec = twd;
    for (size_t r = 0; r < runs; ++r, rec += kRecord) {
      float* p = blk + r * kRun;
      Sv o[4];
      // All four runs are loaded before any is stored, which is what allows the pass to work in
      // place.
      radix4Butterfly<D>(loadRun(p), loadRun(p + qstride), loadRun(p + 2 * qstride), loadRun(p + 3 * qstride), rec, o);
      for (size_t q = 0; q < 4; ++q) storeRun(p + q * qstride, o[q]);
    }
  }
}

// The radix-2 x 2 butterfly of one position run with twiddles W1 and W2.
template <Dir D>
inline void halfButterfly(float* p, size_t qstride, Sv w1, Sv w2) {
  const Sv x0 = loadRun(p), x1 = loadRun(p + qstride), x2 = loadRun(p + 2 * qstride), x3 = loadRun(p + 3 * qstride);
  // x3 is multiplied by W2 here and, inside t0 and t1, by W1 below. Together that is W3 = W1 * W2,
  // so the half records need not store W3.
  const Sv pp = product<D>(x3, w2.re, w2.im);
  const Sv t0 = x2 + pp;
  const Sv t1 = x2 - pp;
  const Sv u = product<D>(t0, w1.re, w1.im);
  const Sv v = product<D>(t1, w1.re, w1.im);
  const Sv r = product<D>(x1, w2.re, w2.im);
  const Sv s0 = x0 + r;
  const Sv s1 = x0 - r;
  const Sv jv = mulJ<D>(v);
  // The sums go to quarters 0 and 2 and the quarter-turned pair to 1 and 3: inputs arrive in
  // bit-reversed placement, outputs leave in natural order.
  storeRun(p, s0 + u);
  storeRun(p + 2 * qstride, s0 - u);
  storeRun(p + qstride, s1 + jv);
  storeRun(p + 3 * qstride, s1 - jv);
}

template <Dir D>
void oneBlock(float* data, size_t quarter, const float* twd) {
  const size_t qstride = quarter / 4 * kRun;
  // One record serves two runs, so only half the runs are counted. With quarter = 64 there are 8
  // records; record 0 covers positions 0 to 3 and 32 to 35. The two halves meet exactly when
  // quarter is a multiple of 8.
  const size_t runs = (quarter + 7) / 8;
  float halfSqrt;
  // Copying the bits gives exactly this constant, without depending on how a decimal literal is
  // rounded.
  std::memcpy(&halfSqrt, &kHalfSqrtBits, 4);
  const __m128 r = _mm_set1_ps(halfSqrt);
  const __m128 negZero = _mm_set1_ps(-0.0f);
  for (size_t k = 0; k < runs; ++k) {
    const float* rec = twd + k * kHalfRecord;
    // These are aligned loads, so the twiddle table must start on a 16-byte boundary.
    const Sv w1 = {_mm_load_ps(rec), _mm_load_ps(rec + 4)};
    const Sv w2 = {_mm_load_ps(rec + 8), _mm_load_ps(rec + 12)};
    halfButterfly<D>(data + k * kRun, qstride, w1, w2);
    // -i W2 exactly, and e^(-i pi/4) W1 with each sum rounded first.
    const Sv w2h = {w2.im, _mm_xor_ps(w2.re, negZero)};
    const Sv w1h = {_mm_mul_ps(r, _mm_add_ps(w1.re, w1.im)), _mm_mul_ps(r, _mm_sub_ps(w1.im, w1.re))};
    // Half a quarter further on, W1 has turned by an eighth of a circle and W2 by a quarter: for
    // quarter = 64, position 32 of 256 is 1/8. The inverse needs no other formula, because product
    // conjugates the derived factors too.
    halfButterfly<D>(data + (k + runs) * kRun, qstride, w1h, w2h);
  }
}

template <Dir D>
void factor4(float* data, int quarterLen, int blockCount, const float* twd) {
  if (quarterLen <= 0 || blockCount <= 0) return;
  const size_t quarter = static_cast<size_t>(quarterLen);
  // The block count also decides how twd is read: 16 floats per record for one block, 24 for more.
  // A table built for the other case gives wrong results without any error.
  if (blockCount == 1) {
    oneBlock<D>(data, quarter, twd);
  } else {
    general<D>(data, quarter, static_cast<size_t>(blockCount), twd);
  }
}

// Natural placement: the first twiddle multiplies Q1. Runs are counted
// after each one, so len < 1 still makes one run.
template <Dir D, typename Destination>
void lastPass(const float* src, Destination dst, int quarterLen, int len, const float* twd) {
  const size_t quarter = static_cast<size_t>(quarterLen);
  const size_t qstride = quarter / 4 * kRun;
  size_t j = 0;
  int left = len;
  // With len = 6 the counter goes 6, 2, -2, so two runs are made and 8 positions written in each
  // quarter. len limits only the work; the spacing of the quarters always comes from quarterLen.
  do {
    const float* p = src + j / 4 * kRun;
    const float* rec = twd + j / 4 * kRecord;
    const Sv x0 = loadRun(p);
    // Q1 takes W1 and Q2 takes W2, whereas the in-place passes find these two quarters exchanged.
    const Sv u1 = product<D>(loadRun(p + qstride), _mm_load_ps(rec), _mm_load_ps(rec + 4));
    const Sv u2 = product<D>(loadRun(p + 2 * qstride), _mm_load_ps(rec + 8), _mm_load_ps(rec + 12));
    const Sv u3 = product<D>(loadRun(p + 3 * qstride), _mm_load_ps(rec + 16), _mm_load_ps(rec + 20));
    const Sv a = x0 + u2;
    const Sv b = x0 - u2;
    const Sv c = u1 + u3;
    const Sv jd = mulJ<D>(u1 - u3);
    dst.four(j, a + c);
    dst.four(j + quarter, b + jd);
    dst.four(j + 2 * quarter, a - c);
    dst.four(j + 3 * quarter, b - jd);
    j += 4;
    left -= 4;
  } while (left > 0);
}

template <Dir D>
void lastInterleaved(const float* src, float* dst, int quarterLen, int len, const float* twd) {
  using nrx::fft::radix4::InterleavedDestination;
  // Alignment is tested once, outside the loop, and affects only how results are stored, not their
  // values.
  if (nrx::isAligned(dst, 16)) {
    lastPass<D>(src, InterleavedDestination<true>{dst}, quarterLen, len, twd);
  } else {
    lastPass<D>(src, InterleavedDestination<false>{dst}, quarterLen, len, twd);
  }
}

template <Dir D>
void lastSplit(const float* src, float* re, float* im, int quarterLen, int len, const float* twd) {
  using nrx::fft::radix4::SplitDestination;
  // One unaligned array is enough to send both through the unaligned stores.
  if (nrx::isAligned(re, 16) && nrx::isAligned(im, 16)) {
    lastPass<D>(src, SplitDestination<true>{re, im}, quarterLen, len, twd);
  } else {
    lastPass<D>(src, SplitDestination<false>{re, im}, quarterLen, len, twd);
  }
}

}  // namespace

extern "C" {

// Unlike the in-place passes, the last passes have no guard for zero or negative lengths and
// process at least one run.
void nrxs_cFftFwd_Fact4_Last_32fc(float* pSrc, float* pDst, int quarterLen, int len, const float* pTwd) {
  lastInterleaved<Dir::kForward>(pSrc, pDst, quarterLen, len, pTwd);
}
void nrxs_cFftInv_Fact4_Last_32fc(float* pSrc, float* pDst, int quarterLen, int len, const float* pTwd) {
  lastInterleaved<Dir::kInverse>(pSrc, pDst, quarterLen, len, pTwd);
}
void nrxs_crFftFwd_Fact4_Last_32f(const float* pSrc, float* pDstRe, float* pDstIm, int quarterLen, int len,
                                  const float* pTwd) {
  lastSplit<Dir::kForward>(pSrc, pDstRe, pDstIm, quarterLen, len, pTwd);
}
void nrxs_crFftInv_Fact4_Last_32f(const float* pSrc, float* pDstRe, float* pDstIm, int quarterLen, int len,
                                  const float* pTwd) {
  lastSplit<Dir::kInverse>(pSrc, pDstRe, pDstIm, quarterLen, len, pTwd);
}

// A quarterLen or blockCount of zero or less leaves the data unchanged.
void nrxs_cFftFwd_Fact4_32fc(float* pSrcDst, const float*, int quarterLen, int blockCount, const float* pTwd) {
  factor4<Dir::kForward>(pSrcDst, quarterLen, blockCount, pTwd);
}
void nrxs_cFftInv_Fact4_32fc(float* pSrcDst, const float*, int quarterLen, int blockCount, const float* pTwd) {
  factor4<Dir::kInverse>(pSrcDst, quarterLen, blockCount, pTwd);
}

}  // extern "C"
