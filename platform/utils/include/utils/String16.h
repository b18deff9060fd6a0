#ifndef ANDROID_UTILS_STRING16_H
#define ANDROID_UTILS_STRING16_H

#include <stddef.h>

#include <string>

namespace android {

class String8;

// A UTF-16 string; here it only carries the package name of the caller.
class String16 {
 public:
  String16() = default;
  explicit String16(const char* utf8);
  explicit String16(const String8& s);

  size_t size() const { return mStr.size(); }
  const char16_t* string() const { return mStr.c_str(); }

  bool operator==(const String16& o) const { return mStr == o.mStr; }
  bool operator!=(const String16& o) const { return mStr != o.mStr; }

 private:
  std::u16string mStr;
};

}  // namespace android

#endif
