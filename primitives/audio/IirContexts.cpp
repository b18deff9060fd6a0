// IIR contexts: sizes, Init and InitAlloc of the five kinds, SetTaps, the
// delay lines and Free, with the real tap tables.
#include <nrx.h>

#include <cstddef>
#include <cstdint>

#include "primitives/audio/IirComplexTaps.h"
#include "primitives/audio/IirContext.h"
#include "primitives/audio/IirContexts.h"
#include "primitives/audio/IirDf1.h"
#include "primitives/core/ArgChecks.h"
#include "primitives/core/Context.h"

namespace {

using nrx::iir::Kind;
using nrx::iir::Regions;

// The real and complex ids are disjoint, so a context passed to the entry points of the other
// element type is refused by its id alone.
constexpr bool isReal(uint32_t id) {
  return id == nrx::iir::kIdDirect32f || id == nrx::iir::kIdBiquad32f || id == nrx::iir::kIdDf1;
}

constexpr bool isComplex(uint32_t id) { return id == nrx::iir::kIdDirect32fc || id == nrx::iir::kIdBiquad32fc; }

// Orders and section counts whose state fits an int; the rest is refused
// with the order's status, before anything is written or allocated.
nrxStatus checkOrder(Kind kind, int n) {
  // Testing n < 1 first keeps zero and negative counts out of the size formula, which works in 64
  // bits and so cannot wrap before fits sees the result.
  if (n < 1 || !nrx::context::fits(nrx::iir::stateSize(kind, n))) return nrxStatusBadFilterOrder;
  return nrxStatusOk;
}

nrxStatus getStateSize(Kind kind, int n, int* pSize) {
  if (nrxStatus st = nrx::checkPointers(pSize)) return st;
  // On either failure *pSize is left as it was.
  if (nrxStatus st = checkOrder(kind, n)) return st;
  *pSize = static_cast<int>(nrx::iir::stateSize(kind, n));
  return nrxStatusOk;
}

template <class Ctx, class T, class InitFn>
nrxStatus initChecked(Kind kind, Ctx** ppContext, const T* pTaps, int n, const T* pDlyLine, uint8_t* pBuf,
                      InitFn init) {
  // pDlyLine is not checked, because null is a valid request for a zeroed delay line. Pointers are
  // tested before the order, so a call wrong in both gets the pointer status.
  if (nrxStatus st = nrx::checkPointers(pTaps, ppContext, pBuf)) return st;
  if (nrxStatus st = checkOrder(kind, n)) return st;
  return init(ppContext, pTaps, n, pDlyLine, pBuf);
}

// A failed set-up releases the block and leaves no pointer to it behind.
template <class Ctx, class T, class InitFn>
nrxStatus initAlloc(Kind kind, Ctx** ppContext, const T* pTaps, int n, const T* pDlyLine, InitFn init) {
  if (nrxStatus st = nrx::checkPointers(pTaps, ppContext)) return st;
  if (nrxStatus st = checkOrder(kind, n)) return st;
  // checkOrder has already bounded the size, so the cast loses nothing. The size also leaves room
  // for rounding the start up to 32: at real direct order 2 it is 32 + 16 + 64 + 4328 = 4440
  // bytes, while the regions end at 4368.
  uint8_t* block = nrxsMalloc_8u(static_cast<int>(nrx::iir::stateSize(kind, n)));
  if (block == nullptr) return nrxStatusNoMemory;
  Ctx* ctx = nullptr;
  // The initialiser stores its context pointer before it looks at the taps, so it is given a local
  // one; the caller's pointer is set only once the outcome is known.
  const nrxStatus st = init(&ctx, pTaps, n, pDlyLine, block);
  if (st != nrxStatusOk) {
    nrxsFree(block);
    *ppContext = nullptr;
    return st;
  }
  // placeHeader clears owned, so the mark can only be set after init. It is what tells freeContext
  // that the memory belongs to the library.
  ctx->owned = 1;
  *ppContext = ctx;
  return nrxStatusOk;
}

template <class Ctx>
nrxStatus freeContext(Ctx* pContext, bool (*accepts)(uint32_t)) {
  if (nrxStatus st = nrx::checkPointers(pContext)) return st;
  // The id is tested before owned, so an object of another kind is rejected without being
  // released.
  if (!accepts(pContext->id)) return nrxStatusWrongObject;
  // A context built in the caller's buffer has owned 0: the call succeeds, and the memory stays
  // with the caller.
  if (pContext->owned == 1) nrx::context::releaseOwned(&pContext->id, pContext);
  return nrxStatusOk;
}

bool acceptsReal(uint32_t id) { return isReal(id); }
bool acceptsComplex(uint32_t id) { return isComplex(id); }

// order complex elements copied from pDlyLine, or zeroed for a null one.
void setDlyLine32fc(nrxsIIRContext_32fc* c, const nrx32fc* pDlyLine) {
  // The shared header types the delay line as float*, but order counts complex values here, so 2 *
  // order floats are copied or cleared.
  nrx32fc* dly = reinterpret_cast<nrx32fc*>(c->pDlyLine);
  if (pDlyLine != nullptr) {
    nrxsCopy_32fc(pDlyLine, dly, c->order);
  } else {
    nrxsZero_32fc(dly, c->order);
  }
}

// These four adapters bind each kind's id, giving initChecked and initAlloc one five-argument
// signature to call. The direct-form-I initialiser already has that shape and is passed as it is.
nrxStatus initDirect32f(nrxsIIRContext_32f** pp, const float* t, int n, const float* d, uint8_t* b) {
  return ownsIIRInit_32f(pp, t, n, d, b, nrx::iir::kIdDirect32f);
}
nrxStatus initBiquad32f(nrxsIIRContext_32f** pp, const float* t, int n, const float* d, uint8_t* b) {
  return ownsIIRInit_BiQuad_32f(pp, t, n, d, b, nrx::iir::kIdBiquad32f);
}
nrxStatus initDirect32fc(nrxsIIRContext_32fc** pp, const nrx32fc* t, int n, const nrx32fc* d, uint8_t* b) {
  return ownsIIRInit_32fc(pp, t, n, d, b, nrx::iir::kIdDirect32fc);
}
nrxStatus initBiquad32fc(nrxsIIRContext_32fc** pp, const nrx32fc* t, int n, const nrx32fc* d, uint8_t* b) {
  return ownsIIRInit_BiQuad_32fc(pp, t, n, d, b, nrx::iir::kIdBiquad32fc);
}

}  // namespace

