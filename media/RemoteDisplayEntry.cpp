#define LOG_TAG "QastSession"

#include "media/RemoteDisplayEntry.h"

#include <new>

#include <binder/IRemoteDisplay.h>
#include <binder/IRemoteDisplayClient.h>
#include <utils/Log.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include "media/QastBuildVersion.h"
#include "media/QastSession.h"
#include "media/StatusText.h"

using android::IRemoteDisplay;
using android::IRemoteDisplayClient;
using android::sp;
using android::String16;
using android::String8;

#ifdef __clang__
// The platform looks the entry up by its plain name and calls it from C++.
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

extern "C" sp<IRemoteDisplay> getRemoteDisplay(const String16& packageName,
                                               const String8& interfaceAddress,
                                               const sp<IRemoteDisplayClient>& client) {
  ALOGI("%s GIT_VERSION: %s", __PRETTY_FUNCTION__, norla::qast::buildVersion());
  if (client == nullptr) {
    ALOGE("IRemoteDisplayClient listener is NULL");
    return nullptr;
  }
  sp<norla::qast::QastSession> session = new (std::nothrow) norla::qast::QastSession(packageName);
  if (session == nullptr) {
    ALOGE("Could not instantiate QastSession");
    return nullptr;
  }
  android::status_t r = session->start(interfaceAddress, client);
  if (r != android::OK) {
    ALOGE("Could not start QastSession, ret = %d, strerror = %s", r,
          norla::qast::statusText(r).c_str());
    return nullptr;
  }
  ALOGI("QastSession created");
  return session;
}
