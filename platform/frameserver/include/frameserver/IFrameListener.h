#ifndef ANDROID_FRAMESERVER_IFRAMELISTENER_H
#define ANDROID_FRAMESERVER_IFRAMELISTENER_H

#include <stdint.h>

#include <binder/IBinder.h>
#include <frameserver/FrameInfo.h>
#include <graphics/BufferHandle.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {

// Receives the composed frames. Each call returns 0 when the frame was taken;
// INVALID_OPERATION (-38) tells the frame server that nobody took it, and the
// buffer stays the frame server's.
class IFrameListener : public virtual RefBase {
 public:
  // frameTime: monotonic system time in nanoseconds; refTime: reference time
  // in microseconds with a steady cadence, or -1 when there is none.
  virtual status_t onFramePrepare(int64_t frameTime, int64_t refTime) = 0;
  virtual status_t onFrameReady(buffer_handle_t handle, HWCBufferHandleType type,
                                int64_t frameTime, int64_t refTime) = 0;
  // The untyped form: reserved and reservedOut carry nothing a listener
  // reads or writes; they are passed on as they come.
  virtual status_t onFrameReady(buffer_handle_t handle, int64_t frameTime, int64_t refTime,
                                int reserved, int* reservedOut) = 0;

 protected:
  ~IFrameListener() override = default;
};

class BnFrameListener : public IFrameListener, public IBinder {
 protected:
  ~BnFrameListener() override = default;
};

}  // namespace android

#endif
