// The public complex transforms: argument checks, the kernel by order, the
// work buffer and the context's scaling.
#include <nrx.h>

#include <cstddef>
#include <cstdint>

#include "primitives/core/ArgChecks.h"
#include "primitives/fft/FftContext.h"
#include "primitives/fft/FftLargeDrivers.h"
#include "primitives/fft/FftRadix4.h"
#include "primitives/fft/FftSimd.h"
#include "primitives/fft/FftSmallKernels.h"
#include "primitives/fft/FftTransformFrame.h"

namespace {

using nrx::fft::ContextHeader;
using nrx::fft::Dir;
using nrx::fft::header;
using nrx::fft::WorkBuffer;

// The direction is a template argument, so the kernels are chosen per instantiation. Both tables
// are indexed directly by order, and the caller must keep it within kMaxSmallOrder.
template <Dir D>
struct InterleavedKernels {
  static const nrxsFftSmall_32fc* plain() { return D == Dir::kForward ? nrxs_cFFTfwd_tab_32fc : nrxs_cFFTinv_tab_32fc; }
  static const nrxsFftSmallScale_32fc* scaled() {
    return D == Dir::kForward ? nrxs_cFFTfwd_scale_tab_32fc : nrxs_cFFTinv_scale_tab_32fc;
  }
  // Both branches of the conditional must have the same type, so the forward and inverse kernels
  // have to share one signature.
  static constexpr auto radix4 = D == Dir::kForward ? nrxs_cRadix4FwdNorm_32fc : nrxs_cRadix4InvNorm_32fc;
};

// The same selection for data held as separate real and imaginary arrays.
template <Dir D>
struct SplitKernels {
  static const nrxsFftSmall_32f* plain() { return D == Dir::kForward ? nrxs_crFFTfwd_tab_32f : nrxs_crFFTinv_tab_32f; }
  static const nrxsFftSmallScale_32f* scaled() {
    return D == Dir::kForward ? nrxs_crFFTfwd_scale_tab_32f : nrxs_crFFTinv_scale_tab_32f;
  }
  static constexpr auto radix4 = D == Dir::kForward ? nrxs_crRadix4FwdNorm_32f : nrxs_crRadix4InvNorm_32f;
};

// The order decides the path: up to 5 a small kernel, 6 to 17 the radix-4 kernel followed by a
// scaling pass, and above that a large-order driver.
template <Dir D>
nrxStatus interleaved(const nrx32fc* pSrc, nrx32fc* pDst, const void* pContext, uint8_t* pBuffer) {
  const ContextHeader* h = nullptr;
  // The context arrives as an untyped pointer, and the interleaved and split contexts share one
  // header layout, so the id passed here is what tells them apart. The context is checked before
  // the data pointers, so its error is the one reported when both are bad.
  if (nrxStatus st = nrx::fft::checkContext(pContext, nrx::fft::kIdComplex, &h)) return st;
  if (nrxStatus st = nrx::checkPointers(pSrc, pDst)) return st;
  const bool scaled = nrx::fft::scalesDirection(h, D == Dir::kForward);
  const int order = h->order;
  // Lengths 1 to 32 finish here without a work buffer, so pBuffer is ignored and the call cannot
  // end in nrxStatusNoMemory.
  if (order <= nrx::fft::kMaxSmallOrder) {
    if (scaled) {
      InterleavedKernels<D>::scaled()[order](pSrc, pDst, h->scale);
    } else {
      InterleavedKernels<D>::plain()[order](pSrc, pDst);
    }
    return nrxStatusOk;
  }
  // The buffer object lives until the function returns and so outlasts the kernel call that uses
  // it. If it fails, the call ends before anything is written to the destination.
  WorkBuffer work(h->workBytes, pBuffer);
  if (work.failed()) return nrxStatusNoMemory;
  if (order > nrx::fft::kMaxRadix4Order) {
    // The large-order drivers scale each sub-transform themselves.
    (D == Dir::kForward ? nrxs_cFftFwd_Large_32fc : nrxs_cFftInv_Large_32fc)(h, pSrc, pDst, order, work.bytes());
    // Returning here also keeps the scaling pass below from being applied a second time.
    return nrxStatusOk;
  }
  const int len = 1 << order;
  // The radix-4 kernel takes no scale argument, unlike the scaled small kernels, so scaling is a
  // separate step afterwards. The cast only changes the signedness of the table words.
  InterleavedKernels<D>::radix4(pSrc, pDst, len, h->twiddle, reinterpret_cast<const int32_t*>(h->bitRev),
                                work.floats());
  // The factor is real, so the complex array is scaled as 2 * len plain floats: 128 of them for
  // order 6.
  if (scaled) nrxsMulC_32f_I(h->scale, reinterpret_cast<float*>(pDst), 2 * len);
  return nrxStatusOk;
}

template <Dir D>
nrxStatus split(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, const void* pContext,
                uint8_t* pBuffer) {
  const ContextHeader* h = nullptr;
  if (nrxStatus st = nrx::fft::checkContext(pContext, nrx::fft::kIdSplit, &h)) return st;
  // All four arrays are required, so a purely real input still needs an imaginary array.
  if (nrxStatus st = nrx::checkPointers(pSrcRe, pSrcIm, pDstRe, pDstIm)) return st;
  const bool scaled = nrx::fft::scalesDirection(h, D == Dir::kForward);
  const int order = h->order;
  if (order <= nrx::fft::kMaxSmallOrder) {
    if (scaled) {
      SplitKernels<D>::scaled()[order](pSrcRe, pSrcIm, pDstRe, pDstIm, h->scale);
    } else {
      SplitKernels<D>::plain()[order](pSrcRe, pSrcIm, pDstRe, pDstIm);
    }
    return nrxStatusOk;
  }
  WorkBuffer work(h->workBytes, pBuffer);
  if (work.failed()) return nrxStatusNoMemory;
  // As in the interleaved form, the driver receives the header, does its own scaling, and the
  // function returns before the pass below.
  if (order > nrx::fft::kMaxRadix4Order) {
    (D == Dir::kForward ? nrxs_crFftFwd_Large_32f : nrxs_crFftInv_Large_32f)(h, pSrcRe, pSrcIm, pDstRe, pDstIm, order,
                                                                          work.bytes());
    return nrxStatusOk;
  }
  const int len = 1 << order;
  SplitKernels<D>::radix4(pSrcRe, pSrcIm, pDstRe, pDstIm, len, h->twiddle, reinterpret_cast<const int32_t*>(h->bitRev),
                          work.floats());
  // Real and imaginary parts are separate arrays of len floats each, so the factor is applied once
  // to each.
  if (scaled) {
    nrxsMulC_32f_I(h->scale, pDstRe, len);
    nrxsMulC_32f_I(h->scale, pDstIm, len);
  }
  return nrxStatusOk;
}

constexpr Dir kF = Dir::kForward;
constexpr Dir kI = Dir::kInverse;

}  // namespace

