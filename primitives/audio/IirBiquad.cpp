// Biquad cascades: the real cascade's block, two-sample and one-sample
// paths, its order-2 passes, the complex cascade's block worker, the
// two-channel biquad driver and the multi-channel entry points.
#include <smmintrin.h>

#include <nrx.h>

#include <cstddef>

#include "primitives/audio/IirBiquad.h"
#include "primitives/audio/IirComplex.h"
#include "primitives/audio/IirComplexPasses.h"
#include "primitives/audio/IirContext.h"
#include "primitives/audio/IirDf1.h"
#include "primitives/audio/IirRealPasses.h"
#include "primitives/core/ArgChecks.h"

namespace {

using nrx::iir::loadFloat;
using nrx::iir::storeFloat;

// Coefficients of one section with the leading feedback coefficient taken as 1. a1 and a2 are kept
// with the sign that the recursion subtracts.
struct Section {
  float b0, b1, b2, a1, a2;
};

// The taps lie five to a section in the order b0, b1, b2, a1, a2, so section 2 starts at
// pTaps[10].
Section sectionOf(const nrxsIIRContext_32f* ctx, size_t k) {
  const float* t = ctx->pTaps + 5 * k;
  return {t[0], t[1], t[2], t[3], t[4]};
}

float* delaysOf(const nrxsIIRContext_32f* ctx, size_t k) { return ctx->pDlyLine + 2 * k; }
const float* tableOf(const nrxsIIRContext_32f* ctx, size_t k) {
  return ctx->pWork + nrx::iir::kDf1TableFloats * k;
}

// One sample through a section in transposed direct form II.
inline float oneSample(const Section& s, float* d, float x) {
  // The order of the three updates matters: y needs the old d[0], and d[0] needs the old d[1].
  // With b = 1, 2, 1, a1 = 0.5, a2 = 0 and clear delays, an input of 1 gives y = 1, d[0] = 1.5 and
  // d[1] = 1.
  const float y = (s.b0 * x) + d[0];
  d[0] = ((s.b1 * x) + d[1]) - (s.a1 * y);
  d[1] = (s.b2 * x) - (s.a2 * y);
  return y;
}

// Two samples through a section; x0 and x1 become its outputs.
inline void twoSamples(const Section& s, float* d, float& x0, float& x1) {
  // This is oneSample applied twice with the intermediate d[0] substituted away. For the
  // coefficients 1, 2, 1, 0.5, 0 and inputs 1, 0 it gives y0 = 1, y1 = 2 - 0.5 = 1.5, d[0] = 1 -
  // 0.75 = 0.25 and d[1] = 0. Since terms are grouped differently, the last bits can differ from
  // two single steps.
  const float y0 = (s.b0 * x0) + d[0];
  const float y1 = ((s.b0 * x1 + s.b1 * x0) + d[1]) - (s.a1 * y0);
  d[0] = ((s.b1 * x1 + s.b2 * x0) - (s.a1 * y1)) - (s.a2 * y0);
  d[1] = (s.b2 * x1) - (s.a2 * y1);
  x0 = y0;
  x1 = y1;
}

// The partial delays a section of three or more samples takes from its
// input's last two samples.
struct Partial {
  // Only the feed-forward halves of the new d[0] and d[1]; sectionEnd subtracts the feedback
  // halves once the last outputs are known.
  float d0, d1;
};

// The start of a section of len >= 3 samples: every input it needs from
// the ends is read before its first output is stored, since in place (and
// in every section after the first) the input is the destination. The
// first two outputs come from the delays and, with the first two inputs,
// form the direct-form-I history in the scratch.
inline Partial sectionStart(const Section& s, const float* d, const float* in, float* out, int len,
                            float* scratch, bool subtractBeforeB1) {
  const size_t l = static_cast<size_t>(len);
  const float x0 = loadFloat(in);
  const float x1 = loadFloat(in + 1);
  // With len 3 the second-to-last input is in[1], which the store to out[1] would destroy in
  // place, so the tail must be read up here.
  const float xLast = loadFloat(in + l - 1);
  const float xPrev = loadFloat(in + l - 2);
  const Partial p{(s.b1 * xLast) + (s.b2 * xPrev), s.b2 * xLast};
  const float y0 = (s.b0 * x0) + d[0];
  // Both forms are the same sum in a different order. Float addition is not associative, so
  // switching the flag for a section can change the low bits of its output.
  const float y1 = subtractBeforeB1 ? ((s.b0 * x1 + d[1]) - (s.a1 * y0)) + (s.b1 * x0)
                                    : ((s.b0 * x1 + d[1]) + (s.b1 * x0)) - (s.a1 * y0);
  storeFloat(out, y0);
  storeFloat(out + 1, y1);
  // History layout handed to the kernel: the two inputs first, then the two outputs, older before
  // newer.
  scratch[0] = x0;
  scratch[1] = x1;
  scratch[2] = y0;
  scratch[3] = y1;
  return p;
}

// The delays after the section, from its last two outputs.
inline void sectionEnd(const Section& s, float* d, const float* out, int len, const Partial& p) {
  // The result equals the transposed-form delays that sample-by-sample steps would leave, up to
  // rounding, so calls of different lengths can follow one another on one context. out must
  // already hold the whole section's output.
  const size_t l = static_cast<size_t>(len);
  const float yLast = loadFloat(out + l - 1);
  const float yPrev = loadFloat(out + l - 2);
  d[0] = (p.d0 - (s.a1 * yLast)) - (s.a2 * yPrev);
  d[1] = p.d1 - (s.a2 * yLast);
}

// Sections from..to-1 of one channel for len <= 2 samples.
void shortCall(nrxsIIRContext_32f* ctx, size_t from, size_t to, const float* src, float* dst, int len) {
  // len must be 1 or 2, as anything other than 1 is handled as 2. With an empty range dst is left
  // untouched.
  if (from >= to) return;
  if (len == 1) {
    // Only section 0 reads the caller's input; a later start continues from what the earlier
    // sections left in dst. Between sections the value stays in x, and dst is written once at the
    // end.
    float x = loadFloat(from == 0 ? src : dst);
    for (size_t k = from; k < to; ++k) x = oneSample(sectionOf(ctx, k), delaysOf(ctx, k), x);
    storeFloat(dst, x);
    return;
  }
  const float* in = from == 0 ? src : dst;
  float x0 = loadFloat(in);
  float x1 = loadFloat(in + 1);
  for (size_t k = from; k < to; ++k) twoSamples(sectionOf(ctx, k), delaysOf(ctx, k), x0, x1);
  storeFloat(dst, x0);
  storeFloat(dst + 1, x1);
}

// Sections from..to-1 of one channel through the one-channel kernel.
void longSections(nrxsIIRContext_32f* ctx, size_t from, size_t to, const float* src, float* dst, int len,
                  bool firstFormEverywhere) {
  // One scratch serves all the sections, because sectionStart refills its four history values
  // before each kernel call.
  float* scratch = nrx::iir::biquadScratch(ctx);
  for (size_t k = from; k < to; ++k) {
    const float* in = k == 0 ? src : dst;
    const Section s = sectionOf(ctx, k);
    float* d = delaysOf(ctx, k);
    // Section 0 always takes the subtract-first order, and the later ones only when the caller
    // asks for it.
    const Partial p = sectionStart(s, d, in, dst, len, scratch, firstFormEverywhere || k == 0);
    // The kernel takes over at the third sample, so len - 2 must be at least 1. This is why
    // lengths 1 and 2 go through shortCall.
    onwsIIRBQDF1_32f(in + 2, dst + 2, len - 2, tableOf(ctx, k), scratch);
    sectionEnd(s, d, dst, len, p);
  }
}

}  // namespace

