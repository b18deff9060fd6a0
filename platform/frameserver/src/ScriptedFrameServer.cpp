#include <frameserver/testing/ScriptedFrameServer.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include <utils/Timers.h>
#include <utils/testing/TestState.h>

namespace android {
namespace testing {

namespace {

enum ReportKind { kFrameType, kBufferInfo, kShutdownVideo };

// Handles that no graphics library made: distinct, aligned and never read.
buffer_handle_t placeholderHandle(uint64_t n) {
  return reinterpret_cast<buffer_handle_t>(uintptr_t(0x51A50000) + 16 * uintptr_t(n));
}

}  // namespace

// Everything the two threads share with the server. The threads hold it
// themselves, so a thread left running by a destructor on that very thread
// still finds it.
struct ScriptedFrameServer::State {
  struct Report {
    ReportKind kind;
    FrameInfo info;
    bool done = false;
    status_t result = NO_INIT;
  };
  struct Delivery {
    size_t count;
    nsecs_t intervalNs;
    HWCBufferHandleType type;
    uint64_t generation;
  };

  std::mutex lock;
  std::condition_variable changed;
  bool exiting = false;

  status_t startResult = OK;
  status_t stopResult = OK;
  sp<IFrameTypeChangeListener> typeChangeListener;
  sp<IFrameListener> frameListener;
  std::vector<FrameServerCall> calls;
  std::vector<buffer_handle_t> returned;

  std::deque<std::shared_ptr<Report>> reports;
  bool reporting = false;

  std::deque<Delivery> deliveries;
  bool delivering = false;
  // Moved on by stop, so that a delivery in progress ends.
  uint64_t generation = 0;
  uint64_t handles = 0;
  size_t taken = 0;
  size_t refused = 0;

  bool idle() const { return reports.empty() && !reporting && deliveries.empty() && !delivering; }

  void record(FrameServerCall call) {
    call.sequence = nextEventSequence();
    calls.push_back(call);
    changed.notify_all();
  }

