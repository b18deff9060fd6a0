#include <binder/testing/RecordingClient.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include <utils/testing/TestState.h>

namespace android {
namespace testing {

namespace {

std::string currentThreadName() {
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof(name));
  return name;
}

DisplayEvent newEvent(DisplayEvent::Kind kind) {
  DisplayEvent event;
  event.sequence = nextEventSequence();
  event.kind = kind;
  event.threadName = currentThreadName();
  return event;
}

}  // namespace

RecordingClient::RecordingClient() = default;

RecordingClient::~RecordingClient() = default;

void RecordingClient::onDisplayConnected(const sp<IGraphicBufferProducer>& bufferProducer,
                                         uint32_t width, uint32_t height, uint32_t flags,
                                         uint32_t session) {
  DisplayEvent event = newEvent(DisplayEvent::kConnected);
  event.producer = bufferProducer;
  event.width = width;
  event.height = height;
  event.flags = flags;
  event.session = session;
  record(std::move(event));
}

void RecordingClient::onDisplayDisconnected() { record(newEvent(DisplayEvent::kDisconnected)); }

void RecordingClient::onDisplayError(int32_t error) {
  DisplayEvent event = newEvent(DisplayEvent::kError);
  event.error = error;
  record(std::move(event));
}

void RecordingClient::record(DisplayEvent event) {
  Hook hook;
  {
    std::lock_guard<std::mutex> l(mLock);
    hook = mHook;
  }
  // The hook may drop the last reference to whoever called; this object is
  // kept alive by the caller's own reference for the rest of the call.
  sp<RecordingClient> self(this);
  if (hook) hook(event);
  std::lock_guard<std::mutex> l(mLock);
  mEvents.push_back(std::move(event));
  mChanged.notify_all();
}

void RecordingClient::setHook(const Hook& hook) {
  std::lock_guard<std::mutex> l(mLock);
  mHook = hook;
}

std::vector<DisplayEvent> RecordingClient::events() const {
  std::lock_guard<std::mutex> l(mLock);
  return mEvents;
}

std::vector<DisplayEvent> RecordingClient::events(DisplayEvent::Kind kind) const {
  std::vector<DisplayEvent> result;
  std::lock_guard<std::mutex> l(mLock);
  for (const DisplayEvent& e : mEvents) {
    if (e.kind == kind) result.push_back(e);
  }
  return result;
}

size_t RecordingClient::count(DisplayEvent::Kind kind) const {
  std::lock_guard<std::mutex> l(mLock);
  return size_t(std::count_if(mEvents.begin(), mEvents.end(),
                              [kind](const DisplayEvent& e) { return e.kind == kind; }));
}

bool RecordingClient::waitFor(DisplayEvent::Kind kind, size_t n, nsecs_t timeoutNs) const {
  std::unique_lock<std::mutex> l(mLock);
  return mChanged.wait_for(l, std::chrono::nanoseconds(timeoutNs), [&] {
    return size_t(std::count_if(mEvents.begin(), mEvents.end(),
                                [kind](const DisplayEvent& e) { return e.kind == kind; })) >= n;
  });
}

void RecordingClient::clear() {
  std::vector<DisplayEvent> old;
  std::lock_guard<std::mutex> l(mLock);
  old.swap(mEvents);
}

}  // namespace testing
}  // namespace android
