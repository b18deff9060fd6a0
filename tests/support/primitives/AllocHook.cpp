#include "tests/support/primitives/AllocHook.h"

#include <nrx.h>

#include <cstdlib>

namespace nrxtest {

std::atomic<int> CountingAllocator::sCalls{0};
std::atomic<int> CountingAllocator::sFailed{0};
std::atomic<int> CountingAllocator::sFrees{0};
std::atomic<int> CountingAllocator::sFailAt{0};

CountingAllocator::CountingAllocator(int failAt) : mSavedMalloc(nrxMallocHook), mSavedFree(nrxFreeHook) {
  sCalls = 0;
  sFailed = 0;
  sFrees = 0;
  sFailAt = failAt;
  nrxMallocHook = allocate;
  nrxFreeHook = release;
}

CountingAllocator::~CountingAllocator() {
  nrxMallocHook = mSavedMalloc;
  nrxFreeHook = mSavedFree;
}

void* CountingAllocator::allocate(size_t size) {
  if (++sCalls == sFailAt.load()) {
    ++sFailed;
    return nullptr;
  }
  return std::malloc(size);
}

void CountingAllocator::release(void* p) {
  ++sFrees;
  std::free(p);
}

}  // namespace nrxtest
