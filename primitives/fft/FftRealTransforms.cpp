// The public real transforms: argument checks, the path by order (a small
// real kernel, or the complex transform of half the length with the
// recombination after it forward and before it inverse), the work buffer,
// the context's scaling and the Perm, Pack and CCS layouts.
#include <nrx.h>

#include <cstddef>
#include <cstdint>

#include "primitives/core/ArgChecks.h"
#include "primitives/fft/FftContext.h"
#include "primitives/fft/FftLargeDrivers.h"
#include "primitives/fft/FftRadix4.h"
#include "primitives/fft/FftRecombine.h"
#include "primitives/fft/FftSmallKernels.h"
#include "primitives/fft/FftSmallReal.h"
#include "primitives/fft/FftTransformFrame.h"

namespace {

using nrx::fft::ContextHeader;
using nrx::fft::WorkBuffer;

enum class Layout { kPerm, kPack, kCcs };

// The complex kernels of the half length serve real orders up to this one.
constexpr int kMaxSmallHalfOrder = 6;

inline nrx32fc* complexView(float* p) { return reinterpret_cast<nrx32fc*>(p); }
inline const nrx32fc* complexView(const float* p) { return reinterpret_cast<const nrx32fc*>(p); }

// The half-length complex transform of the input read as N/2 complex
// values, into pDst (the inverse runs in place, pSrc equal to pDst),
// scaled last where the context scales the direction.
template <bool kForward>
void halfTransform(const ContextHeader* h, const float* pSrc, float* pDst, float* work) {
  const int order = h->order;
  const bool scaled = nrx::fft::scalesDirection(h, kForward);
  const size_t n = static_cast<size_t>(1) << order;
  const nrx32fc* src = complexView(pSrc);
  nrx32fc* dst = complexView(pDst);
  if (order <= kMaxSmallHalfOrder) {
    if (scaled) {
      (kForward ? nrxs_cFFTfwd_scale_tab_32fc : nrxs_cFFTinv_scale_tab_32fc)[order - 1](src, dst, h->scale);
    } else {
      (kForward ? nrxs_cFFTfwd_tab_32fc : nrxs_cFFTinv_tab_32fc)[order - 1](src, dst);
    }
    return;
  }
  if (order - 1 > nrx::fft::kMaxRadix4Order) {
    // The driver scales with the real context's own flag and scale.
    (kForward ? nrxs_cFftFwd_Large_32fc : nrxs_cFftInv_Large_32fc)(h, src, dst, order - 1,
                                                                   reinterpret_cast<uint8_t*>(work));
    return;
  }
  (kForward ? nrxs_cRadix4FwdNorm_32fc : nrxs_cRadix4InvNorm_32fc)(
      src, dst, static_cast<int>(n / 2), h->twiddle, reinterpret_cast<const int32_t*>(h->bitRev), work);
  if (scaled) nrxsMulC_32f_I(h->scale, pDst, static_cast<int>(n));
}

// Perm in pDst to the layout; CCS needs N + 2 floats.
void permToLayout(Layout layout, float* pDst, size_t n) {
  if (layout == Layout::kPack) {
    if (n < 4) return;
    const float t = pDst[1];
    for (size_t i = 1; i + 1 < n; ++i) pDst[i] = pDst[i + 1];
    pDst[n - 1] = t;
  } else if (layout == Layout::kCcs) {
    if (n >= 2) {
      pDst[n] = pDst[1];
      pDst[n + 1] = 0.0f;
    }
    pDst[1] = 0.0f;
  }
}

template <Layout L>
nrxStatus forward(const float* pSrc, float* pDst, const void* pContext, uint8_t* pBuffer) {
  const ContextHeader* h = nullptr;
  if (nrxStatus st = nrx::fft::checkContext(pContext, nrx::fft::kIdReal, &h)) return st;
  if (nrxStatus st = nrx::checkPointers(pSrc, pDst)) return st;
  const int order = h->order;
  const size_t n = static_cast<size_t>(1) << order;
  if (order <= nrx::fft::kMaxSmallRealOrder) {
    if (nrx::fft::scalesDirection(h, true)) {
      nrxs_rFFTfwd_scale_tab_32f[order](pSrc, pDst, h->scale);
    } else {
      nrxs_rFFTfwd_tab_32f[order](pSrc, pDst);
    }
  } else {
    WorkBuffer work(h->workBytes, pBuffer);
    if (work.failed()) return nrxStatusNoMemory;
    halfTransform<true>(h, pSrc, pDst, work.floats());
    const float a = pDst[0], b = pDst[1];
    pDst[0] = a + b;
    pDst[1] = a - b;
    nrxs_cRealRecombine_32f(complexView(pDst), static_cast<int>(n / 2), 1, h->realRec);
  }
  permToLayout(L, pDst, n);
  return nrxStatusOk;
}

// Pack to Perm in pDst: the last float read first, then a descending move,
// so pSrc may be pDst.
void packToPerm(const float* pSrc, float* pDst, size_t n) {
  pDst[0] = pSrc[0];
  if (n < 2) return;
  const float t = pSrc[n - 1];
  for (size_t i = n - 2; i >= 1; --i) pDst[i + 1] = pSrc[i];
  pDst[1] = t;
}

// CCS to Perm in pDst; floats 1 and N + 1 of pSrc are not read.
void ccsToPerm(const float* pSrc, float* pDst, size_t n) {
  pDst[0] = pSrc[0];
  if (n < 2) return;
  pDst[1] = pSrc[n];
  for (size_t i = 2; i < n; ++i) pDst[i] = pSrc[i];
}

template <Layout L>
nrxStatus inverse(const float* pSrc, float* pDst, const void* pContext, uint8_t* pBuffer) {
  const ContextHeader* h = nullptr;
  if (nrxStatus st = nrx::fft::checkContext(pContext, nrx::fft::kIdReal, &h)) return st;
  if (nrxStatus st = nrx::checkPointers(pSrc, pDst)) return st;
  const int order = h->order;
  const size_t n = static_cast<size_t>(1) << order;
  const bool scaled = nrx::fft::scalesDirection(h, false);
  if (order <= nrx::fft::kMaxSmallRealOrder) {
    const float* src = pSrc;
    if (L == Layout::kPack) {
      packToPerm(pSrc, pDst, n);
      src = pDst;
    } else if (L == Layout::kCcs) {
      ccsToPerm(pSrc, pDst, n);
      src = pDst;
    }
    if (scaled) {
      nrxs_rFFTinv_scale_tab_32f[order](src, pDst, h->scale);
    } else {
      nrxs_rFFTinv_tab_32f[order](src, pDst);
    }
    return nrxStatusOk;
  }
  WorkBuffer work(h->workBytes, pBuffer);
  if (work.failed()) return nrxStatusNoMemory;
  // X(0) and X(N/2) of the layout give 2 Z(0); the bins 1..N/2-1 sit at
  // floats 2k, 2k + 1 in Perm and CCS alike, and in pDst once a Pack
  // input is moved there.
  float a = pSrc[0];
  float b = 0.0f;
  const float* bins = pSrc;
  if (L == Layout::kPerm) {
    b = pSrc[1];
  } else if (L == Layout::kCcs) {
    b = pSrc[n];
  } else {
    b = pSrc[n - 1];
    packToPerm(pSrc, pDst, n);
    a = pDst[0];
    bins = pDst;
  }
  pDst[0] = a + b;
  pDst[1] = a - b;
  nrxs_cCcsRecombine_32f(complexView(bins), complexView(pDst), static_cast<int>(n / 2), -1, h->ccsRec);
  halfTransform<false>(h, pDst, pDst, work.floats());
  return nrxStatusOk;
}

constexpr Layout kPerm = Layout::kPerm;
constexpr Layout kPack = Layout::kPack;
constexpr Layout kCcs = Layout::kCcs;

}  // namespace