extern "C" {

// ---- Internal initialisers and the real tap tables ---------------------

void ownsIIRSetDlyLine_32f(nrxsIIRContext_32f* pContext, const float* pDlyLine) {
  // order is the number of delays in every real kind (N, 2 * numBq or 4 * numBq), so one routine
  // serves all three. A null source resets the filter's history.
  if (pDlyLine != nullptr) {
    nrxsCopy_32f(pDlyLine, pContext->pDlyLine, pContext->order);
  } else {
    nrxsZero_32f(pContext->pDlyLine, pContext->order);
  }
}

nrxStatus ownsIIRInit_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int order, const float* pDlyLine,
                          uint8_t* pBuf, uint32_t id) {
  const Regions r = nrx::iir::regionsOf(Kind::kDirect32f, static_cast<size_t>(order));
  // *ppContext is set here, before the taps are checked, so callers have to go by the returned
  // status and not by the pointer.
  nrxsIIRContext_32f* c = nrx::iir::placeHeader(ppContext, pBuf, id, r, order, 0);
  // This relies on the order and pDlyLine that placeHeader has just stored.
  ownsIIRSetDlyLine_32f(c, pDlyLine);
  // The region holds order + 1 delays. The last one is outside what the delay-line calls copy or
  // clear, so it gets its zero here.
  c->pDlyLine[order] = 0.0f;
  // This kind has no one-sample table: pOneTable stays unset and must not be read through such a
  // context.
  nrx::iir::setTables(c, r, false);
  // The taps come last because the tables are written through the addresses set above.
  return ownsIIRSetTaps_32f(pTaps, c);
}