  static void serve(const std::shared_ptr<State>& state);
  static void deliver(const std::shared_ptr<State>& state);
};

void ScriptedFrameServer::State::serve(const std::shared_ptr<State>& state) {
  pthread_setname_np(pthread_self(), "fs_server");
  std::unique_lock<std::mutex> l(state->lock);
  for (;;) {
    state->changed.wait(l, [&] { return state->exiting || !state->reports.empty(); });
    if (state->exiting) break;
    std::shared_ptr<Report> report = state->reports.front();
    state->reports.pop_front();
    sp<IFrameTypeChangeListener> listener = state->typeChangeListener;
    state->reporting = true;
    l.unlock();
    status_t result = NO_INIT;
    if (listener != nullptr) {
      switch (report->kind) {
        case kFrameType: result = listener->frameTypeChanged(report->info); break;
        case kBufferInfo: result = listener->bufferInfoChanged(report->info); break;
        case kShutdownVideo: result = listener->shutdownVideo(); break;
      }
    }
    listener.clear();
    l.lock();
    state->reporting = false;
    report->result = result;
    report->done = true;
    state->changed.notify_all();
  }
  // Whoever still waits for a report hears that nobody answered it.
  for (const std::shared_ptr<Report>& report : state->reports) report->done = true;
  state->reports.clear();
  state->changed.notify_all();
}

void ScriptedFrameServer::State::deliver(const std::shared_ptr<State>& state) {
  pthread_setname_np(pthread_self(), "fs_binder");
  std::unique_lock<std::mutex> l(state->lock);
  for (;;) {
    state->changed.wait(l, [&] { return state->exiting || !state->deliveries.empty(); });
    if (state->exiting) break;
    Delivery delivery = state->deliveries.front();
    state->deliveries.pop_front();
    state->delivering = true;
    int64_t firstRefTimeUs = 0;
    for (size_t i = 0; i < delivery.count; ++i) {
      if (state->exiting || state->generation != delivery.generation) break;
      sp<IFrameListener> listener = state->frameListener;
      if (listener == nullptr) break;
      buffer_handle_t handle = placeholderHandle(++state->handles);
      l.unlock();
      int64_t frameTime = systemTime(SYSTEM_TIME_MONOTONIC);
      if (i == 0) firstRefTimeUs = frameTime / 1000;
      int64_t refTime = firstRefTimeUs + int64_t(i) * (delivery.intervalNs / 1000);
      listener->onFramePrepare(frameTime, refTime);
      status_t result = listener->onFrameReady(handle, delivery.type, frameTime, refTime);
      listener.clear();
      l.lock();
      if (result == OK) {
        ++state->taken;
      } else {
        ++state->refused;
      }
      state->changed.notify_all();
      if (i + 1 < delivery.count && delivery.intervalNs > 0) {
        state->changed.wait_for(l, std::chrono::nanoseconds(delivery.intervalNs), [&] {
          return state->exiting || state->generation != delivery.generation;
        });
      }
    }
    state->delivering = false;
    state->changed.notify_all();
  }
}

ScriptedFrameServer::ScriptedFrameServer() : mState(std::make_shared<State>()) {
  std::shared_ptr<State> state = mState;
  mServerThread = std::thread([state] { State::serve(state); });
  mDeliveryThread = std::thread([state] { State::deliver(state); });
  // A new thread inherits the creator's name until it renames itself; name
  // both at once so no count by name sees the creator's name twice.
  pthread_setname_np(mServerThread.native_handle(), "fs_server");
  pthread_setname_np(mDeliveryThread.native_handle(), "fs_binder");
}

ScriptedFrameServer::~ScriptedFrameServer() {
  sp<IFrameTypeChangeListener> typeChangeListener;
  sp<IFrameListener> frameListener;
  {
    std::lock_guard<std::mutex> l(mState->lock);
    mState->exiting = true;
    typeChangeListener = std::move(mState->typeChangeListener);
    frameListener = std::move(mState->frameListener);
    mState->changed.notify_all();
  }
  for (std::thread* t : {&mServerThread, &mDeliveryThread}) {
    // The last reference may go inside one of this server's own callbacks.
    if (t->get_id() == std::this_thread::get_id()) {
      t->detach();
    } else {
      t->join();
    }
  }
}

status_t ScriptedFrameServer::start(const sp<IFrameTypeChangeListener>& listener) {
  sp<IFrameTypeChangeListener> old;
  std::lock_guard<std::mutex> l(mState->lock);
  FrameServerCall call;
  call.kind = FrameServerCall::kStart;
  call.typeChangeListener = listener.get();
  call.result = mState->startResult;
  if (call.result == OK) {
    old = std::move(mState->typeChangeListener);
    mState->typeChangeListener = listener;
  }
  mState->record(call);
  return call.result;
}

status_t ScriptedFrameServer::stop(bool flag) {
  sp<IFrameTypeChangeListener> typeChangeListener;
  sp<IFrameListener> frameListener;
  std::lock_guard<std::mutex> l(mState->lock);
  FrameServerCall call;
  call.kind = FrameServerCall::kStop;
  call.stopFlag = flag;
  call.result = mState->stopResult;
  // The listeners go after the unlock; a callback in progress keeps its own
  // reference and is not waited for.
  typeChangeListener = std::move(mState->typeChangeListener);
  frameListener = std::move(mState->frameListener);
  ++mState->generation;
  mState->deliveries.clear();
  mState->record(call);
  return call.result;
}

status_t ScriptedFrameServer::setResolution(const FrameServerPolicy* policy,
                                            const sp<IFrameListener>& listener) {
  sp<IFrameListener> old;
  std::lock_guard<std::mutex> l(mState->lock);
  FrameServerCall call;
  call.kind = FrameServerCall::kSetResolution;
  call.frameListener = listener.get();
  call.result = BAD_VALUE;
  if (policy != nullptr) {
    call.hasPolicy = true;
    call.policy = *policy;
    call.result = OK;
    old = std::move(mState->frameListener);
    mState->frameListener = listener;
  }
  mState->record(call);
  return call.result;
}

status_t ScriptedFrameServer::returnBuffer(buffer_handle_t handle) {
  std::lock_guard<std::mutex> l(mState->lock);
  mState->returned.push_back(handle);
  mState->changed.notify_all();
  return OK;
}

void ScriptedFrameServer::setStartResult(status_t result) {
  std::lock_guard<std::mutex> l(mState->lock);
  mState->startResult = result;
}

void ScriptedFrameServer::setStopResult(status_t result) {
  std::lock_guard<std::mutex> l(mState->lock);
  mState->stopResult = result;
}

std::vector<FrameServerCall> ScriptedFrameServer::calls() const {
  std::lock_guard<std::mutex> l(mState->lock);
  return mState->calls;
}

size_t ScriptedFrameServer::count(FrameServerCall::Kind kind) const {
  std::lock_guard<std::mutex> l(mState->lock);
  return size_t(std::count_if(mState->calls.begin(), mState->calls.end(),
                              [kind](const FrameServerCall& c) { return c.kind == kind; }));
}

bool ScriptedFrameServer::waitFor(FrameServerCall::Kind kind, size_t n, nsecs_t timeoutNs) const {
  std::unique_lock<std::mutex> l(mState->lock);
  return mState->changed.wait_for(l, std::chrono::nanoseconds(timeoutNs), [&] {
    return size_t(std::count_if(mState->calls.begin(), mState->calls.end(),
                                [kind](const FrameServerCall& c) { return c.kind == kind; })) >= n;
  });
}

sp<IFrameTypeChangeListener> ScriptedFrameServer::typeChangeListener() const {
  std::lock_guard<std::mutex> l(mState->lock);
  return mState->typeChangeListener;
}

sp<IFrameListener> ScriptedFrameServer::frameListener() const {
  std::lock_guard<std::mutex> l(mState->lock);
  return mState->frameListener;
}

std::vector<buffer_handle_t> ScriptedFrameServer::returnedBuffers() const {
  std::lock_guard<std::mutex> l(mState->lock);
  return mState->returned;
}

status_t ScriptedFrameServer::reportFrameType(const FrameInfo& info) {
  return report(kFrameType, info);
}

status_t ScriptedFrameServer::reportBufferInfo(const FrameInfo& info) {
  return report(kBufferInfo, info);
}

status_t ScriptedFrameServer::reportShutdownVideo() { return report(kShutdownVideo, FrameInfo()); }

status_t ScriptedFrameServer::report(int kind, const FrameInfo& info) {
  auto report = std::make_shared<State::Report>();
  report->kind = ReportKind(kind);
  report->info = info;
  // The listener may drop the last reference to this server while the
  // caller waits here, so the wait holds the state itself.
  std::shared_ptr<State> state = mState;
  std::unique_lock<std::mutex> l(state->lock);
  if (state->exiting) return NO_INIT;
  state->reports.push_back(report);
  state->changed.notify_all();
  state->changed.wait(l, [&] { return report->done; });
  return report->result;
}

void ScriptedFrameServer::deliverFrames(size_t count, nsecs_t intervalNs,
                                        HWCBufferHandleType type) {
  std::lock_guard<std::mutex> l(mState->lock);
  mState->deliveries.push_back(
      State::Delivery{count, intervalNs < 0 ? 0 : intervalNs, type, mState->generation});
  mState->changed.notify_all();
}

bool ScriptedFrameServer::waitIdle(nsecs_t timeoutNs) const {
  std::unique_lock<std::mutex> l(mState->lock);
  return mState->changed.wait_for(l, std::chrono::nanoseconds(timeoutNs),
                                  [&] { return mState->idle(); });
}

size_t ScriptedFrameServer::framesTaken() const {
  std::lock_guard<std::mutex> l(mState->lock);
  return mState->taken;
}

size_t ScriptedFrameServer::framesRefused() const {
  std::lock_guard<std::mutex> l(mState->lock);
  return mState->refused;
}

}  // namespace testing
}  // namespace android
