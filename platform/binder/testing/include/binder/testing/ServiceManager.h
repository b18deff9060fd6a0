#ifndef ANDROID_BINDER_TESTING_SERVICEMANAGER_H
#define ANDROID_BINDER_TESTING_SERVICEMANAGER_H

#include <utils/String16.h>

namespace android {
namespace testing {

// True when a service was registered under the name. The service's reference
// is dropped after the registry's lock was released.
bool removeService(const String16& name);
// Drops every service; also run between tests.
void clearServices();

}  // namespace testing
}  // namespace android

#endif
