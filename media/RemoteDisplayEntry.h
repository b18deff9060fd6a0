#ifndef QAST_MEDIA_REMOTEDISPLAYENTRY_H
#define QAST_MEDIA_REMOTEDISPLAYENTRY_H

#include <binder/IRemoteDisplay.h>
#include <binder/IRemoteDisplayClient.h>
#include <utils/RefBase.h>
#include <utils/String16.h>
#include <utils/String8.h>

#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

// Creates and starts a wireless display session for the calling package on
// the local interface (host and port joined by a colon); null for a null
// client or when the session cannot be made. Exported under its plain name.
extern "C" android::sp<android::IRemoteDisplay> getRemoteDisplay(
    const android::String16& packageName, const android::String8& interfaceAddress,
    const android::sp<android::IRemoteDisplayClient>& client);

#ifdef __clang__
#pragma clang diagnostic pop
#endif

#endif
