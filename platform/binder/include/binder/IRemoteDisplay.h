#ifndef ANDROID_BINDER_IREMOTEDISPLAY_H
#define ANDROID_BINDER_IREMOTEDISPLAY_H

#include <binder/IBinder.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {

// The wireless display session as the platform's media service holds it.
class IRemoteDisplay : public virtual RefBase {
 public:
  virtual status_t pause() = 0;
  virtual status_t resume() = 0;
  // Ends the session; the platform releases the object after it returned.
  virtual status_t dispose() = 0;

 protected:
  ~IRemoteDisplay() override = default;
};

// The local implementation side of IRemoteDisplay.
class BnRemoteDisplay : public IRemoteDisplay, public IBinder {
 protected:
  ~BnRemoteDisplay() override = default;
};

}  // namespace android

#endif
