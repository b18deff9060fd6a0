/*
 * Defines own_nrxs_sError as an assembly entry that jumps to nrxtestRecordErrorHook, which counts
 * the call and, while a recorder lives, appends a record of it to a list. ErrorHookRecorder itself
 * holds no data: its methods set globals under gMutex that the recording function reads on the
 * kernel's behalf. A test therefore creates the recorder, chooses what to watch, probe or write
 * back, runs the kernel, and then reads calls().
 */
#include "tests/support/primitives/VmathErrorHook.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>

// Read by the hook's assembly entry.
extern "C" {
// The assembly tests this flag with cmpb, so it must stay one byte wide.
unsigned char nrxtestProbeUpperHalves = 0;
// Register n is saved at byte 16 * n, so ymm3 starts at 48.
unsigned char nrxtestUpperHalves[16 * 16];
}

namespace nrxtest {

namespace {

std::mutex gMutex;
std::vector<ErrorHookCall>* gCalls = nullptr;  // the live recorder's, under gMutex
const float* gWatched = nullptr;
size_t gWatchedCount = 0;
std::atomic<uint64_t> gCount{0};
bool gWriteBack = false;
uint32_t gWriteBackBits = 0;

}  // namespace

ErrorHookRecorder::ErrorHookRecorder() {
  std::lock_guard<std::mutex> lock(gMutex);
  // A non-null gCalls is what switches recording on.
  gCalls = new std::vector<ErrorHookCall>();
}

ErrorHookRecorder::~ErrorHookRecorder() {
  std::lock_guard<std::mutex> lock(gMutex);
  delete gCalls;
  // The settings are reset along with the list, so the next recorder starts with no watch,
  // write-back or probe. gCount keeps running.
  gCalls = nullptr;
  gWatched = nullptr;
  gWatchedCount = 0;
  gWriteBack = false;
  nrxtestProbeUpperHalves = 0;
}

std::vector<ErrorHookCall> ErrorHookRecorder::calls() const {
  std::lock_guard<std::mutex> lock(gMutex);
  // Returns a copy made under the lock, which later hook calls do not change.
  return *gCalls;
}

void ErrorHookRecorder::clear() {
  std::lock_guard<std::mutex> lock(gMutex);
  // Drops the records only; watch, write-back and probe settings stay in force.
  gCalls->clear();
}

void ErrorHookRecorder::watch(const float* p, size_t count) {
  std::lock_guard<std::mutex> lock(gMutex);
  // Only the pointer is kept, so the array must outlive the recorder or the next watch call. A
  // count of 0 ends the watching.
  gWatched = p;
  gWatchedCount = count;
}

void ErrorHookRecorder::writeBack(uint32_t bits) {
  std::lock_guard<std::mutex> lock(gMutex);
  gWriteBack = true;
  gWriteBackBits = bits;
}

void ErrorHookRecorder::probeUpperHalves() {
  std::lock_guard<std::mutex> lock(gMutex);
  nrxtestProbeUpperHalves = 1;
}

uint64_t errorHookCallCount() { return gCount.load(std::memory_order_relaxed); }

}  // namespace nrxtest

// The hook's entry: with the probe on, the upper halves of ymm0 to ymm15
// go to nrxtestUpperHalves before anything else runs; then a jump to the
// recorder, with every argument register and the stack as the caller left
// them.
asm(R"(
    .text
    .globl own_nrxs_sError
    .type own_nrxs_sError, @function
own_nrxs_sError:
    cmpb $0, nrxtestProbeUpperHalves(%rip)
    je 1f
    vextractf128 $1, %ymm0, nrxtestUpperHalves+0(%rip)
    vextractf128 $1, %ymm1, nrxtestUpperHalves+16(%rip)
    vextractf128 $1, %ymm2, nrxtestUpperHalves+32(%rip)
    vextractf128 $1, %ymm3, nrxtestUpperHalves+48(%rip)
    vextractf128 $1, %ymm4, nrxtestUpperHalves+64(%rip)
    vextractf128 $1, %ymm5, nrxtestUpperHalves+80(%rip)
    vextractf128 $1, %ymm6, nrxtestUpperHalves+96(%rip)
    vextractf128 $1, %ymm7, nrxtestUpperHalves+112(%rip)
    vextractf128 $1, %ymm8, nrxtestUpperHalves+128(%rip)
    vextractf128 $1, %ymm9, nrxtestUpperHalves+144(%rip)
    vextractf128 $1, %ymm10, nrxtestUpperHalves+160(%rip)
    vextractf128 $1, %ymm11, nrxtestUpperHalves+176(%rip)
    vextractf128 $1, %ymm12, nrxtestUpperHalves+192(%rip)
    vextractf128 $1, %ymm13, nrxtestUpperHalves+208(%rip)
    vextractf128 $1, %ymm14, nrxtestUpperHalves+224(%rip)
    vextractf128 $1, %ymm15, nrxtestUpperHalves+240(%rip)
1:
    jmp nrxtestRecordErrorHook
    .size own_nrxs_sError, .-own_nrxs_sError
)");

extern "C" void nrxtestRecordErrorHook(int status, int index, const float* src, const float* src2, float* dst,
                                       float* dst2, const void* name, ...) {
  nrxtest::gCount.fetch_add(1, std::memory_order_relaxed);
  nrxtest::ErrorHookCall call{status, index, src, src2, dst, dst2, name, {}, false, 0.0, 0, {}, false, false};
  call.name = static_cast<const char*>(name);
  if (!call.name.empty()) {
    va_list ap;
    va_start(ap, name);
    // The eighth argument is a pointer, so the value is read here, during the call.
    const double* magnitude = va_arg(ap, const double*);
    va_end(ap);
    call.hasMagnitude = true;
    call.magnitude = *magnitude;
  }
  // Taken before any write-back below, so the record shows the kernel's own value.
  std::memcpy(&call.dstBitsAtCall, dst + index, sizeof call.dstBitsAtCall);
  std::lock_guard<std::mutex> lock(nrxtest::gMutex);
  // Without a recorder the call is only counted, and dst stays untouched.
  if (nrxtest::gCalls == nullptr) return;
  call.watchedAtCall.resize(nrxtest::gWatchedCount);
  if (nrxtest::gWatchedCount != 0) {
    std::memcpy(call.watchedAtCall.data(), nrxtest::gWatched, nrxtest::gWatchedCount * sizeof(float));
  }
  if (nrxtestProbeUpperHalves != 0) {
    call.upperHalvesProbed = true;
    call.upperHalvesZero = true;
    for (uint8_t b : nrxtestUpperHalves) call.upperHalvesZero = call.upperHalvesZero && b == 0;
    // The buffer is refilled with a non-zero pattern so that zeros left by one call cannot pass
    // for the next call's registers.
    std::memset(nrxtestUpperHalves, 0xA5, sizeof nrxtestUpperHalves);
  }
  if (nrxtest::gWriteBack) std::memcpy(dst + index, &nrxtest::gWriteBackBits, sizeof nrxtest::gWriteBackBits);
  nrxtest::gCalls->push_back(call);
}
