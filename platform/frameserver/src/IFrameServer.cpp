#include <frameserver/IFrameServer.h>

namespace android {

sp<IFrameServer> IFrameServer::asInterface(const sp<IBinder>& binder) {
  return sp<IFrameServer>(dynamic_cast<IFrameServer*>(binder.get()));
}

status_t IFrameServer::start(const sp<IFrameTypeChangeListener>&) { return OK; }

}  // namespace android
