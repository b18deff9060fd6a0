#ifndef QAST_TESTS_PRIMITIVES_FFT_FFTALLOCHOOK_H
#define QAST_TESTS_PRIMITIVES_FFT_FFTALLOCHOOK_H

#include <nrx.h>

#include <atomic>
#include <cstddef>

namespace ffttest {

// Counts the library's raw allocations and releases through its hooks for
// its lifetime, and makes the failAt-th allocation (1-based; 0: none) fail.
class AllocationCounter {
 public:
  explicit AllocationCounter(int failAt = 0);
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  int calls() const { return sCalls; }
  int outstanding() const { return sCalls - sFailed - sFrees; }

 private:
  static void* allocate(size_t size);
  static void release(void* p);

  static std::atomic<int> sCalls;
  static std::atomic<int> sFailed;
  static std::atomic<int> sFrees;
  static int sFailAt;
  void* (*mSavedMalloc)(size_t);
  void (*mSavedFree)(void*);
};

}  // namespace ffttest

#endif
