// Complex-data IIR kernels: the direct form's and the cascade's one-sample
// steps (scalar for short filters, table form for long ones), the MA and AR
// passes, and the direct form's block worker.
#include <smmintrin.h>

#include <nrx.h>

#include <cstddef>

#include "primitives/audio/IirComplex.h"
#include "primitives/audio/IirComplexPasses.h"
#include "primitives/audio/IirContext.h"

namespace {

using nrx::iir::loadComplex;
using nrx::iir::loadOne;
using nrx::iir::storeComplex;

// Delay pairs of the table step: ((P^re + P^im) + (Yr row2 + Yi row3)),
// the caller adding the old delays after them.
inline __m128 tableTerms(const float* block, __m128 x, __m128 xs, __m128 yr, __m128 yi) {
  // A block is 16 floats, four rows serving two delays, and must be 16-byte aligned. x holds (re,
  // im, re, im) and xs the swapped parts; everything is added, so the minus signs of the complex
  // products and of the feedback have to be in the table.
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, _mm_load_ps(block)), _mm_mul_ps(xs, _mm_load_ps(block + 4))),
                    _mm_add_ps(_mm_mul_ps(yr, _mm_load_ps(block + 8)), _mm_mul_ps(yi, _mm_load_ps(block + 12))));
}

}  // namespace

