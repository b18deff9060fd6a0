// Real direct-form filtering: the one-sample step, the block path with its
// moving-average and autoregressive passes, and the single-channel entry
// points of every kind, real and complex.
#include <smmintrin.h>

#include <nrx.h>

#include <cstddef>
#include <cstdint>

#include "primitives/audio/IirBiquad.h"
#include "primitives/audio/IirComplex.h"
#include "primitives/audio/IirContext.h"
#include "primitives/audio/IirDf1.h"
#include "primitives/audio/IirDirect.h"
#include "primitives/audio/IirRealPasses.h"
#include "primitives/core/Access.h"
#include "primitives/core/ArgChecks.h"

namespace {

using nrx::iir::loadFloat;
using nrx::iir::storeFloat;

// One block of at most 1024 samples. Up to 4N samples go sample by sample;
// longer blocks run the MA pass into the work area, the first N outputs by
// the step, the delay line's MA part from the last N inputs (read before
// the AR pass can overwrite them in place), the AR pass, and the delay
// line's AR part from the last N outputs.
void directBlock(const float* x, float* y, int blk, nrxsIIRContext_32f* ctx) {
  const int n = ctx->order;
  if (blk <= 4 * n) {
    nrx::iir::stepEach(x, y, blk, ctx, ownsIIRAROne_32f);
    return;
  }
  const int m = blk - n;
  ownsIIRxAR_32f(x, ctx->pWork, m, ctx->pMaTable, n);
  nrx::iir::stepEach(x, y, n, ctx, ownsIIRAROne_32f);
  const float* b = ctx->pTaps;
  const float* a = ctx->pTaps + n;  // a[k] = a'k for k >= 1
  float* d = ctx->pDlyLine;
  for (int i = 0; i < n; ++i) {
    float s = 0.0f;
    for (int k = n; k >= i + 1; --k) s = s + b[k] * loadFloat(x + (blk + i - k));
    d[i] = s;
  }
  ownsIIRyAR_32f(ctx->pWork, y, m, ctx->pArTable, n);
  for (int i = 0; i < n; ++i) {
    float s = d[i];
    for (int k = n; k >= i + 1; --k) s = s - a[k] * loadFloat(y + (blk + i - k));
    d[i] = s;
  }
}

template <class T, class Ctx, class Block>
void inBlocks(const T* src, T* dst, int len, Ctx* ctx, Block block) {
  for (int done = 0; done < len;) {
    const int blk = len - done < nrx::iir::kBlock ? len - done : nrx::iir::kBlock;
    block(src + done, dst + done, blk, ctx);
    done += blk;
  }
}

nrxStatus filterReal(const float* pSrc, float* pDst, int len, nrxsIIRContext_32f* ctx) {
  switch (ctx->id) {
    case nrx::iir::kIdDirect32f:
      inBlocks(pSrc, pDst, len, ctx, directBlock);
      return nrxStatusOk;
    case nrx::iir::kIdBiquad32f:
      ownsIIRBQBlock_32f(pSrc, pDst, len, ctx);
      return nrxStatusOk;
    case nrx::iir::kIdDf1:
      return nrxsIIRBQDF1_32f(pSrc, pDst, len, ctx);
    default:
      return nrxStatusWrongObject;
  }
}

nrxStatus filterComplex(const nrx32fc* pSrc, nrx32fc* pDst, int len, nrxsIIRContext_32fc* ctx) {
  switch (ctx->id) {
    case nrx::iir::kIdDirect32fc:
      inBlocks(pSrc, pDst, len, ctx, ownsIIRBlock_32fc);
      return nrxStatusOk;
    case nrx::iir::kIdBiquad32fc:
      inBlocks(pSrc, pDst, len, ctx, ownsIIRBQBlock_32fc);
      return nrxStatusOk;
    default:
      return nrxStatusWrongObject;
  }
}

// The checks of every filtering entry point: the context and the arrays,
// then the length; the kind is the filter's to judge.
template <class T, class Ctx, class Filter>
nrxStatus checkedFilter(const T* pSrc, T* pDst, int len, Ctx* ctx, Filter filter) {
  if (nrxStatus st = nrx::checkPointers(ctx, pSrc, pDst)) return st;
  if (nrxStatus st = nrx::checkLength(len)) return st;
  return filter(pSrc, pDst, len, ctx);
}

// The one-sample entry points: a direct-form or a biquad context, nothing
// else.
template <class T, class Ctx, class Step>
nrxStatus checkedOne(T src, T* pDstVal, Ctx* ctx, uint32_t directId, Step direct, uint32_t biquadId, Step biquad) {
  if (nrxStatus st = nrx::checkPointers(ctx, pDstVal)) return st;
  if (ctx->id == directId) {
    direct(src, pDstVal, ctx);
  } else if (ctx->id == biquadId) {
    biquad(src, pDstVal, ctx);
  } else {
    return nrxStatusWrongObject;
  }
  return nrxStatusOk;
}

}  // namespace

