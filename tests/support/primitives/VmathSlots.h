#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_VMATHSLOTS_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_VMATHSLOTS_H

// Steering the sine and cosine dispatch from a test: a spy kernel that
// records its calls, and a scope that plants a kernel into one slot of a
// kernel table. The tables are constant data; the scope makes their page
// writable for the change and gives it its protection back, so a test can
// see which slot of which table a call reaches.

#include <cstdint>

#include "primitives/vmath/VmathKernels.h"

namespace nrxtest {

class ScopedKernelSlot {
 public:
  ScopedKernelSlot(const nrx::vmath::Kernel* table, int slot, nrx::vmath::Kernel kernel);
  ~ScopedKernelSlot();
  ScopedKernelSlot(const ScopedKernelSlot&) = delete;
  ScopedKernelSlot& operator=(const ScopedKernelSlot&) = delete;

 private:
  void put(nrx::vmath::Kernel kernel);

  nrx::vmath::Kernel* mSlot;
  nrx::vmath::Kernel mSaved;
};

struct SpyCall {
  const float* src;
  float* dst;
  int len;
};

// A kernel that records its arguments and returns kSpyStatus.
constexpr int32_t kSpyStatus = 4242;
nrxStatus spyKernel(const float* pSrc, float* pDst, int len);
int spyCallCount();
SpyCall lastSpyCall();
void resetSpy();

}  // namespace nrxtest

#endif
