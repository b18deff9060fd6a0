/*
 * Puts counting functions into the library's malloc and free hooks for the lifetime of one object.
 * The hooks are plain function pointers, so the counts are static, and each constructor resets
 * them.
 */
#include "tests/support/primitives/AllocHook.h"

#include <nrx.h>

#include <cstdlib>
#include <mutex>

namespace nrxtest {

std::atomic<int> CountingAllocator::sCalls{0};
std::atomic<int> CountingAllocator::sFailed{0};
std::atomic<int> CountingAllocator::sFrees{0};
std::atomic<int> CountingAllocator::sFailAt{0};

namespace {

std::mutex gSizesLock;
std::vector<size_t> gSizes;

}  // namespace

CountingAllocator::CountingAllocator(int failAt) : mSavedMalloc(nrxMallocHook), mSavedFree(nrxFreeHook) {
  sCalls = 0;
  sFailed = 0;
  sFrees = 0;
  sFailAt = failAt;
  {
    const std::lock_guard<std::mutex> hold(gSizesLock);
    gSizes.clear();
  }
  // Installed last, so no hooked call is counted and then wiped by the resets above.
  nrxMallocHook = allocate;
  nrxFreeHook = release;
}

CountingAllocator::~CountingAllocator() {
  nrxMallocHook = mSavedMalloc;
  nrxFreeHook = mSavedFree;
}

std::vector<size_t> CountingAllocator::requestedSizes() const {
  const std::lock_guard<std::mutex> hold(gSizesLock);
  return gSizes;
}

void* CountingAllocator::allocate(size_t size) {
  {
    const std::lock_guard<std::mutex> hold(gSizesLock);
    gSizes.push_back(size);
  }
  // Comparing the increment's own result lets just one thread match. With failAt 3 the third
  // request fails and the fourth succeeds again.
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
