#include "tests/support/primitives/VmathErrorHook.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>

namespace nrxtest {

namespace {

std::mutex gMutex;
std::vector<ErrorHookCall>* gCalls = nullptr;  // the live recorder's, under gMutex
const float* gWatched = nullptr;
size_t gWatchedCount = 0;
std::atomic<uint64_t> gCount{0};

}  // namespace

ErrorHookRecorder::ErrorHookRecorder() {
  std::lock_guard<std::mutex> lock(gMutex);
  gCalls = new std::vector<ErrorHookCall>();
}

ErrorHookRecorder::~ErrorHookRecorder() {
  std::lock_guard<std::mutex> lock(gMutex);
  delete gCalls;
  gCalls = nullptr;
  gWatched = nullptr;
  gWatchedCount = 0;
}

std::vector<ErrorHookCall> ErrorHookRecorder::calls() const {
  std::lock_guard<std::mutex> lock(gMutex);
  return *gCalls;
}

void ErrorHookRecorder::clear() {
  std::lock_guard<std::mutex> lock(gMutex);
  gCalls->clear();
}

void ErrorHookRecorder::watch(const float* p, size_t count) {
  std::lock_guard<std::mutex> lock(gMutex);
  gWatched = p;
  gWatchedCount = count;
}

uint64_t errorHookCallCount() { return gCount.load(std::memory_order_relaxed); }

}  // namespace nrxtest

extern "C" void own_nrxs_sError(int status, int index, const float* src, const float* src2, float* dst, float* dst2,
                                const void* name, ...) {
  nrxtest::gCount.fetch_add(1, std::memory_order_relaxed);
  nrxtest::ErrorHookCall call{status, index, src, src2, dst, dst2, {}, false, 0.0, 0, {}};
  call.name = static_cast<const char*>(name);
  if (!call.name.empty()) {
    va_list ap;
    va_start(ap, name);
    const double* magnitude = va_arg(ap, const double*);
    va_end(ap);
    call.hasMagnitude = true;
    call.magnitude = *magnitude;
  }
  std::memcpy(&call.dstBitsAtCall, dst + index, sizeof call.dstBitsAtCall);
  std::lock_guard<std::mutex> lock(nrxtest::gMutex);
  if (nrxtest::gCalls == nullptr) return;
  call.watchedAtCall.resize(nrxtest::gWatchedCount);
  if (nrxtest::gWatchedCount != 0) {
    std::memcpy(call.watchedAtCall.data(), nrxtest::gWatched, nrxtest::gWatchedCount * sizeof(float));
  }
  nrxtest::gCalls->push_back(call);
}
