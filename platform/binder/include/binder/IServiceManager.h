#ifndef ANDROID_BINDER_ISERVICEMANAGER_H
#define ANDROID_BINDER_ISERVICEMANAGER_H

#include <binder/IBinder.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String16.h>

namespace android {

// The process-wide registry of named services.
class IServiceManager : public virtual RefBase {
 public:
  // Registers the service under the name, replacing an earlier one; BAD_VALUE
  // for an empty name or a null service.
  virtual status_t addService(const String16& name, const sp<IBinder>& service) = 0;
  // The service, or null at once for a name that nobody registered: there is
  // no retry and no wait for a service that comes later.
  virtual sp<IBinder> getService(const String16& name) const = 0;
  virtual sp<IBinder> checkService(const String16& name) const = 0;

 protected:
  ~IServiceManager() override = default;
};

// Never null; the same object for the whole process.
sp<IServiceManager> defaultServiceManager();

}  // namespace android

#endif