extern "C" {

void ownsIIRBQBlock_32f(const float* pSrc, float* pDst, int len, nrxsIIRContext_32f* pContext) {
  const size_t sections = static_cast<size_t>(pContext->numBq);
  if (len <= 2) {
    shortCall(pContext, 0, sections, pSrc, pDst, len);
  } else {
    longSections(pContext, 0, sections, pSrc, pDst, len, false);
  }
}

// Same recursion as oneSample, but from pOneTable instead of pTaps. The products with y are added,
// so o[4] and o[5] stand for -a1 and -a2, and both tables must describe the same filter.
void ownsIIRBQOne_32f(float x, float* pY, nrxsIIRContext_32f* pContext) {
  const size_t sections = static_cast<size_t>(pContext->numBq);
  for (size_t k = 0; k < sections; ++k) {
    const float* o = pContext->pOneTable + nrx::iir::kBqOneFloats * k;
    float* d = delaysOf(pContext, k);
    const float y = (o[0] * x) + d[0];
    d[0] = ((o[1] * x) + d[1]) + (o[4] * y);
    d[1] = (o[2] * x) + (o[5] * y);
    x = y;
  }
  storeFloat(pY, x);
}

void ownsIIRxBQ_32f(const float* pSrc, float* pDst, int len, const float* pMaTable) {
  nrx::iir::maPass(nrx::iir::FloatSource{pSrc}, pDst, len, pMaTable, 2, false);
}

void ownsIIRyBQ_32f(const float* pWork, float* pDst, int len, const float* pArTable) {
  nrx::iir::arPass(pWork, pDst, len, pArTable, 2, nrx::iir::FloatSink{pDst});
}

void ownsIIRBQBlock_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len, nrxsIIRContext_32fc* pContext) {
  using nrx::iir::cadd;
  using nrx::iir::cmul;
  using nrx::iir::csub;
  using nrx::iir::loadComplex;
  using nrx::iir::storeComplex;
  const int sections = pContext->numBq;
  // With three sections, blocks of up to 12 samples are stepped one by one. Longer ones have at
  // least 5 samples for a single section, which the code below relies on for its separate head and
  // tail.
  if (len <= 4 * sections) {
    nrx::iir::stepEach(pSrc, pDst, len, pContext, ownsIIRBQOne_32fc);
    return;
  }
  const size_t l = static_cast<size_t>(len);
  nrx32fc* work = reinterpret_cast<nrx32fc*>(pContext->pWork);
  const nrx32fc* taps = reinterpret_cast<const nrx32fc*>(pContext->pTaps);
  nrx32fc* dly = reinterpret_cast<nrx32fc*>(pContext->pDlyLine);
  for (size_t k = 0; k < static_cast<size_t>(sections); ++k) {
    const nrx32fc* in = k == 0 ? pSrc : pDst;
    const nrx32fc* t = taps + 5 * k;
    nrx32fc* d = dly + 2 * k;
    // The feed-forward sums for outputs 2 to len-1 must be complete before anything is stored,
    // since from the second section on the input is pDst itself.
    ownsIIRxAR_32fc(in, work, len - 2, pContext->pMaTable + nrx::iir::kCbqMaFloats * k, 2);
    const nrx32fc x0 = loadComplex(in);
    const nrx32fc x1 = loadComplex(in + 1);
    // The first two outputs come from the saved delays in transposed form and then act as the AR
    // pass's history.
    const nrx32fc y0 = cadd(cmul(t[0], x0), d[0]);
    const nrx32fc y1 = csub(cadd(cadd(cmul(t[0], x1), cmul(t[1], x0)), d[1]), cmul(t[3], y0));
    storeComplex(pDst, y0);
    storeComplex(pDst + 1, y1);
    // The two stores above hit only indices 0 and 1, so with len of 5 or more the last two inputs
    // are still intact. The AR pass below overwrites them in place, so they must be read before
    // it.
    const nrx32fc xPrev = loadComplex(in + l - 2);
    const nrx32fc xLast = loadComplex(in + l - 1);
    const nrx32fc p0 = cadd(cmul(t[2], xPrev), cmul(t[1], xLast));
    const nrx32fc p1 = cmul(t[2], xLast);
    ownsIIRyAR_32fc(work, pDst, len - 2, pContext->pArTable + nrx::iir::kCbqArFloats * k, 2);
    const nrx32fc yLast = loadComplex(pDst + l - 1);
    const nrx32fc yPrev = loadComplex(pDst + l - 2);
    // The same closing step as sectionEnd, in complex arithmetic.
    d[0] = csub(csub(p0, cmul(t[3], yLast)), cmul(t[4], yPrev));
    d[1] = csub(p1, cmul(t[4], yLast));
  }
}

