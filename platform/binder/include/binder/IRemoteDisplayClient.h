#ifndef ANDROID_BINDER_IREMOTEDISPLAYCLIENT_H
#define ANDROID_BINDER_IREMOTEDISPLAYCLIENT_H

#include <stdint.h>

#include <graphics/IGraphicBufferProducer.h>
#include <utils/RefBase.h>

namespace android {

// The platform's callbacks for one wireless display session.
class IRemoteDisplayClient : public virtual RefBase {
 public:
  // The sink is connected: the platform renders the display into the
  // producer's surface from now on.
  virtual void onDisplayConnected(const sp<IGraphicBufferProducer>& bufferProducer,
                                  uint32_t width, uint32_t height, uint32_t flags,
                                  uint32_t session) = 0;
  virtual void onDisplayDisconnected() = 0;
  virtual void onDisplayError(int32_t error) = 0;

 protected:
  ~IRemoteDisplayClient() override = default;
};

}  // namespace android

#endif
