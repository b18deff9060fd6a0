#include <binder/IServiceManager.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include <binder/testing/ServiceManager.h>
#include <utils/String8.h>
#include <utils/testing/TestState.h>

namespace android {

namespace {

std::string key(const String16& name) { return std::string(String8(name).c_str()); }

class ServiceManager : public IServiceManager {
 public:
  status_t addService(const String16& name, const sp<IBinder>& service) override {
    if (name.size() == 0 || service == nullptr) return BAD_VALUE;
    sp<IBinder> old;
    {
      std::lock_guard<std::mutex> l(mLock);
      sp<IBinder>& slot = mServices[key(name)];
      old = std::move(slot);
      slot = service;
    }
    // The replaced service is dropped outside the lock: its destructor may
    // use the registry.
    return OK;
  }

  sp<IBinder> getService(const String16& name) const override { return checkService(name); }

  sp<IBinder> checkService(const String16& name) const override {
    std::lock_guard<std::mutex> l(mLock);
    auto it = mServices.find(key(name));
    return it == mServices.end() ? nullptr : it->second;
  }

  bool remove(const String16& name) {
    sp<IBinder> old;
    std::lock_guard<std::mutex> l(mLock);
    auto it = mServices.find(key(name));
    if (it == mServices.end()) return false;
    old = std::move(it->second);
    mServices.erase(it);
    // old is declared before the guard, so it is dropped after the unlock.
    return true;
  }

  void clear() {
    std::map<std::string, sp<IBinder>> old;
    std::lock_guard<std::mutex> l(mLock);
    old.swap(mServices);
  }

 private:
  mutable std::mutex mLock;
  std::map<std::string, sp<IBinder>> mServices;
};

ServiceManager* manager() {
  // Never destroyed, so services can be looked up from static destructors.
  static ServiceManager* m = [] {
    ServiceManager* created = new ServiceManager;
    created->incStrong(created);
    return created;
  }();
  return m;
}

const testing::TestStateResetRegistration gReset(&testing::clearServices);

}  // namespace

sp<IServiceManager> defaultServiceManager() { return manager(); }

namespace testing {

bool removeService(const String16& name) { return manager()->remove(name); }

void clearServices() { manager()->clear(); }

}  // namespace testing
}  // namespace android