extern "C" {

void ownsIIRAROne_32fc(nrx32fc x, nrx32fc* pY, nrxsIIRContext_32fc* pContext) {
  const int n = pContext->order;
  const size_t nn = static_cast<size_t>(n);
  const nrx32fc* b = reinterpret_cast<const nrx32fc*>(pContext->pTaps);
  // The taps are b0..bn followed directly by a1..an, so a[0] is really b[n] and must not be used
  // as a feedback coefficient.
  const nrx32fc* a = b + nn;  // a[k] = a'k for k >= 1
  nrx32fc* d = reinterpret_cast<nrx32fc*>(pContext->pDlyLine);
  nrx32fc y;
  if (n <= 3) {
    // Negating the imaginary part once turns the real part of each complex product into a plain
    // sum.
    const float nxi = 0.0f - x.im;
    y.re = (b[0].re * x.re + b[0].im * nxi) + d[0].re;
    y.im = (b[0].re * x.im + b[0].im * x.re) + d[0].im;
    const float nyi = 0.0f - y.im;
    // Ascending k is required, as d[k] takes the old d[k+1]. The last round reads d[n], which this
    // function never writes, so the delay line needs n + 1 entries with the last one zero.
    for (size_t k = 0; k < nn; ++k) {
      const nrx32fc bb = b[k + 1];
      const nrx32fc aa = a[k + 1];
      d[k].re = ((bb.re * x.re + bb.im * nxi) - (aa.re * y.re + aa.im * nyi)) + d[k + 1].re;
      d[k].im = ((bb.re * x.im + bb.im * x.re) - (aa.re * y.im + aa.im * y.re)) + d[k + 1].im;
    }
  } else {
    const float* one = pContext->pOneTable;
    y.re = (d[0].re + one[0] * x.re) + one[2] * x.im;
    y.im = (d[0].im + one[1] * x.im) + one[3] * x.re;
    const __m128 vx = _mm_setr_ps(x.re, x.im, x.re, x.im);
    const __m128 vxs = _mm_setr_ps(x.im, x.re, x.im, x.re);
    const __m128 yr = _mm_set1_ps(y.re);
    const __m128 yi = _mm_set1_ps(y.im);
    size_t k = 0;
    for (; k + 2 <= nn; k += 2) {
      const __m128 terms = tableTerms(one + 4 + 8 * k, vx, vxs, yr, yi);
      // The old delays are loaded before the store overwrites d[k+1]. They start one complex value
      // past an aligned address, hence the unaligned load, while the store at even k needs a
      // 16-byte aligned delay line.
      const __m128 old = _mm_loadu_ps(reinterpret_cast<const float*>(d + k + 1));
      _mm_store_ps(reinterpret_cast<float*>(d + k), _mm_add_ps(terms, old));
    }
    // An odd order leaves the last delay, which has no older one to add. With order 5 the loop
    // covers d[0] to d[3] and this line d[4].
    if (k < nn) nrx::iir::storeOne(d + k, tableTerms(one + 4 + 8 * k, vx, vxs, yr, yi));
  }
  storeComplex(pY, y);
}

void ownsIIRBQOne_32fc(nrx32fc x, nrx32fc* pY, nrxsIIRContext_32fc* pContext) {
  const size_t sections = static_cast<size_t>(pContext->numBq);
  const nrx32fc* taps = reinterpret_cast<const nrx32fc*>(pContext->pTaps);
  nrx32fc* dly = reinterpret_cast<nrx32fc*>(pContext->pDlyLine);
  // Up to four sections use the taps directly and more use pOneTable, so both must hold the same
  // filter.
  if (sections <= 4) {
    for (size_t k = 0; k < sections; ++k) {
      const nrx32fc* t = taps + 5 * k;
      nrx32fc* d = dly + 2 * k;
      const nrx32fc b0 = t[0], b1 = t[1], b2 = t[2], a1 = t[3], a2 = t[4];
      const float nxi = 0.0f - x.im;
      nrx32fc y;
      y.re = (b0.re * x.re + d[0].re) + b0.im * nxi;
      y.im = (b0.re * x.im + d[0].im) + b0.im * x.re;
      // d[0] consumes the old d[1] and therefore has to be updated first.
      d[0].re = ((b1.re * x.re + d[1].re) + b1.im * nxi) - (a1.re * y.re - a1.im * y.im);
      d[0].im = ((b1.re * x.im + d[1].im) + b1.im * x.re) - (a1.im * y.re + a1.re * y.im);
      d[1].re = (b2.re * x.re + b2.im * nxi) - (a2.re * y.re - a2.im * y.im);
      d[1].im = (b2.re * x.im + b2.im * x.re) - (a2.im * y.re + a2.re * y.im);
      x = y;
    }
  } else {
    for (size_t k = 0; k < sections; ++k) {
      const float* o = pContext->pOneTable + nrx::iir::kCbqOneFloats * k;
      nrx32fc* d = dly + 2 * k;
      nrx32fc y;
      y.re = (o[0] * x.re + o[2] * x.im) + d[0].re;
      y.im = (o[1] * x.re + o[3] * x.im) + d[0].im;
      const nrx::iir::Spread vx{_mm_set1_ps(x.re), _mm_set1_ps(x.im)};
      const nrx::iir::Spread vy{_mm_set1_ps(y.re), _mm_set1_ps(y.im)};
      // Both new delays are formed at once: the first takes over the old d[1], the second has only
      // products with x and y. The vy terms are added, so the table carries the feedback negated.
      const __m128 sum = _mm_add_ps(_mm_add_ps(loadOne(d + 1), nrx::iir::q(vx, o + 4)), nrx::iir::q(vy, o + 12));
      _mm_store_ps(reinterpret_cast<float*>(d), sum);
      x = y;
    }
  }
  storeComplex(pY, x);
}

void ownsIIRxAR_32fc(const nrx32fc* pSrc, nrx32fc* pWork, int len, const float* pMaTable, int order) {
  nrx::iir::cmaPass(nrx::iir::ComplexSource{pSrc}, pWork, len, pMaTable, order);
}

void ownsIIRyAR_32fc(const nrx32fc* pWork, nrx32fc* pDst, int len, const float* pArTable, int order) {
  nrx::iir::carPass(pWork, pDst, len, pArTable, order, nrx::iir::ComplexSink{pDst});
}

void ownsIIRBlock_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len, nrxsIIRContext_32fc* pContext) {
  const int n = pContext->order;
  // For order 2, blocks of up to 8 samples are stepped singly. A longer block has more than 4n
  // samples, so its first n and last n samples cannot overlap.
  if (len <= 4 * n) {
    nrx::iir::stepEach(pSrc, pDst, len, pContext, ownsIIRAROne_32fc);
    return;
  }
  const int m = len - n;
  nrx32fc* work = reinterpret_cast<nrx32fc*>(pContext->pWork);
  // This pass must run before the steps below, which overwrite the first n inputs when pDst equals
  // pSrc.
  ownsIIRxAR_32fc(pSrc, work, m, pContext->pMaTable, n);
  // The first n outputs become the AR pass's history. The delays these steps leave behind are
  // replaced by the loops below.
  nrx::iir::stepEach(pSrc, pDst, n, pContext, ownsIIRAROne_32fc);
  const nrx32fc* b = reinterpret_cast<const nrx32fc*>(pContext->pTaps);
  const nrx32fc* a = b + n;
  nrx32fc* d = reinterpret_cast<nrx32fc*>(pContext->pDlyLine);
  // Rebuilds the feed-forward half of the delays from the last n inputs, before the AR pass can
  // overwrite them in place. For n = 2, d[0] = b2 x[len-2] + b1 x[len-1] and d[1] = b2 x[len-1].
  for (int i = 0; i < n; ++i) {
    nrx32fc s{0.0f, 0.0f};
    for (int k = n; k >= i + 1; --k) {
      const nrx32fc t = b[k];
      const nrx32fc x = loadComplex(pSrc + (len + i - k));
      s.re = (s.re + t.re * x.re) - t.im * x.im;
      s.im = (s.im + t.re * x.im) + t.im * x.re;
    }
    d[i] = s;
  }
  ownsIIRyAR_32fc(work, pDst, m, pContext->pArTable, n);
  // Subtracts the feedback half using the last n outputs, with the same index pattern, so the next
  // call can continue from d whichever path it takes.
  for (int i = 0; i < n; ++i) {
    nrx32fc s = d[i];
    for (int k = n; k >= i + 1; --k) {
      const nrx32fc t = a[k];
      const nrx32fc y = loadComplex(pDst + (len + i - k));
      s.re = (s.re - t.re * y.re) + t.im * y.im;
      s.im = (s.im - t.re * y.im) - t.im * y.re;
    }
    d[i] = s;
  }
}

}  // extern "C"
