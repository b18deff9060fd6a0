#include <frameserver/testing/ScriptedFrameServer.h>

#include <pthread.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include <binder/IServiceManager.h>
#include <binder/testing/ServiceManager.h>
#include <graphics/GraphicBuffer.h>
#include <graphics/PixelFormat.h>
#include <utils/String16.h>
#include <utils/Timers.h>
#include <utils/testing/BoundedLog.h>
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
  // A piece of work that a caller waits for on the frame thread.
  struct Job {
    std::function<void()> run;
    bool done = false;
  };
  struct Delivery {
    size_t count;
    nsecs_t intervalNs;
    HWCBufferHandleType type;
    uint64_t generation;
    std::shared_ptr<Job> job;
  };
  struct PoolBuffer {
    sp<GraphicBuffer> buffer;
    bool out = false;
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
  size_t logLimit = 0;  // 0: every call and returned handle is kept

  std::deque<std::shared_ptr<Report>> reports;
  bool reporting = false;

  std::deque<Delivery> deliveries;
  bool delivering = false;
  // Moved on by stop, so that a delivery in progress ends.
  uint64_t generation = 0;
  uint64_t handles = 0;
  size_t taken = 0;
  size_t refused = 0;

  FrameInfo format;
  bool formatSet = false;
  FrameContentMode content = FrameContentMode::kMovingBox;
  FrameRenderer renderer;
  bool realTime = false;
  HWCBufferHandleType producerType = HWC_BUFFER_HANDLE_PLAIN;
  bool producerRefTimes = true;
  // Moved on by stop and by every setResolution, so a producer ends.
  uint64_t producerGeneration = 0;
  // Producers are never joined where a caller may hold a lock that a frame
  // callback waits for; the destructor joins them.
  std::vector<std::thread> producers;
  std::vector<PoolBuffer> pool;
  uint64_t nextIndex = 0;
  // Every handle handed out, and whether it is outstanding.
  std::map<buffer_handle_t, bool> issued;
  FrameServerCounters counters;

  bool idle() const { return reports.empty() && !reporting && deliveries.empty() && !delivering; }

  void record(FrameServerCall call) {
    call.sequence = nextEventSequence();
    appendBounded(&calls, call, logLimit);
    changed.notify_all();
  }

  // Marks a handle outstanding before its listener is called, so that it
  // may come back from inside the call.
  void handOut(buffer_handle_t handle) {
    issued[handle] = true;
    ++counters.outstanding;
  }
  // The listener's answer: a refused handle is no longer outstanding.
  void settle(buffer_handle_t handle, status_t result) {
    if (result == OK) {
      ++taken;
      ++counters.delivered;
    } else {
      ++refused;
      ++counters.refused;
      auto it = issued.find(handle);
      if (it != issued.end() && it->second) {
        it->second = false;
        --counters.outstanding;
        freePoolBuffer(handle);
      }
    }
    changed.notify_all();
  }
  void freePoolBuffer(buffer_handle_t handle);
  // A free pool buffer of the current format, or -1.
  int takePoolBuffer();
  // Draws the next frame into a pool buffer and hands it to the listener.
  ScriptedFrame deliverPoolFrame(std::unique_lock<std::mutex>& l,
                                 const sp<IFrameListener>& listener, HWCBufferHandleType type,
                                 int64_t frameTimeNs, int64_t refTimeUs, bool prepare);
  void runJob(std::unique_lock<std::mutex>& l, std::function<void()> run);

  static void serve(const std::shared_ptr<State>& state);
  static void deliver(const std::shared_ptr<State>& state);
  static void produce(const std::shared_ptr<State>& state, uint64_t generation, int32_t fps);
};

void ScriptedFrameServer::State::freePoolBuffer(buffer_handle_t handle) {
  for (size_t i = 0; i < pool.size(); ++i) {
    if (pool[i].buffer->handle != handle) continue;
    pool[i].out = false;
    // A buffer of an earlier format leaves the pool once it is back.
    const sp<GraphicBuffer>& b = pool[i].buffer;
    if (b->getWidth() != format.bufferWidth || b->getHeight() != format.bufferHeight) {
      pool.erase(pool.begin() + long(i));
    }
    return;
  }
}