nrxStatus ownsIIRInit_BiQuad_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int numBq,
                                 const float* pDlyLine, uint8_t* pBuf, uint32_t id) {
  const Regions r = nrx::iir::regionsOf(Kind::kBiquad32f, static_cast<size_t>(numBq));
  // Each section has two delays, so order becomes 2 * numBq and the delay-line calls need no case
  // of their own for cascades.
  nrxsIIRContext_32f* c = nrx::iir::placeHeader(ppContext, pBuf, id, r, 2 * numBq, numBq);
  ownsIIRSetDlyLine_32f(c, pDlyLine);
  nrx::iir::setTables(c, r, true);
  return ownsIIRSetTaps_BiQuad_32f(pTaps, c);
}

nrxStatus ownsIIRInit_32fc(nrxsIIRContext_32fc** ppContext, const nrx32fc* pTaps, int order,
                           const nrx32fc* pDlyLine, uint8_t* pBuf, uint32_t id) {
  const Regions r = nrx::iir::regionsOf(Kind::kDirect32fc, static_cast<size_t>(order));
  nrxsIIRContext_32fc* c = nrx::iir::placeHeader(ppContext, pBuf, id, r, order, 0);
  setDlyLine32fc(c, pDlyLine);
  // As in the real direct form, the element after the order delays is zeroed once, here.
  reinterpret_cast<nrx32fc*>(c->pDlyLine)[order] = nrx32fc{0.0f, 0.0f};
  nrx::iir::setTables(c, r, true);
  return ownsIIRSetTaps_32fc(pTaps, c);
}

nrxStatus ownsIIRInit_BiQuad_32fc(nrxsIIRContext_32fc** ppContext, const nrx32fc* pTaps, int numBq,
                                  const nrx32fc* pDlyLine, uint8_t* pBuf, uint32_t id) {
  // numBq sizes the regions, while the header's order counts delays, two complex values per
  // section.
  const Regions r = nrx::iir::regionsOf(Kind::kBiquad32fc, static_cast<size_t>(numBq));
  nrxsIIRContext_32fc* c = nrx::iir::placeHeader(ppContext, pBuf, id, r, 2 * numBq, numBq);
  setDlyLine32fc(c, pDlyLine);
  nrx::iir::setTables(c, r, true);
  return ownsIIRSetTaps_BiQuad_32fc(pTaps, c);
}

nrxStatus ownsIIRSetTaps_32f(const float* pTaps, nrxsIIRContext_32f* pContext) {
  const int n = pContext->order;
  const size_t nn = static_cast<size_t>(n);
  const float* a = pTaps + nn + 1;  // a0 .. aN
  // The test precedes every write, so a refused set of taps leaves the previous taps and tables in
  // force.
  if (a[0] == 0.0f) return nrxStatusDivideByZero;
  // Everything is scaled by this one rounded reciprocal. For order 1 and pTaps = {2, 4, 2, -1}, r
  // is 0.5, b' is {1, 2} and a'1 is -0.5.
  const float r = 1.0f / a[0];
  float* taps = pContext->pTaps;
  for (size_t i = 0; i <= nn; ++i) taps[i] = pTaps[i] * r;
  for (size_t i = 1; i <= nn; ++i) taps[nn + i] = a[i] * r;
  float* ma = pContext->pMaTable;
  for (size_t i = 0; i <= nn; ++i) {
    const float b = pTaps[i] * r;
    // Each b' fills four lanes, so one aligned load can multiply four samples by it.
    for (size_t l = 0; l < 4; ++l) ma[4 * i + l] = b;
  }
  // c(k) = -a'k, formed as (0 - r) * ak; zero past the order.
  const float negR = 0.0f - r;
  // The guard also keeps a[k] inside the caller's array, as the columns below ask for c(2) and
  // c(3) at every order.
  auto c = [&](int k) { return k <= n ? negR * a[k] : 0.0f; };
  float* ar = pContext->pArTable;
  auto R = [&](int i, int j) -> float& { return ar[4 * static_cast<size_t>(i) + static_cast<size_t>(j)]; };
  // R(i, j) is the weight of the output i + 1 samples before a group of four in the group's output
  // j. Column 0 is the plain recursion.
  for (int i = 0; i < n; ++i) R(i, 0) = c(i + 1);
  for (int i = 0; i < n; ++i) {
    // An output reaches the next one through the output just formed, by c(1), and directly, by c(i
    // + 2). With c(1) = 0.5 at order 1, row 0 becomes 0.5, 0.25, 0.125, 0.0625.
    float v = c(1) * R(i, 0);
    // c() would give zero past this bound, but adding it could turn a -0 product into +0; the
    // skipped add keeps the sign.
    if (i <= n - 2) v = v + c(i + 2);
    R(i, 1) = v;
  }
  for (int i = 0; i < n; ++i) {
    float v = c(1) * R(i, 1) + c(2) * R(i, 0);
    if (i <= n - 3) v = v + c(i + 3);
    R(i, 2) = v;
  }
  for (int i = 0; i < n; ++i) {
    // Column 3 needs columns 0 to 2 complete, so these loops cannot be merged by column or
    // reordered.
    float v = (c(1) * R(i, 2) + c(2) * R(i, 1)) + c(3) * R(i, 0);
    if (i <= n - 4) v = v + c(i + 4);
    R(i, 3) = v;
  }
  // These rows carry the group's own first three inputs into its later outputs. The leading zeros
  // cover each input's own output, where its weight of 1 is not in the table, and any earlier
  // ones. With c(1) = 0.5 at order 1 they are {0, 0.5, 0.25, 0.125}, {0, 0, 0.5, 0.25} and {0, 0,
  // 0, 0.5}.
  const float tail[3][4] = {{0.0f, c(1), R(0, 1), R(0, 2)}, {0.0f, 0.0f, c(1), R(0, 1)}, {0.0f, 0.0f, 0.0f, c(1)}};
  for (int l = 0; l < 3; ++l) {
    // They follow the N rows of past outputs, which is why the region is sized for N + 3 rows.
    for (int j = 0; j < 4; ++j) R(n + l, j) = tail[l][j];
  }
  return nrxStatusOk;
}

