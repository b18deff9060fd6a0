#ifndef ANDROID_BINDER_IBINDER_H
#define ANDROID_BINDER_IBINDER_H

#include <utils/RefBase.h>

namespace android {

// An object that can be registered with the service manager and handed to
// another component. In this process every binder is local, so an interface
// is reached from its binder with a plain cast.
class IBinder : public virtual RefBase {
 public:
  IBinder();

 protected:
  ~IBinder() override;

 private:
  IBinder(const IBinder&) = delete;
  IBinder& operator=(const IBinder&) = delete;
};

}  // namespace android

#endif
