/*
 * Puts the directory named by QAST_SYSROOT in front of absolute paths; relative paths come back
 * unchanged and null gives an empty string.
 */
#include <utils/SystemPath.h>

#include <stdlib.h>

#include <string>

namespace android {

String8 systemPath(const char* path) {
  if (path == nullptr) return String8();
  if (path[0] != '/') return String8(path);
  const char* root = getenv("QAST_SYSROOT");
  // Trailing slashes are then removed: "/tmp/x/" with "/etc" gives "/tmp/x/etc", and the default
  // "/" shrinks to nothing, leaving the path as it was.
  std::string r = (root && root[0]) ? root : "/";
  while (!r.empty() && r.back() == '/') r.pop_back();
  r += path;
  return String8(r.c_str());
}

}  // namespace android