nrxStatus ownsIIRSetTaps_BiQuad_32f(const float* pTaps, nrxsIIRContext_32f* pContext) {
  // This comes first so that a failure status ends the call before any table below is changed.
  if (nrxStatus st = ownsIIRSetTaps_BiQuad_DF1_32f(pTaps, pContext)) return st;
  const size_t sections = static_cast<size_t>(pContext->numBq);
  for (size_t k = 0; k < sections; ++k) {
    // The caller's sections are six floats each: b0, b1, b2, a0, a1, a2.
    const float* s = pTaps + 6 * k;
    const float r = 1.0f / s[3];
    const float b0 = s[0] * r;
    const float b1 = s[1] * r;
    const float b2 = s[2] * r;
    const float negR = 0.0f - r;
    const float c1 = negR * s[4];
    const float c2 = negR * s[5];
    float* ma = pContext->pMaTable + nrx::iir::kBqMaFloats * k;
    for (int l = 0; l < 4; ++l) {
      ma[l] = b0;
      ma[4 + l] = b1;
      ma[8 + l] = b2;
    }
    // This is the direct form's recursion written out for order 2: e1 to e3 follow the newest past
    // output, f1, g and h the older one. For c1 = 0.5 and c2 = 0.25 the rows are 0.5, 0.5, 0.375,
    // 0.3125 and 0.25, 0.125, 0.125, 0.09375.
    const float e1 = c1 * c1 + c2;
    const float e2 = (e1 + c2) * c1;
    const float e3 = e1 * c2 + c1 * e2;
    const float f1 = c1 * c2;
    const float g = c2 * c2 + c1 * f1;
    const float h = c2 * f1 + g * c1;
    // Five rows of four: the two past outputs, then the group's first three inputs, shifted right
    // by one more lane each time.
    const float rows[20] = {c1, e1, e2, e3, c2, f1, g, h, 0.0f, c1, e1, e2, 0.0f, 0.0f, c1, e1, 0.0f, 0.0f, 0.0f, c1};
    float* ar = pContext->pArTable + nrx::iir::kBqArFloats * k;
    for (int i = 0; i < 20; ++i) ar[i] = rows[i];
    // The zeros pad the b and c coefficients to four floats each, giving the section stride of
    // eight.
    const float one[8] = {b0, b1, b2, 0.0f, c1, c2, 0.0f, 0.0f};
    float* o = pContext->pOneTable + nrx::iir::kBqOneFloats * k;
    for (int i = 0; i < 8; ++i) o[i] = one[i];
  }
  return nrxStatusOk;
}

