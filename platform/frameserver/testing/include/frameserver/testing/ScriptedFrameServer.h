#ifndef ANDROID_FRAMESERVER_TESTING_SCRIPTEDFRAMESERVER_H
#define ANDROID_FRAMESERVER_TESTING_SCRIPTEDFRAMESERVER_H

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <frameserver/FrameInfo.h>
#include <frameserver/IFrameListener.h>
#include <frameserver/IFrameServer.h>
#include <frameserver/IFrameTypeChangeListener.h>
#include <graphics/BufferHandle.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/Timers.h>

namespace android {
namespace testing {

struct FrameServerCall {
  enum Kind { kStart, kStop, kSetResolution };

  uint64_t sequence = 0;  // nextEventSequence() on entry
  Kind kind = kStart;
  // kStart: the listener given (identity only, never used through this).
  const IFrameTypeChangeListener* typeChangeListener = nullptr;
  // kSetResolution: the listener given, and the policy when one was given.
  const IFrameListener* frameListener = nullptr;
  bool hasPolicy = false;
  FrameServerPolicy policy;
  // kStop: the flag given.
  bool stopFlag = false;
  status_t result = OK;
};

// A frame server that a test registers as "hwc.qast". It records the calls
// of its user and, on the test's request, calls the listeners it was given.
//
// Listeners are only ever called from the server's own two threads: format
// reports from the server thread, frames from a second thread, like a binder
// pool. Nothing is called on the caller's thread, inside start, stop or
// setResolution, or while the server's lock is held. A callback in progress
// holds its own reference to its listener, so it may end after stop returned.
class ScriptedFrameServer : public BnFrameServer {
 public:
  ScriptedFrameServer();

  status_t start(const sp<IFrameTypeChangeListener>& listener) override;
  // Ends the frame delivery and drops both listeners.
  status_t stop(bool flag) override;
  // Replaces the frame listener; BAD_VALUE, keeping the old one, for a null
  // policy.
  status_t setResolution(const FrameServerPolicy* policy,
                         const sp<IFrameListener>& listener) override;
  // Counts the handle; always 0.
  status_t returnBuffer(buffer_handle_t handle) override;

  // Scripting: results of the calls that follow. A failed start keeps no
  // listener; stop drops both listeners whatever its result.
  void setStartResult(status_t result);
  void setStopResult(status_t result);

  // Recording.
  std::vector<FrameServerCall> calls() const;
  size_t count(FrameServerCall::Kind kind) const;
  bool waitFor(FrameServerCall::Kind kind, size_t count, nsecs_t timeoutNs) const;
  sp<IFrameTypeChangeListener> typeChangeListener() const;
  sp<IFrameListener> frameListener() const;
  std::vector<buffer_handle_t> returnedBuffers() const;

  // Format reports: each runs the listener's operation on the server thread
  // and returns its result once it returned; NO_INIT when no listener is
  // registered. Never call them from inside a listener of this server.
  status_t reportFrameType(const FrameInfo& info);
  status_t reportBufferInfo(const FrameInfo& info);
  status_t reportShutdownVideo();

  // Queues count frames on the delivery thread, intervalNs apart: for each,
  // onFramePrepare, then onFrameReady with a placeholder handle of its own
  // and the given type. A frame is taken when onFrameReady returns 0, and
  // refused otherwise. Returns at once; with no frame listener at a frame's
  // turn, or after a stop, the rest of the request is dropped.
  void deliverFrames(size_t count, nsecs_t intervalNs,
                     HWCBufferHandleType type = HWC_BUFFER_HANDLE_PLAIN);
  // Waits until no report and no frame is queued or in progress.
  bool waitIdle(nsecs_t timeoutNs) const;
  size_t framesTaken() const;
  size_t framesRefused() const;

 protected:
  ~ScriptedFrameServer() override;

 private:
  struct State;

  status_t report(int kind, const FrameInfo& info);

  const std::shared_ptr<State> mState;
  std::thread mServerThread;
  std::thread mDeliveryThread;
};

}  // namespace testing
}  // namespace android

#endif