// Sections that both channels have run in pairs, and the longer cascade finishes alone: with 5 and
// 3 sections, 0 to 2 are paired and 3 and 4 run for channel 1 only. Arguments are not checked
// here, and the contexts must be distinct because each supplies its own delays and scratch.
nrxStatus nrxsIIRBQ_ch2_32f(const float* pSrc1, const float* pSrc2, float* pDst1, float* pDst2, int len,
                            nrxsIIRContext_32f* pContext1, nrxsIIRContext_32f* pContext2) {
  const size_t n1 = static_cast<size_t>(pContext1->numBq);
  const size_t n2 = static_cast<size_t>(pContext2->numBq);
  const size_t common = n1 < n2 ? n1 : n2;
  if (len <= 2) {
    shortCall(pContext1, 0, n1, pSrc1, pDst1, len);
    shortCall(pContext2, 0, n2, pSrc2, pDst2, len);
    return nrxStatusOk;
  }
  float* scratch1 = nrx::iir::biquadScratch(pContext1);
  float* scratch2 = nrx::iir::biquadScratch(pContext2);
  for (size_t k = 0; k < common; ++k) {
    const float* in1 = k == 0 ? pSrc1 : pDst1;
    const float* in2 = k == 0 ? pSrc2 : pDst2;
    const Section s1 = sectionOf(pContext1, k);
    const Section s2 = sectionOf(pContext2, k);
    float* d1 = delaysOf(pContext1, k);
    float* d2 = delaysOf(pContext2, k);
    // Channel 1 stores its first two outputs before channel 2 reads its input, so pDst1 may equal
    // pSrc1 but must not overlap pSrc2.
    const Partial p1 = sectionStart(s1, d1, in1, pDst1, len, scratch1, true);
    const Partial p2 = sectionStart(s2, d2, in2, pDst2, len, scratch2, true);
    onwsIIRBQDF1_ch2_32f(in1 + 2, in2 + 2, pDst1 + 2, pDst2 + 2, len - 2, tableOf(pContext1, k),
                         tableOf(pContext2, k), scratch1, scratch2);
    sectionEnd(s1, d1, pDst1, len, p1);
    sectionEnd(s2, d2, pDst2, len, p2);
  }
  // For the channel with no sections left the range is empty and nothing happens. Passing true
  // keeps the addition order of the paired sections.
  longSections(pContext1, common, n1, pSrc1, pDst1, len, true);
  longSections(pContext2, common, n2, pSrc2, pDst2, len, true);
  return nrxStatusOk;
}

