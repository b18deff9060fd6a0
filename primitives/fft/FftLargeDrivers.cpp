// The large-order drivers and their level workers. Addresses are formed in
// size_t: data arrays reach 2^31 bytes.
#include "primitives/fft/FftLargeDrivers.h"

#include <cstddef>
#include <cstdint>

#include "primitives/fft/FftBitRev.h"
#include "primitives/fft/FftBlockCopy.h"
#include "primitives/fft/FftContext.h"
#include "primitives/fft/FftFactor4.h"
#include "primitives/fft/FftLargePlan.h"
#include "primitives/fft/FftRadix4Block.h"
#include "primitives/fft/FftSimd.h"
#include "primitives/fft/FftTransformFrame.h"

namespace {

using nrx::fft::ContextHeader;
using nrx::fft::Dir;

// Transforms arrays of large order in two steps: a bit reversal from source to destination, then
// levels that work in place on the destination. A level cuts its data into q sub-transforms of p
// points, finishes each with the radix-4 block routines or, above order 17, with a nested level,
// and then joins them 64 columns at a time. For joining, the columns are gathered in pBuffer, run
// through the factor passes and written back. Bit reversal, sub-transforms and gathering all use
// the same pBuffer one after another, so none may expect its contents to survive the next.
constexpr int kBlockedBitRevOrder = 19;
constexpr int kCopyBitRevOrder = 23;
constexpr size_t kBlockEdge = 64;
constexpr size_t kBlockValues = kBlockEdge * kBlockEdge;
// 2^26 bytes is exactly the size of 2^23 complex values, so from kCopyBitRevOrder on the data is a
// whole number of pieces, and one piece fits the int length of the copy.
constexpr size_t kCopyPieceBytes = 67108864;
constexpr int kMaxInBlockOrder = 17;
constexpr size_t kColumns = 64;

inline const ContextHeader* hdr(const void* ctx) { return nrx::fft::header(ctx); }

// ---- Step 1: the bit reversal ---------------------------------------------

// The blocked bit reversal of N 8-byte elements (or pairs of floats) seen as
// 64 rows: block b (64 x 64 elements at element offset 64b, rows
// `rowStride` apart) trades places with block rev(b), reversed inside.
// Table entries and offsets count values of `unitBytes` bytes; the two
// halves of the buffer lie `halfBytes` apart.
void blockedBitRev(const uint32_t* table, int order, const uint8_t* src, uint8_t* dst, size_t unitBytes, size_t rowStride,
                   int cols, uint8_t* buffer, size_t halfBytes, void (*reverse)(void*, int, const uint32_t*)) {
  const size_t blocks = (size_t{1} << order) / kBlockValues;
  // The table has two parts: one source offset per block, then the swap list used inside a block.
  // At order 19 there are 524288 / 4096 = 128 blocks, so the swap list begins at entry 128.
  const uint32_t* swap = table + blocks;
  uint8_t* half0 = buffer;
  uint8_t* half1 = buffer + halfBytes;
  const int rs = static_cast<int>(rowStride);
  // Block offsets count values; `unitBytes` is the bytes of one value.
  auto in = [unitBytes](const uint8_t* base, size_t values) { return base + values * unitBytes; };
  auto at = [unitBytes](uint8_t* base, size_t values) { return base + values * unitBytes; };
  // Out of place, each destination block is written once from its partner and the source stays
  // intact, so the first half of the buffer is enough.
  if (src != dst) {
    for (size_t b = 0; b < blocks; ++b) {
      nrxs_cFft_BlkMerge_32fc(in(src, table[b]), half0, rs, 64, cols);
      reverse(half0, static_cast<int>(kBlockValues), swap);
      nrxs_cFft_BlkSplit_32fc(at(dst, kBlockEdge * b), half0, rs, 64, cols, 0);
    }
    return;
  }
  for (size_t b = 0; b < blocks; ++b) {
    const size_t e = table[b];
    const size_t self = kBlockEdge * b;
    // A pair is handled when its lower block comes up; doing it again at the higher one would swap
    // it back. At order 19, block 1 pairs with block 64 (offset 4096), and b = 64 is skipped
    // because its entry is 64.
    if (e < self) continue;
    nrxs_cFft_BlkMerge_32fc(at(dst, self), half0, rs, 64, cols);
    reverse(half0, static_cast<int>(kBlockValues), swap);
    // A block that is its own partner is only reversed inside and goes back where it was.
    if (e == self) {
      nrxs_cFft_BlkSplit_32fc(at(dst, self), half0, rs, 64, cols, 0);
      continue;
    }
    // The partner is gathered before either block is written, since each overwrites the place of
    // the other.
    nrxs_cFft_BlkMerge_32fc(at(dst, e), half1, rs, 64, cols);
    reverse(half1, static_cast<int>(kBlockValues), swap);
    nrxs_cFft_BlkSplit_32fc(at(dst, e), half0, rs, 64, cols, 0);
    nrxs_cFft_BlkSplit_32fc(at(dst, self), half1, rs, 64, cols, 0);
  }
}

void bitRevInterleaved(const ContextHeader* h, const nrx32fc* pSrc, nrx32fc* pDst, int order, uint8_t* buffer) {
  const size_t n = size_t{1} << order;
  const int len = static_cast<int>(n);
  // h->bitRev has a different layout on each side of this order, so the test must agree with the
  // code that builds the table.
  if (order < kBlockedBitRevOrder) {
    if (pSrc != pDst) {
      nrxs_BitRev2_C(pSrc, pDst, len, h->bitRev);
    } else {
      nrxs_BitRev1_C(pDst, len, h->bitRev);
    }
    return;
  }
  const uint8_t* src = reinterpret_cast<const uint8_t*>(pSrc);
  uint8_t* dst = reinterpret_cast<uint8_t*>(pDst);
  if (src != dst && order >= kCopyBitRevOrder) {
    // Order 23 makes one pass and order 25 four. The offset is a size_t because the byte count can
    // exceed an int.
    for (size_t off = 0; off < 8 * n; off += kCopyPieceBytes) {
      nrxsCopy_8u(src + off, dst + off, static_cast<int>(kCopyPieceBytes));
    }
    // Making the pointers equal selects the in-place branch of blockedBitRev.
    src = dst;
  }
  // 32768 bytes hold one block of 4096 complex values; the in-place branch needs two such halves.
  blockedBitRev(h->bitRev, order, src, dst, 8, n / 64, 64, buffer, 32768, nrxs_cBitRev1_Blk);
}

void bitRevFloats(const ContextHeader* h, const float* src, float* dst, int order, uint8_t* buffer) {
  const size_t n = size_t{1} << order;
  const int len = static_cast<int>(n);
  if (order < kBlockedBitRevOrder) {
    if (src != dst) {
      nrxs_BitRev2_S(src, dst, len, h->bitRev);
    } else {
      nrxs_BitRev1_S(dst, len, h->bitRev);
    }
    return;
  }
  // Two floats move as one 8-byte element: rows of 32 elements, N/128 apart.
  blockedBitRev(h->bitRev, order, reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), 4, n / 128,
                32, buffer, 16384, nrxs_sBitRev1_Blk);
}

