// What every public transform does around its kernel: check the context
// and its id, tell whether its direction is scaled, and provide the work
// buffer (the caller's, rounded up to 64, or one allocated for the call).
#ifndef NRX_FFT_FFTTRANSFORMFRAME_H
#define NRX_FFT_FFTTRANSFORMFRAME_H

#include <nrx.h>

#include <cstdint>

#include "primitives/core/ArgChecks.h"
#include "primitives/fft/FftContext.h"

namespace nrx {
namespace fft {

// A null context, then a context of another type (or a freed one).
inline nrxStatus checkContext(const void* pContext, uint32_t id, const ContextHeader** out) {
  if (nrxStatus st = nrx::checkPointers(pContext)) return st;
  const ContextHeader* h = header(pContext);
  if (nrxStatus st = nrx::checkObjectId(h->id, id)) return st;
  *out = h;
  return nrxStatusOk;
}

inline bool scalesDirection(const ContextHeader* h, bool forward) {
  return (forward ? h->scaleForward : h->scaleInverse) != 0;
}

// The work buffer of one call: none when the context needs none, else the
// caller's from its address rounded up to 64, else workBytes allocated here
// and released when the call returns.
class WorkBuffer {
 public:
  WorkBuffer(int32_t workBytes, uint8_t* caller) {
    if (workBytes < 1) return;
    if (caller != nullptr) {
      mPtr = alignUp64(caller);
      return;
    }
    mPtr = nrxsMalloc_8u(workBytes);
    mOwned = true;
    mFailed = mPtr == nullptr;
  }
  ~WorkBuffer() {
    if (mOwned) nrxsFree(mPtr);
  }
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;

  bool failed() const { return mFailed; }
  float* floats() const { return reinterpret_cast<float*>(mPtr); }
  uint8_t* bytes() const { return mPtr; }

 private:
  uint8_t* mPtr = nullptr;
  bool mOwned = false;
  bool mFailed = false;
};

}  // namespace fft
}  // namespace nrx

#endif
