#ifndef ANDROID_FRAMESERVER_IFRAMESERVER_H
#define ANDROID_FRAMESERVER_IFRAMESERVER_H

#include <binder/IBinder.h>
#include <frameserver/FrameInfo.h>
#include <frameserver/IFrameListener.h>
#include <frameserver/IFrameTypeChangeListener.h>
#include <graphics/BufferHandle.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {

// The hardware composer's frame server, registered as the service "hwc.qast".
class IFrameServer : public virtual RefBase {
 public:
  // The frame server behind the binder, or null when the binder is null or
  // is something else.
  static sp<IFrameServer> asInterface(const sp<IBinder>& binder);

  // Registers the listener of format changes; 0 on success.
  virtual status_t start(const sp<IFrameTypeChangeListener>& listener);
  virtual status_t stop(bool flag) = 0;
  // Asks for frames of this size and rate, delivered to the listener, which
  // replaces the one given before.
  virtual status_t setResolution(const FrameServerPolicy* policy,
                                 const sp<IFrameListener>& listener) = 0;
  // Gives back the buffer of a frame that the consumer has finished with.
  virtual status_t returnBuffer(buffer_handle_t handle) = 0;

 protected:
  ~IFrameServer() override = default;
};

class BnFrameServer : public IFrameServer, public IBinder {
 protected:
  ~BnFrameServer() override = default;
};

}  // namespace android

#endif
