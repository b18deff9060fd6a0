// FFT contexts: their sizes, construction in caller memory or in memory
// they allocate, the work-buffer size and release.
#include <immintrin.h>
#include <nrx.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "primitives/core/ArgChecks.h"
#include "primitives/core/Context.h"
#include "primitives/fft/FftContext.h"
#include "primitives/fft/FftLargePlan.h"
#include "primitives/fft/FftTables.h"

namespace {

using nrx::fft::alignUp64;
using nrx::fft::ContextHeader;
using nrx::fft::header;
using nrx::fft::kHeaderBytes;

// Works out how much memory an FFT context takes, lays the context out in that memory and gives it
// up again. sizesOf and init walk the same cases (no tables, radix-4 tables, large-order tables,
// recombination tables for real input), so a layout change must be made in both, or tables and
// sizes disagree. A real transform of N points rests on a complex one of N/2, hence order - 1 in
// both. The id in the header ties a context to its transform type, and getBufSize and release
// compare it before using other fields. initAlloc wraps getSize and init and adds ownership.
enum class Kind { kComplex, kReal };

constexpr int64_t rup64(int64_t x) { return nrx::context::alignUp(x, int64_t{64}); }

// The header and the 64 bytes by which the context may start after the
// caller's address.
constexpr int64_t kHeaderAndSlack = static_cast<int64_t>(kHeaderBytes) + 64;

// Norm bit-reversal and radix-4 tables of n points: both rounded up to 64.
constexpr int64_t radix4TablesBytes(int64_t n) { return rup64(8 * n + 8) + rup64(n + 4); }
// The computed sine table of an order, and its alignment slack.
constexpr int64_t sineTableBytes(int64_t n) { return rup64(n + 4) + 64; }
// The real and CCS recombination tables: N/4 entries of 8 bytes each,
// rounded to 128.
constexpr int64_t recombinationBytes(int64_t n) { return ((n / 4) * 16 + 126) & ~int64_t{127}; }

// Flags are compared for equality, not tested as bits, so two flags joined with | pass only if the
// result happens to equal one of the four.
bool validFlag(int flag) {
  return flag == nrx::fft::kFlagNoScale || flag == nrx::fft::kFlagScaleSqrt || flag == nrx::fft::kFlagScaleForward ||
         flag == nrx::fft::kFlagScaleInverse;
}

struct Sizes64 {
  int64_t context;
  int64_t init;
  int64_t work;
};

// Sums stay in 64 bits here; getSize narrows them to int only after its range test.
Sizes64 sizesOf(Kind kind, int order) {
  const int64_t n = int64_t{1} << order;
  const bool computedSine = order > nrx::fft::kFixedSineOrder;
  Sizes64 s{kHeaderAndSlack, computedSine ? sineTableBytes(n) : 0, 0};
  const int complexOrder = kind == Kind::kComplex ? order : order - 1;
  if (complexOrder > nrx::fft::kMaxRadix4Order) {
    int context = 0, init = 0, work = 0;
    nrxs_getSizesTwd_Large_32f(complexOrder, &context, &init, &work);
    s.context += context;
    s.init += init;
    // The extra 64 bytes let the work area be aligned inside the caller's buffer; getBufSize adds
    // the same amount to workBytes.
    s.work = work + 64;
    // The real recombination tables follow; from 2^20 points a fine and a
    // coarse part.
    if (kind == Kind::kReal) s.context += order < 20 ? recombinationBytes(n) : 16384 + (n >> 8);
    return s;
  }
  if (kind == Kind::kComplex) {
    if (order > nrx::fft::kMaxSmallOrder) {
      // For n = 1024 the tables take 8200 rounded up to 8256, plus 1028 rounded up to 1088, 9344
      // bytes in all, and the work buffer 8192 + 64 = 8256.
      s.context += radix4TablesBytes(n);
      s.work = rup64(8 * n) + 64;
    }
  } else if (order > nrx::fft::kMaxSmallRealOrder) {
    const int64_t half = n / 2;
    // N = 64 gives 16 * 16 = 256 bytes, already a multiple of 128; N = 16 gives 64, which is
    // raised to 128.
    s.context += recombinationBytes(n);
    // Up to order 6 a real context has recombination tables but no radix-4 tables and no work
    // buffer. init makes the same split at 6.
    if (order > 6) {
      s.context += radix4TablesBytes(half);
      s.work = rup64(8 * half) + 64;
    }
  }
  return s;
}

nrxStatus getSize(Kind kind, int order, int flag, int* pContextSize, int* pInitBufSize, int* pBufSize) {
  // The cast turns a negative order into a huge value, so one comparison rejects both ends. It
  // comes before the pointer test: a bad order is reported even when the pointers are null.
  if (static_cast<uint32_t>(order) > 30) return nrxStatusBadFftOrder;
  if (nrxStatus st = nrx::checkPointers(pContextSize, pInitBufSize, pBufSize)) return st;
  if (!validFlag(flag)) return nrxStatusBadFftFlag;
  const int maxOrder = kind == Kind::kComplex ? nrx::fft::kMaxComplexOrder : nrx::fft::kMaxRealOrder;
  if (order > maxOrder) return nrxStatusBadFftOrder;
  const Sizes64 s = sizesOf(kind, order);
  // The outputs are written only after every test has passed, so a failed call leaves the caller's
  // three values as they were.
  if (!nrx::context::fits(s.context) || !nrx::context::fits(s.init)) return nrxStatusBadFftOrder;
  *pContextSize = static_cast<int>(s.context);
  *pInitBufSize = static_cast<int>(s.init);
  *pBufSize = static_cast<int>(s.work);
  return nrxStatusOk;
}

// rsqrtss followed by one Newton step, in exactly this order: the last
// bits follow the processor's approximation.
float reciprocalSqrt(float x) {
  const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
  // This is r * (3 - x * r * r) / 2 with the signs moved. For x = 1024 and r = 0.03125 the bracket
  // is 1 - 3 = -2 and the first factor -0.015625, which gives 0.03125 back.
  return (r * -0.5f) * ((x * r) * r - 3.0f);
}

// Words 0, 2, 3 and 4 for a flag; false for a flag that is none of the four.
bool applyFlag(ContextHeader* h, uint32_t id, int flag, int order) {
  // For a real context this is the full N, not the N/2 of the complex transform beneath it.
  const float x = static_cast<float>(static_cast<size_t>(1) << order);
  switch (flag) {
    case nrx::fft::kFlagNoScale:
      h->scaleForward = 0;
      h->scaleInverse = 0;
      break;
    case nrx::fft::kFlagScaleSqrt:
      h->scaleForward = 1;
      h->scaleInverse = 1;
      // Both directions carry 1/sqrt(N), so a round trip is scaled by 1/N: at order 10, about 1/32
      // twice makes 1/1024.
      h->scale = reciprocalSqrt(x);
      break;
    case nrx::fft::kFlagScaleForward:
      h->scaleForward = 1;
      h->scaleInverse = 0;
      h->scale = 1.0f / x;
      break;
    case nrx::fft::kFlagScaleInverse:
      h->scaleForward = 0;
      h->scaleInverse = 1;
      h->scale = 1.0f / x;
      break;
    default:
      // With the id at zero, a context whose flag was refused does not carry the id of any type.
      h->id = 0;
      return false;
  }
  h->id = id;
  return true;
}

// The Norm and radix-4 tables of `order` from ctx + 128; returns the first
// free byte after them.
void* buildRadix4Tables(ContextHeader* h, int order, const float* sine, int sineOrder) {
  // Each builder returns the address after its own table, so the order of these calls is the
  // memory layout: bit reversal first, twiddles behind it.
  h->bitRev = reinterpret_cast<uint32_t*>(nrx::fft::tablesOf(h));
  h->twiddle = static_cast<float*>(nrxs_initTabBitRevNorm(order, h->bitRev));
  // One complex value takes 8 bytes, so order 7 needs 1024. This is the bare size, without
  // alignment slack.
  h->workBytes = static_cast<int32_t>(8 * (static_cast<size_t>(1) << order));
  return nrxs_initTabTwd_L1_32f(order, sine, sineOrder, h->twiddle);
}

nrxStatus init(Kind kind, void** ppContext, int order, int flag, int hint, uint8_t* pMemContext, uint8_t* pMemInit) {
  if (nrxStatus st = nrx::checkPointers(ppContext)) return st;
  const int maxOrder = kind == Kind::kComplex ? nrx::fft::kMaxComplexOrder : nrx::fft::kMaxRealOrder;
  if (order < 0 || order > maxOrder) return nrxStatusBadFftOrder;
  if (nrxStatus st = nrx::checkPointers(pMemContext)) return st;

  // The context may start up to 63 bytes after pMemContext. A caller that owns the memory must
  // therefore keep its own pointer for freeing and not use the one returned here.
  uint8_t* ctx = alignUp64(pMemContext);
  nrxsZero_8u(ctx, static_cast<int>(kHeaderBytes));
  ContextHeader* h = new (ctx) ContextHeader;
  h->order = order;
  h->hint = hint;
  h->owned = 0;
  const uint32_t id = kind == Kind::kComplex ? nrx::fft::kIdComplex : nrx::fft::kIdReal;
  // The flag is tested only once the header has been cleared and partly filled, so a bad flag
  // still changes the caller's memory, though not *ppContext.
  if (!applyFlag(h, id, flag, order)) return nrxStatusBadFftFlag;

  const int smallMax = kind == Kind::kComplex ? nrx::fft::kMaxSmallOrder : nrx::fft::kMaxSmallRealOrder;
  // Small orders need no tables, so the header alone is a complete context and pMemInit is not
  // looked at.
  if (order <= smallMax) {
    h->workBytes = 0;
    *ppContext = ctx;
    return nrxStatusOk;
  }

  // Builders receive the sine table together with the order it was made for, because the fixed
  // table usually belongs to a different order than the transform.
  const float* sine = fft_fix_twiddle_table_32f;
  int sineOrder = nrx::fft::kFixedSineOrder;
  if (order > nrx::fft::kFixedSineOrder) {
    if (pMemInit == nullptr) {
      // A header with its id but without tables would pass every later
      // check and crash a transform.
      h->id = 0;
      return nrxStatusNullPointer;
    }
    // sineTableBytes includes 64 bytes for this alignment. The table is needed only while init
    // runs: initAlloc frees the scratch memory straight afterwards, so nothing in the context may
    // point into it.
    float* built = alignUp64(reinterpret_cast<float*>(pMemInit));
    nrxs_initTabTwdBase_32f(order, built);
    sine = built;
    sineOrder = order;
  }

  const int complexOrder = kind == Kind::kComplex ? order : order - 1;
  if (complexOrder > nrx::fft::kMaxRadix4Order) {
    h->bitRev = reinterpret_cast<uint32_t*>(nrx::fft::tablesOf(h));
    // The large builder also returns the end of what it wrote, and the real recombination tables
    // start there.
    uint8_t* end = nrxs_initTabTwd_Large_32f(h, complexOrder, sine, sineOrder, nrx::fft::tablesOf(h), pMemInit);
    if (kind == Kind::kReal) {
      h->realRec = reinterpret_cast<float*>(end);
      h->ccsRec = static_cast<float*>(nrxs_initTabTwdRealRec_32f(order, sine, sineOrder, h->realRec));
      nrxs_initTabTwdCcsRec_32f(order, sine, sineOrder, h->ccsRec);
    }
  } else if (kind == Kind::kComplex) {
    buildRadix4Tables(h, order, sine, sineOrder);
  } else {
    void* rec = nullptr;
    if (order <= 6) {
      h->workBytes = 0;
      rec = alignUp64(nrx::fft::tablesOf(h));
    } else {
      // The recombination tables go directly behind the half-length radix-4 tables, matching the
      // sum in sizesOf.
      rec = buildRadix4Tables(h, order - 1, sine, sineOrder);
    }
    h->realRec = static_cast<float*>(rec);
    h->ccsRec = static_cast<float*>(nrxs_initTabTwdRealRec_32f(order, sine, sineOrder, h->realRec));
    nrxs_initTabTwdCcsRec_32f(order, sine, sineOrder, h->ccsRec);
  }
  *ppContext = ctx;
  return nrxStatusOk;
}

// The split type is the interleaved one with id 5.
template <typename Build>
nrxStatus asSplit(void** ppContext, Build build) {
  // build receives the address of the local ctx, which is never null, so a null ppContext has to
  // be caught here.
  if (nrxStatus st = nrx::checkPointers(ppContext)) return st;
  void* ctx = nullptr;
  const nrxStatus st = build(&ctx);
  if (st != nrxStatusOk) return st;
  // init has already stored the complex id. Replacing it makes the interleaved size and free
  // functions refuse this context, and the split ones accept it.
  header(ctx)->id = nrx::fft::kIdSplit;
  *ppContext = ctx;
  return nrxStatusOk;
}

nrxStatus initAlloc(Kind kind, void** ppContext, int order, int flag, int hint) {
  if (nrxStatus st = nrx::checkPointers(ppContext)) return st;
  int contextBytes = 0;
  int initBytes = 0;
  int workBytes = 0;
  // Getting the sizes also validates order and flag, so bad arguments fail before anything is
  // allocated.
  if (nrxStatus st = getSize(kind, order, flag, &contextBytes, &initBytes, &workBytes)) return st;
  uint8_t* mem = nrxsMalloc_8u(contextBytes);
  if (mem == nullptr) return nrxStatusNoMemory;
  uint8_t* scratch = nullptr;
  if (initBytes >= 1) {
    scratch = nrxsMalloc_8u(initBytes);
    if (scratch == nullptr) {
      nrxsFree(mem);
      return nrxStatusNoMemory;
    }
  }
  void* ctx = nullptr;
  const nrxStatus st = init(kind, &ctx, order, flag, hint, mem, scratch);
  // The scratch memory is released before the status is examined, so success and failure share
  // this one call.
  if (scratch != nullptr) nrxsFree(scratch);
  if (st != nrxStatusOk) {
    nrxsFree(mem);
    return st;
  }
  // Ownership is recorded after init because init clears the header and sets owned to 0.
  header(ctx)->owned = 1;
  // The address from the allocator is kept, since ctx may have been moved up for alignment and
  // could not be freed itself.
  header(ctx)->allocation = mem;
  *ppContext = ctx;
  return nrxStatusOk;
}

nrxStatus getBufSize(const void* pContext, uint32_t id, int* pBufSize) {
  if (nrxStatus st = nrx::checkPointers(pBufSize, pContext)) return st;
  const ContextHeader* h = header(pContext);
  if (nrxStatus st = nrx::checkObjectId(h->id, id)) return st;
  *pBufSize = h->workBytes >= 1 ? h->workBytes + 64 : 0;
  return nrxStatusOk;
}

nrxStatus release(void* pContext, uint32_t id) {
  if (nrxStatus st = nrx::checkPointers(pContext)) return st;
  ContextHeader* h = header(pContext);
  if (nrxStatus st = nrx::checkObjectId(h->id, id)) return st;
  if (h->owned == 1) {
    // The header lies inside h->allocation, so h must not be touched after this call.
    nrx::context::releaseOwned(&h->id, h->allocation);
  } else {
    // The memory belongs to the caller; clearing the id only stops the context from being accepted
    // again.
    h->id = 0;
  }
  return nrxStatusOk;
}

template <typename T>
void** asVoid(T** pp) {
  // A null pp stays null through the cast, so the pointer checks behind it still work.
  return reinterpret_cast<void**>(pp);
}

}  // namespace

