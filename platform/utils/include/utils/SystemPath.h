#ifndef ANDROID_UTILS_SYSTEMPATH_H
#define ANDROID_UTILS_SYSTEMPATH_H

#include <utils/String8.h>

namespace android {

// An absolute path resolved under the root directory named by QAST_SYSROOT
// (default "/"); a relative path is returned unchanged. Every open of a system
// path goes through it, while logs show the path as given.
String8 systemPath(const char* path);

}  // namespace android

#endif
