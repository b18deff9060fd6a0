/*
 * Swaps the library's malloc and free hooks for counting versions while an object lives, and puts
 * the saved hooks back when it is destroyed.
 */
#include "tests/primitives/fft/FftAllocHook.h"

#include <cstdlib>

namespace ffttest {

std::atomic<int> AllocationCounter::sCalls{0};
std::atomic<int> AllocationCounter::sFailed{0};
std::atomic<int> AllocationCounter::sFrees{0};
int AllocationCounter::sFailAt = 0;

AllocationCounter::AllocationCounter(int failAt) : mSavedMalloc(nrxMallocHook), mSavedFree(nrxFreeHook) {
  // The counters are static, so constructing a second object while one is alive restarts the
  // counts of the first.
  sCalls = 0;
  sFailed = 0;
  sFrees = 0;
  sFailAt = failAt;
  nrxMallocHook = allocate;
  nrxFreeHook = release;
}

AllocationCounter::~AllocationCounter() {
  nrxMallocHook = mSavedMalloc;
  nrxFreeHook = mSavedFree;
}

void* AllocationCounter::allocate(size_t size) {
  const int n = ++sCalls;
  if (n == sFailAt) {
    ++sFailed;
    return nullptr;
  }
  return std::malloc(size);
}

void AllocationCounter::release(void* p) {
  ++sFrees;
  std::free(p);
}

}  // namespace ffttest