int ScriptedFrameServer::State::takePoolBuffer() {
  for (size_t i = 0; i < pool.size();) {
    const sp<GraphicBuffer>& b = pool[i].buffer;
    bool current = b->getWidth() == format.bufferWidth && b->getHeight() == format.bufferHeight;
    if (!pool[i].out && !current) {
      pool.erase(pool.begin() + long(i));
      continue;
    }
    if (!pool[i].out) {
      pool[i].out = true;
      return int(i);
    }
    ++i;
  }
  if (pool.size() >= kPoolSize || format.bufferWidth == 0 || format.bufferHeight == 0) return -1;
  sp<GraphicBuffer> b =
      new GraphicBuffer(format.bufferWidth, format.bufferHeight, HAL_PIXEL_FORMAT_NV12,
                        GraphicBuffer::USAGE_HW_COMPOSER | GraphicBuffer::USAGE_HW_VIDEO_ENCODER |
                            GraphicBuffer::USAGE_SW_WRITE_OFTEN);
  if (b->initCheck() != OK) return -1;
  pool.push_back(PoolBuffer{b, true});
  return int(pool.size() - 1);
}

ScriptedFrame ScriptedFrameServer::State::deliverPoolFrame(std::unique_lock<std::mutex>& l,
                                                           const sp<IFrameListener>& listener,
                                                           HWCBufferHandleType type,
                                                           int64_t frameTimeNs,
                                                           int64_t refTimeUs, bool prepare) {
  ScriptedFrame frame;
  int slot = takePoolBuffer();
  if (slot < 0) {
    ++counters.skipped;
    frame.status = WOULD_BLOCK;
    changed.notify_all();
    return frame;
  }
  sp<GraphicBuffer> buffer = pool[size_t(slot)].buffer;
  frame.handle = buffer->handle;
  frame.index = nextIndex++;
  FrameInfo info = format;
  FrameContentMode mode = content;
  FrameRenderer draw = renderer;
  handOut(frame.handle);
  l.unlock();
  // The buffer is this thread's until the listener has it.
  void* base = nullptr;
  buffer->lock(GraphicBuffer::USAGE_SW_WRITE_OFTEN, &base);
  uint8_t* bytes = static_cast<uint8_t*>(base);
  uint32_t stride = buffer->getStride();
  size_t uvOffset = size_t(stride) * buffer->getHeight();
  memset(bytes, 0, uvOffset);
  memset(bytes + uvOffset, 128, buffer->getSize() - uvOffset);
  Nv12View view;
  uint32_t left = info.cropLeft < buffer->getWidth() ? info.cropLeft : 0;
  uint32_t top = info.cropTop < buffer->getHeight() ? info.cropTop : 0;
  view.y = bytes + size_t(top) * stride + left;
  view.yStride = stride;
  view.uv = bytes + uvOffset + size_t(top / 2) * stride + (left & ~1u);
  view.uvStride = stride;
  view.width = std::min(info.width, buffer->getWidth() - left);
  view.height = std::min(info.height, buffer->getHeight() - top);
  renderFrameContent(mode, frame.index, view, draw);
  buffer->unlock();
  if (prepare) listener->onFramePrepare(frameTimeNs, refTimeUs);
  frame.status = listener->onFrameReady(frame.handle, type, frameTimeNs, refTimeUs);
  l.lock();
  settle(frame.handle, frame.status);
  return frame;
}

void ScriptedFrameServer::State::runJob(std::unique_lock<std::mutex>& l,
                                        std::function<void()> run) {
  auto job = std::make_shared<Job>();
  job->run = std::move(run);
  deliveries.push_back(Delivery{0, 0, HWC_BUFFER_HANDLE_PLAIN, generation, job});
  changed.notify_all();
  changed.wait(l, [&] { return job->done; });
}

