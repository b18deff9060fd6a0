#ifndef ANDROID_FRAMESERVER_TESTING_SCRIPTEDFRAMESERVER_H
#define ANDROID_FRAMESERVER_TESTING_SCRIPTEDFRAMESERVER_H

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <frameserver/FrameInfo.h>
#include <frameserver/IFrameListener.h>
#include <frameserver/testing/FrameContent.h>
#include <frameserver/IFrameServer.h>
#include <frameserver/IFrameTypeChangeListener.h>
#include <graphics/BufferHandle.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/Timers.h>

namespace android {
namespace testing {

// What happened to the frames of a server. A handle is outstanding from the
// onFrameReady that took it until it is given back.
struct FrameServerCounters {
  size_t delivered = 0;      // frames taken (onFrameReady returned 0)
  size_t refused = 0;        // frames not taken
  size_t skipped = 0;        // frames not produced: no free buffer
  size_t returned = 0;       // handles given back while outstanding
  size_t outstanding = 0;
  size_t returnedTwice = 0;  // handles given back while not outstanding
  size_t unknownHandle = 0;  // handles this server never handed out
};

// The result of one scripted ready.
struct ScriptedFrame {
  status_t status = NO_INIT;  // the listener's result; WOULD_BLOCK: no free buffer
  buffer_handle_t handle = nullptr;
  uint64_t index = 0;         // the frame index drawn into the buffer
};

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
//
// Frames with pixels come from a pool of four NV12 graphics buffers of the
// configured format, drawn with the content mode; each stays outstanding
// from the onFrameReady that took it until returnBuffer, and a refused one
// goes straight back to the pool.
class ScriptedFrameServer : public BnFrameServer {
 public:
  static const char* const kServiceName;  // "hwc.qast"
  static const uint32_t kPoolSize = 4;

  ScriptedFrameServer();

  // A consistent NV12 format: buffers of whole macroblocks that hold the
  // crop offsets and the picture, with the strides such a buffer gets.
  static FrameInfo nv12Format(uint32_t width, uint32_t height, uint32_t fps,
                              uint32_t cropLeft = 0, uint32_t cropTop = 0,
                              uint32_t frameType = 1);

  // Registers this server with the service manager as kServiceName;
  // withdraw makes the service absent again.
  status_t publish();
  void withdraw();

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
  // With a format set, every successful start reports frameTypeChanged and
  // then bufferInfoChanged with it, on the server thread after start
  // returned. The format also shapes the pool's buffers.
  void setFrameFormat(const FrameInfo& info);
  FrameInfo frameFormat() const;
  void setContent(FrameContentMode mode, FrameRenderer renderer = FrameRenderer());
  // Real-time mode: each setResolution starts a producer thread that makes
  // frames at the policy's rate with the given handle type, until stop or
  // the next setResolution. refTimes false passes -1 as the reference time.
  void setRealTime(bool on, HWCBufferHandleType type = HWC_BUFFER_HANDLE_PLAIN,
                   bool refTimes = true);

  // Recording. With a log limit (0, the default: none) only about the
  // newest `entries` calls and returned handles are kept, and count and
  // waitFor see only those; the counters count everything.
  void setLogLimit(size_t entries);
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

  // Scripted frames: each runs on the frame thread and returns once the
  // listener returned; NO_INIT without a frame listener. ready draws the
  // next frame index into a free pool buffer and hands it over.
  status_t prepare(int64_t frameTimeNs, int64_t refTimeUs);
  ScriptedFrame ready(HWCBufferHandleType type, int64_t frameTimeNs, int64_t refTimeUs);
  // Makes info the format and reports it: frameTypeChanged first when the
  // frame type changed, then bufferInfoChanged, whose result it returns.
  status_t changeFormat(const FrameInfo& info);
  status_t shutdownVideo();

  FrameServerCounters counters() const;
  bool waitForCounters(const std::function<bool(const FrameServerCounters&)>& done,
                       nsecs_t timeoutNs) const;

 protected:
  ~ScriptedFrameServer() override;

 private:
  struct State;

  status_t report(int kind, const FrameInfo& info);

  const std::shared_ptr<State> mState;
  std::thread mServerThread;
  std::thread mDeliveryThread;
  std::thread mProducerThread;
};

}  // namespace testing
}  // namespace android

#endif
