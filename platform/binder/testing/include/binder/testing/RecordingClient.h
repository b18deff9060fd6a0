#ifndef ANDROID_BINDER_TESTING_RECORDINGCLIENT_H
#define ANDROID_BINDER_TESTING_RECORDINGCLIENT_H

#include <stddef.h>
#include <stdint.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <binder/IRemoteDisplayClient.h>
#include <graphics/IGraphicBufferProducer.h>
#include <utils/Timers.h>

namespace android {
namespace testing {

struct DisplayEvent {
  enum Kind { kConnected, kDisconnected, kError };

  uint64_t sequence = 0;  // nextEventSequence() when the callback was entered
  Kind kind = kConnected;
  // kConnected only.
  sp<IGraphicBufferProducer> producer;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t flags = 0;
  uint32_t session = 0;
  // kError only.
  int32_t error = 0;
  // The name of the thread that called, as the OS reports it.
  std::string threadName;
};

// A client that records every callback with its arguments. Thread safe.
class RecordingClient : public IRemoteDisplayClient {
 public:
  // Runs inside the callback, on the caller's thread and without the
  // client's lock, before the event is recorded; so a wait for the event
  // returns only after the hook finished.
  typedef std::function<void(const DisplayEvent&)> Hook;

  RecordingClient();

  void onDisplayConnected(const sp<IGraphicBufferProducer>& bufferProducer, uint32_t width,
                          uint32_t height, uint32_t flags, uint32_t session) override;
  void onDisplayDisconnected() override;
  void onDisplayError(int32_t error) override;

  void setHook(const Hook& hook);

  std::vector<DisplayEvent> events() const;
  std::vector<DisplayEvent> events(DisplayEvent::Kind kind) const;
  size_t count(DisplayEvent::Kind kind) const;
  // Waits until at least count events of the kind were recorded; false when
  // the time ran out.
  bool waitFor(DisplayEvent::Kind kind, size_t count, nsecs_t timeoutNs) const;
  void clear();

 protected:
  ~RecordingClient() override;

 private:
  void record(DisplayEvent event);

  mutable std::mutex mLock;
  mutable std::condition_variable mChanged;
  std::vector<DisplayEvent> mEvents;
  Hook mHook;
};

}  // namespace testing
}  // namespace android

#endif