void ScriptedFrameServer::State::produce(const std::shared_ptr<State>& state,
                                         uint64_t generation, int32_t fps) {
  pthread_setname_np(pthread_self(), "fs_producer");
  const auto period = std::chrono::nanoseconds(1000000000LL / (fps > 0 ? fps : 60));
  auto next = std::chrono::steady_clock::now();
  int64_t firstRefUs = systemTime(SYSTEM_TIME_MONOTONIC) / 1000;
  int64_t frames = 0;
  std::unique_lock<std::mutex> l(state->lock);
  for (;;) {
    if (state->exiting || state->producerGeneration != generation) break;
    sp<IFrameListener> listener = state->frameListener;
    if (listener != nullptr) {
      int64_t frameTime = systemTime(SYSTEM_TIME_MONOTONIC);
      int64_t refTime = state->producerRefTimes
                            ? firstRefUs + frames * 1000000LL / (fps > 0 ? fps : 60)
                            : -1;
      state->deliverPoolFrame(l, listener, state->producerType, frameTime, refTime, true);
      // Stop may have dropped the server's reference during the frame, so
      // this one can be the last: it goes without the lock, since the
      // listener's destructor is the system's code.
      l.unlock();
      listener.clear();
      l.lock();
    }
    ++frames;
    next += period;
    state->changed.wait_until(l, next, [&] {
      return state->exiting || state->producerGeneration != generation;
    });
  }
}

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
    if (delivery.job != nullptr) {
      std::function<void()> run = std::move(delivery.job->run);
      l.unlock();
      run();
      run = nullptr;
      l.lock();
      delivery.job->done = true;
      state->delivering = false;
      state->changed.notify_all();
      continue;
    }
    int64_t firstRefTimeUs = 0;
    for (size_t i = 0; i < delivery.count; ++i) {
      if (state->exiting || state->generation != delivery.generation) break;
      sp<IFrameListener> listener = state->frameListener;
      if (listener == nullptr) break;
      buffer_handle_t handle = placeholderHandle(++state->handles);
      state->handOut(handle);
      l.unlock();
      int64_t frameTime = systemTime(SYSTEM_TIME_MONOTONIC);
      if (i == 0) firstRefTimeUs = frameTime / 1000;
      int64_t refTime = firstRefTimeUs + int64_t(i) * (delivery.intervalNs / 1000);
      listener->onFramePrepare(frameTime, refTime);
      status_t result = listener->onFrameReady(handle, delivery.type, frameTime, refTime);
      listener.clear();
      l.lock();
      state->settle(handle, result);
      if (i + 1 < delivery.count && delivery.intervalNs > 0) {
        state->changed.wait_for(l, std::chrono::nanoseconds(delivery.intervalNs), [&] {
          return state->exiting || state->generation != delivery.generation;
        });
      }
    }
    state->delivering = false;
    state->changed.notify_all();
  }
  // Whoever still waits for a scripted frame hears that nobody took it.
  for (Delivery& d : state->deliveries) {
    if (d.job != nullptr) d.job->done = true;
  }
  state->deliveries.clear();
  state->changed.notify_all();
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
  std::vector<std::thread> producers;
  {
    std::lock_guard<std::mutex> l(mState->lock);
    mState->exiting = true;
    typeChangeListener = std::move(mState->typeChangeListener);
    frameListener = std::move(mState->frameListener);
    producers.swap(mState->producers);
    mState->changed.notify_all();
  }
  for (std::thread& t : producers) {
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();
    } else {
      t.join();
    }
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
    if (mState->formatSet) {
      // Reported on the server thread once start has returned; nobody
      // waits for these.
      for (ReportKind kind : {kFrameType, kBufferInfo}) {
        auto report = std::make_shared<State::Report>();
        report->kind = kind;
        report->info = mState->format;
        mState->reports.push_back(report);
      }
    }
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
  ++mState->producerGeneration;
  // Scripted jobs are waited for; only frame requests are dropped.
  std::deque<State::Delivery> kept;
  for (State::Delivery& d : mState->deliveries) {
    if (d.job != nullptr) kept.push_back(std::move(d));
  }
  mState->deliveries.swap(kept);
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
    ++mState->producerGeneration;
    if (mState->realTime) {
      std::shared_ptr<State> state = mState;
      uint64_t generation = mState->producerGeneration;
      int32_t fps = policy->fps;
      mState->producers.emplace_back([state, generation, fps] {
        State::produce(state, generation, fps);
      });
      pthread_setname_np(mState->producers.back().native_handle(), "fs_producer");
    }
  }
  mState->record(call);
  return call.result;
}