// ---- Sizes ---------------------------------------------------------------

nrxStatus nrxsIIRGetStateSize_32f(int order, int* pSize) { return getStateSize(Kind::kDirect32f, order, pSize); }
nrxStatus nrxsIIRGetStateSize_32fc(int order, int* pSize) { return getStateSize(Kind::kDirect32fc, order, pSize); }
nrxStatus nrxsIIRGetStateSize_BiQuad_32f(int numBq, int* pSize) {
  return getStateSize(Kind::kBiquad32f, numBq, pSize);
}
nrxStatus nrxsIIRGetStateSize_BiQuad_32fc(int numBq, int* pSize) {
  return getStateSize(Kind::kBiquad32fc, numBq, pSize);
}
nrxStatus nrxsIIRGetStateSize_BiQuad_DF1_32f(int numBq, int* pSize) {
  if (nrxStatus st = nrx::checkPointers(pSize)) return st;
  // The shared limit is applied before the direct-form-I routine computes its own size.
  if (nrxStatus st = checkOrder(Kind::kDf1, numBq)) return st;
  return ownsIIRGetStateSize_BiQuad_DF1_32f(numBq, pSize);
}

// ---- Init and InitAlloc --------------------------------------------------

nrxStatus nrxsIIRInit_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int order, const float* pDlyLine,
                          uint8_t* pBuf) {
  return initChecked(Kind::kDirect32f, ppContext, pTaps, order, pDlyLine, pBuf, initDirect32f);
}
nrxStatus nrxsIIRInit_32fc(nrxsIIRContext_32fc** ppContext, const nrx32fc* pTaps, int order,
                           const nrx32fc* pDlyLine, uint8_t* pBuf) {
  return initChecked(Kind::kDirect32fc, ppContext, pTaps, order, pDlyLine, pBuf, initDirect32fc);
}
nrxStatus nrxsIIRInit_BiQuad_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int numBq,
                                 const float* pDlyLine, uint8_t* pBuf) {
  return initChecked(Kind::kBiquad32f, ppContext, pTaps, numBq, pDlyLine, pBuf, initBiquad32f);
}
nrxStatus nrxsIIRInit_BiQuad_32fc(nrxsIIRContext_32fc** ppContext, const nrx32fc* pTaps, int numBq,
                                  const nrx32fc* pDlyLine, uint8_t* pBuf) {
  return initChecked(Kind::kBiquad32fc, ppContext, pTaps, numBq, pDlyLine, pBuf, initBiquad32fc);
}
nrxStatus nrxsIIRInit_BiQuad_DF1_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int numBq,
                                     const float* pDlyLine, uint8_t* pBuf) {
  // numBq is checked against this kind's own size formula, since the same count needs a different
  // amount of memory in each kind.
  return initChecked(Kind::kDf1, ppContext, pTaps, numBq, pDlyLine, pBuf, ownsIIRInit_BiQuad_DF1_32f);
}

nrxStatus nrxsIIRInitAlloc_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int order,
                               const float* pDlyLine) {
  return initAlloc(Kind::kDirect32f, ppContext, pTaps, order, pDlyLine, initDirect32f);
}
nrxStatus nrxsIIRInitAlloc_32fc(nrxsIIRContext_32fc** ppContext, const nrx32fc* pTaps, int order,
                                const nrx32fc* pDlyLine) {
  return initAlloc(Kind::kDirect32fc, ppContext, pTaps, order, pDlyLine, initDirect32fc);
}
nrxStatus nrxsIIRInitAlloc_BiQuad_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int numBq,
                                      const float* pDlyLine) {
  return initAlloc(Kind::kBiquad32f, ppContext, pTaps, numBq, pDlyLine, initBiquad32f);
}
nrxStatus nrxsIIRInitAlloc_BiQuad_32fc(nrxsIIRContext_32fc** ppContext, const nrx32fc* pTaps, int numBq,
                                       const nrx32fc* pDlyLine) {
  return initAlloc(Kind::kBiquad32fc, ppContext, pTaps, numBq, pDlyLine, initBiquad32fc);
}
nrxStatus nrxsIIRInitAlloc_BiQuad_DF1_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int numBq,
                                          const float* pDlyLine) {
  return initAlloc(Kind::kDf1, ppContext, pTaps, numBq, pDlyLine, ownsIIRInit_BiQuad_DF1_32f);
}

