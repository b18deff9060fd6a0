#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_ALLOCHOOK_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_ALLOCHOOK_H

#include <atomic>
#include <cstddef>
#include <vector>

namespace nrxtest {

// Replaces the library's raw allocation hooks while it lives: counts the
// allocations and releases the library makes (from any thread) and makes
// the failAt-th allocation (1 for the first; 0 for none) return null; it
// records the size of every request, failed ones included. One at a time.
class CountingAllocator {
 public:
  explicit CountingAllocator(int failAt = 0);
  ~CountingAllocator();
  CountingAllocator(const CountingAllocator&) = delete;
  CountingAllocator& operator=(const CountingAllocator&) = delete;

  int allocations() const { return sCalls.load(); }
  // Allocations that succeeded.
  int granted() const { return sCalls.load() - sFailed.load(); }
  int releases() const { return sFrees.load(); }
  // Allocations granted and not yet released.
  int outstanding() const { return granted() - releases(); }
  // The bytes of every request so far, in order.
  std::vector<size_t> requestedSizes() const;

 private:
  static void* allocate(size_t size);
  static void release(void* p);

  static std::atomic<int> sCalls;
  static std::atomic<int> sFailed;
  static std::atomic<int> sFrees;
  static std::atomic<int> sFailAt;

  void* (*mSavedMalloc)(size_t);
  void (*mSavedFree)(void*);
};

}  // namespace nrxtest

#endif
