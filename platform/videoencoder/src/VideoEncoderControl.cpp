#include <videoencoder/testing/VideoEncoderControl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include <utils/testing/BoundedLog.h>
#include <utils/testing/TestState.h>

#include "EncoderRegistry.h"

namespace android {

namespace {

struct Registry {
  std::mutex lock;
  std::condition_variable changed;
  testing::VideoEncoderFaults faults;
  std::vector<testing::VideoEncoderCall> calls;
  std::vector<uint32_t> bitRates;
  size_t logLimit = 0;
  uint64_t created = 0;
  size_t live = 0;
};

Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

void resetControls() {
  Registry& r = registry();
  std::lock_guard<std::mutex> l(r.lock);
  r.faults = testing::VideoEncoderFaults();
  r.calls.clear();
  r.bitRates.clear();
  r.logLimit = 0;
}

const testing::TestStateResetRegistration gReset(&resetControls);

}  // namespace

namespace videoencoder {

void logCall(testing::VideoEncoderCall call) {
  Registry& r = registry();
  std::lock_guard<std::mutex> l(r.lock);
  call.sequence = testing::nextEventSequence();
  testing::appendBounded(&r.calls, std::move(call), r.logLimit);
  r.changed.notify_all();
}

testing::VideoEncoderFaults currentFaults() {
  Registry& r = registry();
  std::lock_guard<std::mutex> l(r.lock);
  return r.faults;
}

void recordBitRateChange(uint32_t bitRate) {
  Registry& r = registry();
  std::lock_guard<std::mutex> l(r.lock);
  testing::appendBounded(&r.bitRates, bitRate, r.logLimit);
}

uint64_t encoderCreated() {
  Registry& r = registry();
  std::lock_guard<std::mutex> l(r.lock);
  ++r.live;
  return ++r.created;
}

void encoderReleased() {
  Registry& r = registry();
  std::lock_guard<std::mutex> l(r.lock);
  --r.live;
}

}  // namespace videoencoder

namespace testing {

void setVideoEncoderFaults(const VideoEncoderFaults& faults) {
  Registry& r = registry();
  std::lock_guard<std::mutex> l(r.lock);
  r.faults = faults;
}

VideoEncoderFaults videoEncoderFaults() { return videoencoder::currentFaults(); }

std::vector<VideoEncoderCall> videoEncoderCalls() {
  Registry& r = registry();
  std::lock_guard<std::mutex> l(r.lock);
  return r.calls;
}

void setVideoEncoderLogLimit(size_t entries) {
  Registry& r = registry();
  std::lock_guard<std::mutex> l(r.lock);
  r.logLimit = entries;
}

void clearVideoEncoderCalls() {
  Registry& r = registry();
  std::lock_guard<std::mutex> l(r.lock);
  r.calls.clear();
}

std::vector<uint32_t> videoEncoderBitRateChanges() {
  Registry& r = registry();
  std::lock_guard<std::mutex> l(r.lock);
  return r.bitRates;
}

size_t liveVideoEncoderCount() {
  Registry& r = registry();
  std::lock_guard<std::mutex> l(r.lock);
  return r.live;
}

bool waitForVideoEncoderCalls(VideoEncoderCall::Op op, size_t count, nsecs_t timeoutNs) {
  Registry& r = registry();
  std::unique_lock<std::mutex> l(r.lock);
  return r.changed.wait_for(l, std::chrono::nanoseconds(timeoutNs), [&] {
    return size_t(std::count_if(r.calls.begin(), r.calls.end(),
                                [op](const VideoEncoderCall& c) { return c.op == op; })) >=
           count;
  });
}

}  // namespace testing
}  // namespace android