// ---- Step 2: the levels ------------------------------------------------------

struct Plan {
  int a;
  size_t p;  // points per sub-transform, and columns
  size_t q;  // sub-transforms, and rows of a gathered block
};

inline Plan planOf(int order) {
  // The order a must be even, since each factor pass joins four parts. For example, order 20 with
  // a = 4 would give 16 sub-transforms of 65536 points.
  const int a = fft_large_factor_order[order];
  return {a, size_t{1} << (order - a), size_t{1} << a};
}

// The a/2 factor passes of one gathered group, the twiddles walking on.
template <Dir D>
const float* factorPasses(float* block, const Plan& pl, const float* twd) {
  size_t q = pl.q;
  for (int pass = 0; pass < pl.a / 2; ++pass) {
    // With q = 16 the first pass joins quarters of 64 points in 4 blocks and the second quarters
    // of 256 in one, each covering all 1024 gathered points.
    const size_t m = kColumns << (2 * pass);
    q /= 4;
    (D == Dir::kForward ? nrxs_cFftFwd_Fact4_32fc : nrxs_cFftInv_Fact4_32fc)(block, block, static_cast<int>(m),
                                                                           static_cast<int>(q), twd);
    // The step follows the record format of the pass just made: 24 floats per 4 positions with
    // several blocks, 16 per 8 with one. For q = 16 that is 384 + 512 = 896 floats per column
    // group.
    twd += (q == 1 ? 2 : 6) * m;
  }
  return twd;
}