nrxStatus nrxsIIR_32f_P(const float** ppSrc, float** ppDst, int len, int nChannels, nrxsIIRContext_32f** ppContext) {
  if (nrxStatus st = nrx::checkPointers(ppContext, ppSrc, ppDst)) return st;
  if (nrxStatus st = nrx::checkLength(len)) return st;
  if (nChannels < 1) return nrxStatusBadChannelCount;
  if (nrxStatus st = nrx::checkPointers(ppContext[0])) return st;
  // The first context decides the filter kind for the whole call; a channel of another kind ends
  // it with nrxStatusWrongObject.
  const uint32_t kind = ppContext[0]->id;
  if (kind != nrx::iir::kIdDf1 && kind != nrx::iir::kIdBiquad32f) return nrxStatusWrongObject;
  const bool df1 = kind == nrx::iir::kIdDf1;
  int c = 0;
  for (; c + 2 <= nChannels; c += 2) {
    // Channels are checked only when their turn comes, so an error in a later one returns after
    // earlier channels have been filtered and their delays advanced.
    if (nrxStatus st = nrx::checkPointers(ppContext[c], ppSrc[c], ppDst[c], ppContext[c + 1], ppSrc[c + 1],
                                          ppDst[c + 1])) {
      return st;
    }
    if (ppContext[c]->id != kind || ppContext[c + 1]->id != kind) return nrxStatusWrongObject;
    if (df1) {
      nrxsIIRBQDF1_ch2_32f(ppSrc[c], ppSrc[c + 1], ppDst[c], ppDst[c + 1], len, ppContext[c], ppContext[c + 1]);
    } else {
      nrxsIIRBQ_ch2_32f(ppSrc[c], ppSrc[c + 1], ppDst[c], ppDst[c + 1], len, ppContext[c], ppContext[c + 1]);
    }
  }
  // An odd count leaves one channel over: with 5 channels the pairs are 0-1 and 2-3, and channel 4
  // runs here.
  if (c < nChannels) {
    if (nrxStatus st = nrx::checkPointers(ppContext[c], ppSrc[c], ppDst[c])) return st;
    if (ppContext[c]->id != kind) return nrxStatusWrongObject;
    if (df1) {
      nrxsIIRBQDF1_32f(ppSrc[c], ppDst[c], len, ppContext[c]);
    } else {
      ownsIIRBQBlock_32f(ppSrc[c], ppDst[c], len, ppContext[c]);
    }
  }
  return nrxStatusOk;
}

nrxStatus nrxsIIR_32f_IP(float** ppSrcDst, int len, int nChannels, nrxsIIRContext_32f** ppContext) {
  // The cast is needed because float** does not convert to const float** implicitly. All argument
  // checks are those of nrxsIIR_32f_P.
  return nrxsIIR_32f_P(const_cast<const float**>(ppSrcDst), ppSrcDst, len, nChannels, ppContext);
}

}  // extern "C"
