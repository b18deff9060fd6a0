// The forward and inverse MDCT calls: argument checks, the work buffer,
// and the power-of-two path (pre-twiddle, forward FFT of N/4 points in
// place, post-twiddle) or the fixed 12- and 36-point paths.
#include <nrx.h>

#include <cstddef>
#include <cstdint>

#include "primitives/audio/MdctContext.h"
#include "primitives/core/ArgChecks.h"
#include "primitives/core/Context.h"

namespace nrx::mdct {
namespace {

// A caller's buffer, or one of workSize bytes allocated for the call and
// released on every path out of it.
class WorkBuffer {
 public:
  WorkBuffer(uint8_t* given, int32_t workSize)
      : mOwned(given == nullptr ? nrxsMalloc_8u(workSize) : nullptr), mBase(given != nullptr ? given : mOwned) {}
  ~WorkBuffer() {
    if (mOwned != nullptr) nrxsFree(mOwned);
  }
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;

  bool ok() const { return mBase != nullptr; }
  // The complex sequence at the buffer rounded up to 64.
  float* sequence() const { return reinterpret_cast<float*>(context::placeAt<kAlign>(mBase)); }

 private:
  uint8_t* mOwned;
  uint8_t* mBase;
};

using Pass = void (*)(const float*, float*, int, const float*);

nrxStatus powerOfTwo(const Header& h, const float* src, float* dst, float* w, Pass pre, Pass post) {
  const int n = h.len;
  pre(src, w, n, h.twiddles);
  nrx32fc* z = reinterpret_cast<nrx32fc*>(w);
  uint8_t* fftBuffer = reinterpret_cast<uint8_t*>(w) + 2 * static_cast<size_t>(n);
  const nrxStatus st = nrxsFFTFwd_CToC_32fc(z, z, h.fftContext, fftBuffer);
  // An FFT failure leaves the destination unwritten.
  if (st != nrxStatusOk) return st;
  post(w, dst, n, h.twiddles);
  return nrxStatusOk;
}

// The context and its direction before the data pointers.
nrxStatus checkCall(const void* pContext, uint32_t id, const float* src, const float* dst) {
  if (nrxStatus st = checkPointers(pContext)) return st;
  if (nrxStatus st = checkObjectId(static_cast<const Header*>(pContext)->id, id)) return st;
  return checkPointers(src, dst);
}

nrxStatus forward(const float* src, float* dst, const void* pContext, uint8_t* pBuffer) {
  if (nrxStatus st = checkCall(pContext, kForwardId, src, dst)) return st;
  const Header& h = *static_cast<const Header*>(pContext);
  const WorkBuffer work(pBuffer, h.workSize);
  if (!work.ok()) return nrxStatusNoMemory;
  if (isFixedLength(h.len)) {
    forward12or36(src, dst, h.len, h.twiddles);
    return nrxStatusOk;
  }
  return powerOfTwo(h, src, dst, work.sequence(), nrxs_MDCTFwdPreProcPow2_32f, nrxs_MDCTFwdPostProcPow2_32f);
}

nrxStatus inverse(const float* src, float* dst, const void* pContext, uint8_t* pBuffer) {
  if (nrxStatus st = checkCall(pContext, kInverseId, src, dst)) return st;
  const Header& h = *static_cast<const Header*>(pContext);
  // Also at 12 and 36, which do not use it.
  const WorkBuffer work(pBuffer, h.workSize);
  if (!work.ok()) return nrxStatusNoMemory;
  if (h.len == 12) {
    inverse12(src, dst);
    return nrxStatusOk;
  }
  if (h.len == 36) {
    inverse36(src, dst);
    return nrxStatusOk;
  }
  return powerOfTwo(h, src, dst, work.sequence(), nrxs_MDCTInvPreProcPow2_32f, nrxs_MDCTInvPostProcPow2_32f);
}

}  // namespace
}  // namespace nrx::mdct

extern "C" {

nrxStatus nrxsMDCTFwd_32f(const float* pSrc, float* pDst, const nrxsMDCTFwdContext_32f* pContext, uint8_t* pBuffer) {
  return nrx::mdct::forward(pSrc, pDst, pContext, pBuffer);
}

nrxStatus nrxsMDCTFwd_32f_I(float* pSrcDst, const nrxsMDCTFwdContext_32f* pContext, uint8_t* pBuffer) {
  return nrx::mdct::forward(pSrcDst, pSrcDst, pContext, pBuffer);
}

nrxStatus nrxsMDCTInv_32f(const float* pSrc, float* pDst, const nrxsMDCTInvContext_32f* pContext, uint8_t* pBuffer) {
  return nrx::mdct::inverse(pSrc, pDst, pContext, pBuffer);
}

nrxStatus nrxsMDCTInv_32f_I(float* pSrcDst, const nrxsMDCTInvContext_32f* pContext, uint8_t* pBuffer) {
  return nrx::mdct::inverse(pSrcDst, pSrcDst, pContext, pBuffer);
}

}  // extern "C"