// Nested levels all read level1, so sub-transforms of one parent share a table.
inline const float* levelTable(const ContextHeader* h, int level) { return level == 0 ? h->level0 : h->level1; }

template <Dir D>
void levelInterleaved(const ContextHeader* h, float* data, int order, int level, uint8_t* buffer) {
  const Plan pl = planOf(order);
  float* buf = reinterpret_cast<float*>(buffer);
  const int sub = order - pl.a;
  for (size_t i = 0; i < pl.q; ++i) {
    float* blk = data + 2 * i * pl.p;
    if (sub <= kMaxInBlockOrder) {
      (D == Dir::kForward ? nrxs_cRadix4Fwd_32fc : nrxs_cRadix4Inv_32fc)(reinterpret_cast<nrx32fc*>(blk),
                                                                       static_cast<int>(pl.p), h->twiddle, buf, 0);
      // Scaling happens only here, at the innermost sub-transforms. They cover every point once
      // and the joining is linear, so the whole result is scaled once; scaling in the nested
      // branch as well would repeat it.
      if (nrx::fft::scalesDirection(h, D == Dir::kForward)) nrxsMulC_32f_I(h->scale, blk, static_cast<int>(2 * pl.p));
    } else {
      levelInterleaved<D>(h, blk, sub, level + 1, buffer);
    }
  }
  const float* twd = levelTable(h, level);
  const int rows = static_cast<int>(pl.q), stride = static_cast<int>(pl.p), cols = static_cast<int>(kColumns);
  // Columns must be taken in ascending order, because the twiddle pointer runs on from one group
  // to the next.
  for (size_t c = 0; c < pl.p; c += kColumns) {
    nrxs_cFft_BlkMerge_32fc(data + 2 * c, buf, stride, rows, cols);
    twd = factorPasses<D>(buf, pl, twd);
    // The last argument is 1 only at the outermost level, whose output is final; the output of a
    // nested level is gathered again by its parent.
    nrxs_cFft_BlkSplit_32fc(data + 2 * c, buf, stride, rows, cols, level == 0 ? 1 : 0);
  }
}

template <Dir D>
void levelSplit(const ContextHeader* h, float* re, float* im, int order, int level, uint8_t* buffer) {
  const Plan pl = planOf(order);
  float* buf = reinterpret_cast<float*>(buffer);
  const int sub = order - pl.a;
  for (size_t i = 0; i < pl.q; ++i) {
    float* r = re + i * pl.p;
    float* m = im + i * pl.p;
    if (sub <= kMaxInBlockOrder) {
      (D == Dir::kForward ? nrxs_crRadix4Fwd_32f : nrxs_crRadix4Inv_32f)(r, m, static_cast<int>(pl.p), h->twiddle, buf);
      // The two arrays are scaled separately, p floats each, where the interleaved form scales 2p
      // in one call.
      if (nrx::fft::scalesDirection(h, D == Dir::kForward)) {
        nrxsMulC_32f_I(h->scale, r, static_cast<int>(pl.p));
        nrxsMulC_32f_I(h->scale, m, static_cast<int>(pl.p));
      }
    } else {
      levelSplit<D>(h, r, m, sub, level + 1, buffer);
    }
  }
  const float* twd = levelTable(h, level);
  const int rows = static_cast<int>(pl.q), stride = static_cast<int>(pl.p), cols = static_cast<int>(kColumns);
  for (size_t c = 0; c < pl.p; c += kColumns) {
    // Both arrays are gathered into one block, so the same factor passes and twiddle tables serve
    // split and interleaved data.
    nrxs_crFft_BlkMerge_32f(re + c, im + c, buf, stride, rows, cols);
    twd = factorPasses<D>(buf, pl, twd);
    nrxs_crFft_BlkSplit_32f(re + c, im + c, buf, stride, rows, cols);
  }
}