extern "C" {

nrxStatus nrxsFFTFwd_RToPerm_32f(const float* pSrc, float* pDst, const nrxsFFTContext_R_32f* pContext,
                                 uint8_t* pBuffer) {
  return forward<kPerm>(pSrc, pDst, pContext, pBuffer);
}

nrxStatus nrxsFFTFwd_RToPack_32f(const float* pSrc, float* pDst, const nrxsFFTContext_R_32f* pContext,
                                 uint8_t* pBuffer) {
  return forward<kPack>(pSrc, pDst, pContext, pBuffer);
}

nrxStatus nrxsFFTFwd_RToCCS_32f(const float* pSrc, float* pDst, const nrxsFFTContext_R_32f* pContext,
                                uint8_t* pBuffer) {
  return forward<kCcs>(pSrc, pDst, pContext, pBuffer);
}

nrxStatus nrxsFFTInv_PermToR_32f(const float* pSrc, float* pDst, const nrxsFFTContext_R_32f* pContext,
                                 uint8_t* pBuffer) {
  return inverse<kPerm>(pSrc, pDst, pContext, pBuffer);
}

nrxStatus nrxsFFTInv_PackToR_32f(const float* pSrc, float* pDst, const nrxsFFTContext_R_32f* pContext,
                                 uint8_t* pBuffer) {
  return inverse<kPack>(pSrc, pDst, pContext, pBuffer);
}

nrxStatus nrxsFFTInv_CCSToR_32f(const float* pSrc, float* pDst, const nrxsFFTContext_R_32f* pContext,
                                uint8_t* pBuffer) {
  return inverse<kCcs>(pSrc, pDst, pContext, pBuffer);
}

nrxStatus nrxsFFTFwd_RToPerm_32f_I(float* pSrcDst, const nrxsFFTContext_R_32f* pContext, uint8_t* pBuffer) {
  return nrxsFFTFwd_RToPerm_32f(pSrcDst, pSrcDst, pContext, pBuffer);
}

nrxStatus nrxsFFTFwd_RToPack_32f_I(float* pSrcDst, const nrxsFFTContext_R_32f* pContext, uint8_t* pBuffer) {
  return nrxsFFTFwd_RToPack_32f(pSrcDst, pSrcDst, pContext, pBuffer);
}

nrxStatus nrxsFFTFwd_RToCCS_32f_I(float* pSrcDst, const nrxsFFTContext_R_32f* pContext, uint8_t* pBuffer) {
  return nrxsFFTFwd_RToCCS_32f(pSrcDst, pSrcDst, pContext, pBuffer);
}

nrxStatus nrxsFFTInv_PermToR_32f_I(float* pSrcDst, const nrxsFFTContext_R_32f* pContext, uint8_t* pBuffer) {
  return nrxsFFTInv_PermToR_32f(pSrcDst, pSrcDst, pContext, pBuffer);
}

nrxStatus nrxsFFTInv_PackToR_32f_I(float* pSrcDst, const nrxsFFTContext_R_32f* pContext, uint8_t* pBuffer) {
  return nrxsFFTInv_PackToR_32f(pSrcDst, pSrcDst, pContext, pBuffer);
}

nrxStatus nrxsFFTInv_CCSToR_32f_I(float* pSrcDst, const nrxsFFTContext_R_32f* pContext, uint8_t* pBuffer) {
  return nrxsFFTInv_CCSToR_32f(pSrcDst, pSrcDst, pContext, pBuffer);
}

}  // extern "C"
