#ifndef ANDROID_FRAMESERVER_IFRAMETYPECHANGELISTENER_H
#define ANDROID_FRAMESERVER_IFRAMETYPECHANGELISTENER_H

#include <binder/IBinder.h>
#include <frameserver/FrameInfo.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {

// Told when the frame server's output format changes.
class IFrameTypeChangeListener : public virtual RefBase {
 public:
  virtual status_t frameTypeChanged(const FrameInfo& info) = 0;
  virtual status_t bufferInfoChanged(const FrameInfo& info) = 0;
  virtual status_t shutdownVideo() = 0;

 protected:
  ~IFrameTypeChangeListener() override = default;
};

class BnFrameTypeChangeListener : public IFrameTypeChangeListener, public IBinder {
 protected:
  ~BnFrameTypeChangeListener() override = default;
};

}  // namespace android

#endif