// The level workers by their own names; not exported.
void nrxs_cFftFwd_LargeLevel_32fc(const void* pContext, float* pData, int order, int level, uint8_t* pBuffer) {
  levelInterleaved<Dir::kForward>(hdr(pContext), pData, order, level, pBuffer);
}
void nrxs_cFftInv_LargeLevel_32fc(const void* pContext, float* pData, int order, int level, uint8_t* pBuffer) {
  levelInterleaved<Dir::kInverse>(hdr(pContext), pData, order, level, pBuffer);
}
void nrxs_crFftFwd_LargeLevel_32f(const void* pContext, float* pRe, float* pIm, int order, int level,
                                  uint8_t* pBuffer) {
  levelSplit<Dir::kForward>(hdr(pContext), pRe, pIm, order, level, pBuffer);
}
void nrxs_crFftInv_LargeLevel_32f(const void* pContext, float* pRe, float* pIm, int order, int level,
                                  uint8_t* pBuffer) {
  levelSplit<Dir::kInverse>(hdr(pContext), pRe, pIm, order, level, pBuffer);
}

}  // namespace

extern "C" {

void nrxs_cFftFwd_Large_32fc(const void* pContext, const nrx32fc* pSrc, nrx32fc* pDst, int order, uint8_t* pBuffer) {
  // The source is not read after this step, and it is left unchanged when it differs from pDst.
  // Only equal pointers select the in-place path, so partly overlapping arrays are not supported.
  bitRevInterleaved(hdr(pContext), pSrc, pDst, order, pBuffer);
  nrxs_cFftFwd_LargeLevel_32fc(pContext, reinterpret_cast<float*>(pDst), order, 0, pBuffer);
}
void nrxs_cFftInv_Large_32fc(const void* pContext, const nrx32fc* pSrc, nrx32fc* pDst, int order, uint8_t* pBuffer) {
  bitRevInterleaved(hdr(pContext), pSrc, pDst, order, pBuffer);
  nrxs_cFftInv_LargeLevel_32fc(pContext, reinterpret_cast<float*>(pDst), order, 0, pBuffer);
}
void nrxs_crFftFwd_Large_32f(const void* pContext, const float* pSrcRe, const float* pSrcIm, float* pDstRe,
                             float* pDstIm, int order, uint8_t* pBuffer) {
  // The real array is finished before the imaginary one is read, so pDstRe must not overlap
  // pSrcIm.
  bitRevFloats(hdr(pContext), pSrcRe, pDstRe, order, pBuffer);
  bitRevFloats(hdr(pContext), pSrcIm, pDstIm, order, pBuffer);
  nrxs_crFftFwd_LargeLevel_32f(pContext, pDstRe, pDstIm, order, 0, pBuffer);
}
void nrxs_crFftInv_Large_32f(const void* pContext, const float* pSrcRe, const float* pSrcIm, float* pDstRe,
                             float* pDstIm, int order, uint8_t* pBuffer) {
  bitRevFloats(hdr(pContext), pSrcRe, pDstRe, order, pBuffer);
  bitRevFloats(hdr(pContext), pSrcIm, pDstIm, order, pBuffer);
  nrxs_crFftInv_LargeLevel_32f(pContext, pDstRe, pDstIm, order, 0, pBuffer);
}

}  // extern "C"