extern "C" {

// The hint has no influence on the sizes, so it is left unnamed; init merely stores it.
nrxStatus nrxsFFTGetSize_C_32fc(int order, int flag, nrxHintAlgorithm, int* pContextSize, int* pInitBufSize,
                                int* pBufSize) {
  return getSize(Kind::kComplex, order, flag, pContextSize, pInitBufSize, pBufSize);
}

nrxStatus nrxsFFTGetSize_C_32f(int order, int flag, nrxHintAlgorithm hint, int* pContextSize, int* pInitBufSize,
                               int* pBufSize) {
  return nrxsFFTGetSize_C_32fc(order, flag, hint, pContextSize, pInitBufSize, pBufSize);
}

nrxStatus nrxsFFTGetSize_R_32f(int order, int flag, nrxHintAlgorithm, int* pContextSize, int* pInitBufSize,
                               int* pBufSize) {
  return getSize(Kind::kReal, order, flag, pContextSize, pInitBufSize, pBufSize);
}

nrxStatus nrxsFFTInit_C_32fc(nrxsFFTContext_C_32fc** ppContext, int order, int flag, nrxHintAlgorithm hint,
                             uint8_t* pMemContext, uint8_t* pMemInit) {
  return init(Kind::kComplex, asVoid(ppContext), order, flag, hint, pMemContext, pMemInit);
}

nrxStatus nrxsFFTInit_C_32f(nrxsFFTContext_C_32f** ppContext, int order, int flag, nrxHintAlgorithm hint,
                            uint8_t* pMemContext, uint8_t* pMemInit) {
  return asSplit(asVoid(ppContext),
                 [&](void** ctx) { return init(Kind::kComplex, ctx, order, flag, hint, pMemContext, pMemInit); });
}

nrxStatus nrxsFFTInit_R_32f(nrxsFFTContext_R_32f** ppContext, int order, int flag, nrxHintAlgorithm hint,
                            uint8_t* pMemContext, uint8_t* pMemInit) {
  return init(Kind::kReal, asVoid(ppContext), order, flag, hint, pMemContext, pMemInit);
}

nrxStatus nrxsFFTInitAlloc_C_32fc(nrxsFFTContext_C_32fc** ppContext, int order, int flag, nrxHintAlgorithm hint) {
  return initAlloc(Kind::kComplex, asVoid(ppContext), order, flag, hint);
}

nrxStatus nrxsFFTInitAlloc_C_32f(nrxsFFTContext_C_32f** ppContext, int order, int flag, nrxHintAlgorithm hint) {
  return asSplit(asVoid(ppContext), [&](void** ctx) { return initAlloc(Kind::kComplex, ctx, order, flag, hint); });
}

nrxStatus nrxsFFTInitAlloc_R_32f(nrxsFFTContext_R_32f** ppContext, int order, int flag, nrxHintAlgorithm hint) {
  return initAlloc(Kind::kReal, asVoid(ppContext), order, flag, hint);
}

nrxStatus nrxsFFTGetBufSize_C_32fc(const nrxsFFTContext_C_32fc* pContext, int* pBufSize) {
  return getBufSize(pContext, nrx::fft::kIdComplex, pBufSize);
}

// A context made by the interleaved init is refused here, although its layout is the same.
nrxStatus nrxsFFTGetBufSize_C_32f(const nrxsFFTContext_C_32f* pContext, int* pBufSize) {
  return getBufSize(pContext, nrx::fft::kIdSplit, pBufSize);
}

nrxStatus nrxsFFTGetBufSize_R_32f(const nrxsFFTContext_R_32f* pContext, int* pBufSize) {
  return getBufSize(pContext, nrx::fft::kIdReal, pBufSize);
}

nrxStatus nrxsFFTFree_C_32fc(nrxsFFTContext_C_32fc* pContext) { return release(pContext, nrx::fft::kIdComplex); }

nrxStatus nrxsFFTFree_C_32f(nrxsFFTContext_C_32f* pContext) { return release(pContext, nrx::fft::kIdSplit); }

nrxStatus nrxsFFTFree_R_32f(nrxsFFTContext_R_32f* pContext) { return release(pContext, nrx::fft::kIdReal); }

}  // extern "C"