extern "C" {

nrxStatus nrxsFFTFwd_CToC_32fc(const nrx32fc* pSrc, nrx32fc* pDst, const nrxsFFTContext_C_32fc* pContext,
                               uint8_t* pBuffer) {
  return interleaved<kF>(pSrc, pDst, pContext, pBuffer);
}

nrxStatus nrxsFFTInv_CToC_32fc(const nrx32fc* pSrc, nrx32fc* pDst, const nrxsFFTContext_C_32fc* pContext,
                               uint8_t* pBuffer) {
  return interleaved<kI>(pSrc, pDst, pContext, pBuffer);
}

// The in-place forms pass the same pointer as source and destination, with no copy made on the
// way. Every small kernel, radix-4 kernel and large-order driver reached from here therefore has
// to work when the two are equal.
nrxStatus nrxsFFTFwd_CToC_32fc_I(nrx32fc* pSrcDst, const nrxsFFTContext_C_32fc* pContext, uint8_t* pBuffer) {
  return nrxsFFTFwd_CToC_32fc(pSrcDst, pSrcDst, pContext, pBuffer);
}

nrxStatus nrxsFFTInv_CToC_32fc_I(nrx32fc* pSrcDst, const nrxsFFTContext_C_32fc* pContext, uint8_t* pBuffer) {
  return nrxsFFTInv_CToC_32fc(pSrcDst, pSrcDst, pContext, pBuffer);
}

nrxStatus nrxsFFTFwd_CToC_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                              const nrxsFFTContext_C_32f* pContext, uint8_t* pBuffer) {
  return split<kF>(pSrcRe, pSrcIm, pDstRe, pDstIm, pContext, pBuffer);
}

nrxStatus nrxsFFTInv_CToC_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                              const nrxsFFTContext_C_32f* pContext, uint8_t* pBuffer) {
  return split<kI>(pSrcRe, pSrcIm, pDstRe, pDstIm, pContext, pBuffer);
}

// Each part is transformed onto itself, real onto real and imaginary onto imaginary, so the split
// kernels must also accept equal source and destination pointers.
nrxStatus nrxsFFTFwd_CToC_32f_I(float* pSrcDstRe, float* pSrcDstIm, const nrxsFFTContext_C_32f* pContext,
                                uint8_t* pBuffer) {
  return nrxsFFTFwd_CToC_32f(pSrcDstRe, pSrcDstIm, pSrcDstRe, pSrcDstIm, pContext, pBuffer);
}

nrxStatus nrxsFFTInv_CToC_32f_I(float* pSrcDstRe, float* pSrcDstIm, const nrxsFFTContext_C_32f* pContext,
                                uint8_t* pBuffer) {
  return nrxsFFTInv_CToC_32f(pSrcDstRe, pSrcDstIm, pSrcDstRe, pSrcDstIm, pContext, pBuffer);
}

}  // extern "C"
