#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_VMATHERRORHOOK_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_VMATHERRORHOOK_H

// A test executable that uses ErrorHookRecorder defines own_nrxs_sError
// itself, which interposes the library's empty hook: every kernel call of
// the hook then lands here, as it would in a host with its own hook. The
// hook's entry is a few instructions of assembly that can save the upper
// halves of ymm0 to ymm15 before any compiled code runs, so a test sees the
// vector state the kernel called with.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nrxtest {

struct ErrorHookCall {
  int status;
  int index;
  const float* src;
  const float* src2;
  float* dst;
  float* dst2;
  // The seventh argument itself, and read as a string: "vsSin" or "vsCos"
  // from the generic kernels, empty from the vector kernels' zero word.
  const void* nameArg;
  std::string name;
  // The generic kernels' eighth argument, read only after a non-empty name.
  bool hasMagnitude;
  double magnitude;
  // pDst[index] as the hook found it.
  uint32_t dstBitsAtCall;
  // The watched array (see ErrorHookRecorder::watch) as the hook found it.
  std::vector<uint32_t> watchedAtCall;
  // With ErrorHookRecorder::probeUpperHalves: whether the upper halves of
  // ymm0 to ymm15 were all zero when the hook was entered.
  bool upperHalvesProbed;
  bool upperHalvesZero;
};

// Records the hook's calls while it lives; one at a time.
class ErrorHookRecorder {
 public:
  ErrorHookRecorder();
  ~ErrorHookRecorder();
  ErrorHookRecorder(const ErrorHookRecorder&) = delete;
  ErrorHookRecorder& operator=(const ErrorHookRecorder&) = delete;

  std::vector<ErrorHookCall> calls() const;
  void clear();
  // Copies count floats at p into every later call's record, so a test sees
  // what the destination held while the hook ran.
  void watch(const float* p, size_t count);
  // Makes every later call store these bits into pDst[index] before it
  // returns, as a host's hook may.
  void writeBack(uint32_t bits);
  // Saves the upper halves of the ymm registers at every later call's entry.
  // Only on a processor with AVX.
  void probeUpperHalves();
};

// Calls of the hook since the program started, recorded or not.
uint64_t errorHookCallCount();

}  // namespace nrxtest

#endif