// ---- Taps, delay lines, Free ---------------------------------------------

nrxStatus nrxsIIRSetTaps_32f(const float* pTaps, nrxsIIRContext_32f* pContext) {
  // The null test has to come before the id is read through pContext.
  if (nrxStatus st = nrx::checkPointers(pContext, pTaps)) return st;
  // The id also decides how pTaps is read: 2 * (N + 1) floats for the direct form, 6 per section
  // for the biquad.
  switch (pContext->id) {
    case nrx::iir::kIdDirect32f: return ownsIIRSetTaps_32f(pTaps, pContext);
    case nrx::iir::kIdBiquad32f: return ownsIIRSetTaps_BiQuad_32f(pTaps, pContext);
    case nrx::iir::kIdDf1: return ownsIIRSetTaps_BiQuad_DF1_32f(pTaps, pContext);
    default: return nrxStatusWrongObject;
  }
}

nrxStatus nrxsIIRSetTaps_32fc(const nrx32fc* pTaps, nrxsIIRContext_32fc* pContext) {
  if (nrxStatus st = nrx::checkPointers(pContext, pTaps)) return st;
  switch (pContext->id) {
    // Neither complex routine touches the delay line, so taps can be replaced between blocks
    // without losing the filter's history.
    case nrx::iir::kIdDirect32fc: return ownsIIRSetTaps_32fc(pTaps, pContext);
    case nrx::iir::kIdBiquad32fc: return ownsIIRSetTaps_BiQuad_32fc(pTaps, pContext);
    default: return nrxStatusWrongObject;
  }
}

nrxStatus nrxsIIRGetDlyLine_32f(const nrxsIIRContext_32f* pContext, float* pDlyLine) {
  if (nrxStatus st = nrx::checkPointers(pContext, pDlyLine)) return st;
  if (!isReal(pContext->id)) return nrxStatusWrongObject;
  // pDlyLine must have room for order floats, which is 2 * numBq or 4 * numBq for the cascades.
  nrxsCopy_32f(pContext->pDlyLine, pDlyLine, pContext->order);
  return nrxStatusOk;
}

nrxStatus nrxsIIRSetDlyLine_32f(nrxsIIRContext_32f* pContext, const float* pDlyLine) {
  // Only the context is required; a null pDlyLine clears the history.
  if (nrxStatus st = nrx::checkPointers(pContext)) return st;
  if (!isReal(pContext->id)) return nrxStatusWrongObject;
  ownsIIRSetDlyLine_32f(pContext, pDlyLine);
  return nrxStatusOk;
}

nrxStatus nrxsIIRGetDlyLine_32fc(const nrxsIIRContext_32fc* pContext, nrx32fc* pDlyLine) {
  if (nrxStatus st = nrx::checkPointers(pContext, pDlyLine)) return st;
  if (!isComplex(pContext->id)) return nrxStatusWrongObject;
  // The count is in complex values, so the caller's array needs order elements, not order floats.
  nrxsCopy_32fc(reinterpret_cast<const nrx32fc*>(pContext->pDlyLine), pDlyLine, pContext->order);
  return nrxStatusOk;
}

nrxStatus nrxsIIRSetDlyLine_32fc(nrxsIIRContext_32fc* pContext, const nrx32fc* pDlyLine) {
  if (nrxStatus st = nrx::checkPointers(pContext)) return st;
  if (!isComplex(pContext->id)) return nrxStatusWrongObject;
  setDlyLine32fc(pContext, pDlyLine);
  return nrxStatusOk;
}

nrxStatus nrxsIIRFree_32f(nrxsIIRContext_32f* pContext) { return freeContext(pContext, acceptsReal); }
nrxStatus nrxsIIRFree_32fc(nrxsIIRContext_32fc* pContext) { return freeContext(pContext, acceptsComplex); }

}  // extern "C"
