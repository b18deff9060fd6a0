#include "tests/support/primitives/VmathErrorHook.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>

namespace nrxtest {

namespace {

std::mutex gMutex;
std::vector<ErrorHookCall>* gCalls = nullptr;  // the live recorder's, under gMutex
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
}

std::vector<ErrorHookCall> ErrorHookRecorder::calls() const {
  std::lock_guard<std::mutex> lock(gMutex);
  return *gCalls;
}

void ErrorHookRecorder::clear() {
  std::lock_guard<std::mutex> lock(gMutex);
  gCalls->clear();
}

uint64_t errorHookCallCount() { return gCount.load(std::memory_order_relaxed); }

}  // namespace nrxtest

extern "C" void own_nrxs_sError(int status, int index, const float* src, const float* src2, float* dst, float* dst2,
                                const void* name, ...) {
  nrxtest::gCount.fetch_add(1, std::memory_order_relaxed);
  nrxtest::ErrorHookCall call{status, index, src, src2, dst, dst2, {}, false, 0.0, 0};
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
  if (nrxtest::gCalls != nullptr) nrxtest::gCalls->push_back(call);
}
