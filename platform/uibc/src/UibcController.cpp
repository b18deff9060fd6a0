/*
 * Records what happens to every UibcController instead of talking to a sink: construction, start,
 * stop and destruction each append an event to one process-wide list. Tests read that list through
 * UibcRecorder, wait on it, and choose the result and delay of start. One mutex guards the events
 * and both settings, and each new event wakes the waiters, so controllers and tests may run on
 * different threads.
 */
#include <uibc/UibcController.h>

#include <string.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <uibc/testing/UibcRecorder.h>
#include <utils/testing/TestState.h>

namespace android {

namespace {

struct Recorder {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<testing::UibcEvent> events;
  status_t startResult = OK;
  nsecs_t startDelayNs = 0;
};

// Built on first use and never deleted, so controllers destroyed during process exit can still
// record.
Recorder& recorder() {
  static Recorder* r = new Recorder;
  return *r;
}

const testing::TestStateResetRegistration gReset(&testing::UibcRecorder::reset);

void record(testing::UibcEvent event) {
  Recorder& r = recorder();
  std::lock_guard<std::mutex> l(r.lock);
  // Numbered while the lock is held, so the numbers are taken in the same order as the events are
  // stored.
  event.sequence = testing::nextEventSequence();
  r.events.push_back(std::move(event));
  r.changed.notify_all();
}

testing::UibcEvent event(testing::UibcEvent::Kind kind, const UibcController* controller) {
  testing::UibcEvent e;
  e.kind = kind;
  e.controller = controller;
  return e;
}

}  // namespace

UibcController::UibcController() { record(event(testing::UibcEvent::kConstructed, this)); }

UibcController::~UibcController() { record(event(testing::UibcEvent::kDestroyed, this)); }

status_t UibcController::start(const String8& host, const norla::qast::QastUibcCaps& caps) {
  testing::UibcEvent e = event(testing::UibcEvent::kStarted, this);
  e.host = host.c_str();
  memcpy(e.caps.data(), caps.data, e.caps.size());
  nsecs_t delayNs;
  {
    // Both settings are copied under the lock and the sleep follows outside it, so a delayed start
    // does not block other controllers or the test.
    Recorder& r = recorder();
    std::lock_guard<std::mutex> l(r.lock);
    e.result = r.startResult;
    delayNs = r.startDelayNs;
  }
  if (delayNs > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(delayNs));
  status_t result = e.result;
  record(std::move(e));
  return result;
}

void UibcController::stop() { record(event(testing::UibcEvent::kStopped, this)); }

namespace testing {

std::vector<UibcEvent> UibcRecorder::events() {
  Recorder& r = recorder();
  std::lock_guard<std::mutex> l(r.lock);
  return r.events;
}

size_t UibcRecorder::count(UibcEvent::Kind kind) {
  Recorder& r = recorder();
  std::lock_guard<std::mutex> l(r.lock);
  return size_t(std::count_if(r.events.begin(), r.events.end(),
                              [kind](const UibcEvent& e) { return e.kind == kind; }));
}

// Counts the whole list, so events recorded before the call also satisfy it and n of 0 returns
// true at once; false means the time ran out first.
bool UibcRecorder::waitFor(UibcEvent::Kind kind, size_t n, nsecs_t timeoutNs) {
  Recorder& r = recorder();
  std::unique_lock<std::mutex> l(r.lock);
  return r.changed.wait_for(l, std::chrono::nanoseconds(timeoutNs), [&] {
    return size_t(std::count_if(r.events.begin(), r.events.end(),
                                [kind](const UibcEvent& e) { return e.kind == kind; })) >= n;
  });
}

void UibcRecorder::setStartResult(status_t result) {
  Recorder& r = recorder();
  std::lock_guard<std::mutex> l(r.lock);
  r.startResult = result;
}

void UibcRecorder::setStartDelay(nsecs_t delayNs) {
  Recorder& r = recorder();
  std::lock_guard<std::mutex> l(r.lock);
  r.startDelayNs = delayNs;
}

void UibcRecorder::reset() {
  Recorder& r = recorder();
  std::lock_guard<std::mutex> l(r.lock);
  r.events.clear();
  r.startResult = OK;
  r.startDelayNs = 0;
}

}  // namespace testing
}  // namespace android