status_t ScriptedFrameServer::returnBuffer(buffer_handle_t handle) {
  // Never blocks on a callback: the lock is never held while a listener runs.
  std::lock_guard<std::mutex> l(mState->lock);
  appendBounded(&mState->returned, handle, mState->logLimit);
  auto it = mState->issued.find(handle);
  if (it == mState->issued.end()) {
    ++mState->counters.unknownHandle;
  } else if (!it->second) {
    ++mState->counters.returnedTwice;
  } else {
    it->second = false;
    --mState->counters.outstanding;
    ++mState->counters.returned;
    mState->freePoolBuffer(handle);
  }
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

void ScriptedFrameServer::setLogLimit(size_t entries) {
  std::lock_guard<std::mutex> l(mState->lock);
  mState->logLimit = entries;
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
      State::Delivery{count, intervalNs < 0 ? 0 : intervalNs, type, mState->generation, nullptr});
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

const char* const ScriptedFrameServer::kServiceName = "hwc.qast";

FrameInfo ScriptedFrameServer::nv12Format(uint32_t width, uint32_t height, uint32_t fps,
                                          uint32_t cropLeft, uint32_t cropTop,
                                          uint32_t frameType) {
  FrameInfo info;
  info.frameType = frameType;
  info.width = width;
  info.height = height;
  info.cropLeft = cropLeft;
  info.cropTop = cropTop;
  info.bufferWidth = (cropLeft + width + 15) / 16 * 16;
  info.bufferHeight = (cropTop + height + 15) / 16 * 16;
  info.format = uint32_t(HAL_PIXEL_FORMAT_NV12);
  uint32_t stride = GraphicBuffer::strideFor(info.bufferWidth, HAL_PIXEL_FORMAT_NV12);
  info.lumaStride = uint16_t(stride);
  info.chromaStride = uint16_t(stride);
  info.frameRateNum = uint16_t(fps);
  info.frameRateDen = 1;
  return info;
}

status_t ScriptedFrameServer::publish() {
  return defaultServiceManager()->addService(String16(kServiceName), this);
}

void ScriptedFrameServer::withdraw() { removeService(String16(kServiceName)); }

void ScriptedFrameServer::setFrameFormat(const FrameInfo& info) {
  std::lock_guard<std::mutex> l(mState->lock);
  mState->format = info;
  mState->formatSet = true;
}

FrameInfo ScriptedFrameServer::frameFormat() const {
  std::lock_guard<std::mutex> l(mState->lock);
  return mState->format;
}

void ScriptedFrameServer::setContent(FrameContentMode mode, FrameRenderer renderer) {
  std::lock_guard<std::mutex> l(mState->lock);
  mState->content = mode;
  mState->renderer = std::move(renderer);
}

void ScriptedFrameServer::setRealTime(bool on, HWCBufferHandleType type, bool refTimes) {
  std::lock_guard<std::mutex> l(mState->lock);
  mState->realTime = on;
  mState->producerType = type;
  mState->producerRefTimes = refTimes;
}

status_t ScriptedFrameServer::prepare(int64_t frameTimeNs, int64_t refTimeUs) {
  std::shared_ptr<State> state = mState;
  status_t result = NO_INIT;
  std::unique_lock<std::mutex> l(state->lock);
  if (state->exiting) return NO_INIT;
  sp<IFrameListener> listener = state->frameListener;
  if (listener == nullptr) return NO_INIT;
  state->runJob(l, [&result, listener, frameTimeNs, refTimeUs] {
    result = listener->onFramePrepare(frameTimeNs, refTimeUs);
  });
  return result;
}

ScriptedFrame ScriptedFrameServer::ready(HWCBufferHandleType type, int64_t frameTimeNs,
                                         int64_t refTimeUs) {
  std::shared_ptr<State> state = mState;
  ScriptedFrame frame;
  std::unique_lock<std::mutex> l(state->lock);
  if (state->exiting) return frame;
  sp<IFrameListener> listener = state->frameListener;
  if (listener == nullptr) return frame;
  State* s = state.get();
  state->runJob(l, [&frame, s, listener, type, frameTimeNs, refTimeUs] {
    std::unique_lock<std::mutex> inner(s->lock);
    frame = s->deliverPoolFrame(inner, listener, type, frameTimeNs, refTimeUs, false);
  });
  return frame;
}

status_t ScriptedFrameServer::changeFormat(const FrameInfo& info) {
  bool typeChanged;
  {
    std::lock_guard<std::mutex> l(mState->lock);
    typeChanged = !mState->formatSet || mState->format.frameType != info.frameType;
    mState->format = info;
    mState->formatSet = true;
  }
  if (typeChanged) reportFrameType(info);
  return reportBufferInfo(info);
}

status_t ScriptedFrameServer::shutdownVideo() { return reportShutdownVideo(); }

FrameServerCounters ScriptedFrameServer::counters() const {
  std::lock_guard<std::mutex> l(mState->lock);
  return mState->counters;
}

bool ScriptedFrameServer::waitForCounters(
    const std::function<bool(const FrameServerCounters&)>& done, nsecs_t timeoutNs) const {
  std::unique_lock<std::mutex> l(mState->lock);
  return mState->changed.wait_for(l, std::chrono::nanoseconds(timeoutNs),
                                  [&] { return done(mState->counters); });
}

}  // namespace testing
}  // namespace android
