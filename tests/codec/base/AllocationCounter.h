// A count of the heap calls of this test binary: malloc, calloc, realloc,
// free, posix_memalign, aligned_alloc, memalign and every operator new and
// delete are interposed and counted while counting is on. The sanitizer
// runtimes intercept the allocator themselves, so there the interposition
// is compiled out and available() is false.
#ifndef QAST_TESTS_CODEC_BASE_ALLOCATIONCOUNTER_H
#define QAST_TESTS_CODEC_BASE_ALLOCATIONCOUNTER_H

namespace codectest {

struct AllocationCounter {
  static bool available();
  // Starts counting from 0.
  static void start();
  // Stops counting; the calls since start().
  static long stop();
};

}  // namespace codectest

#endif