extern "C" {

void ownsIIRAROne_32f(float x, float* pY, nrxsIIRContext_32f* pContext) {
  const int n = pContext->order;
  const float* b = pContext->pTaps;
  const float* a = pContext->pTaps + n;
  float* d = pContext->pDlyLine;
  const float y = b[0] * x + d[0];
  const __m128 vx = _mm_set1_ps(x);
  const __m128 vy = _mm_set1_ps(y);
  int k = 0;
  // Four delays at a time, each from the old value after it.
  for (; k + 4 <= n; k += 4) {
    const __m128 bx = _mm_mul_ps(_mm_loadu_ps(b + k + 1), vx);
    const __m128 ay = _mm_mul_ps(_mm_loadu_ps(a + k + 1), vy);
    _mm_storeu_ps(d + k, _mm_add_ps(_mm_sub_ps(bx, ay), _mm_loadu_ps(d + k + 1)));
  }
  for (; k < n; ++k) d[k] = ((b[k + 1] * x) - (a[k + 1] * y)) + d[k + 1];
  storeFloat(pY, y);
}

void ownsIIRxAR_32f(const float* pSrc, float* pWork, int len, const float* pMaTable, int order) {
  const bool offFloatBoundary = !nrx::isAligned(pSrc, 4);
  nrx::iir::maPass(nrx::iir::FloatSource{pSrc}, pWork, len, pMaTable, order, offFloatBoundary);
}

void ownsIIRyAR_32f(const float* pWork, float* pDst, int len, const float* pArTable, int order) {
  nrx::iir::arPass(pWork, pDst, len, pArTable, order, nrx::iir::FloatSink{pDst});
}

nrxStatus nrxsIIR_32f(const float* pSrc, float* pDst, int len, nrxsIIRContext_32f* pContext) {
  return checkedFilter(pSrc, pDst, len, pContext, filterReal);
}

nrxStatus nrxsIIR_32f_I(float* pSrcDst, int len, nrxsIIRContext_32f* pContext) {
  return checkedFilter(pSrcDst, pSrcDst, len, pContext, filterReal);
}

nrxStatus nrxsIIROne_32f(float src, float* pDstVal, nrxsIIRContext_32f* pContext) {
  return checkedOne(src, pDstVal, pContext, nrx::iir::kIdDirect32f, ownsIIRAROne_32f, nrx::iir::kIdBiquad32f,
                    ownsIIRBQOne_32f);
}

nrxStatus nrxsIIR_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len, nrxsIIRContext_32fc* pContext) {
  return checkedFilter(pSrc, pDst, len, pContext, filterComplex);
}

nrxStatus nrxsIIR_32fc_I(nrx32fc* pSrcDst, int len, nrxsIIRContext_32fc* pContext) {
  return checkedFilter(pSrcDst, pSrcDst, len, pContext, filterComplex);
}

nrxStatus nrxsIIROne_32fc(nrx32fc src, nrx32fc* pDstVal, nrxsIIRContext_32fc* pContext) {
  return checkedOne(src, pDstVal, pContext, nrx::iir::kIdDirect32fc, ownsIIRAROne_32fc, nrx::iir::kIdBiquad32fc,
                    ownsIIRBQOne_32fc);
}

}  // extern "C"
