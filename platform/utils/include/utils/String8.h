/*
 * Wraps a std::string of UTF-8 bytes behind the platform's method names. Lengths count bytes, not
 * characters, so a two-byte character adds 2.
 */
#ifndef ANDROID_UTILS_STRING8_H
#define ANDROID_UTILS_STRING8_H

#include <stdarg.h>
#include <stddef.h>
#include <sys/types.h>

#include <string>

#include <utils/Errors.h>

namespace android {

class String16;

// A UTF-8 string.
class String8 {
 public:
  String8() = default;
  String8(const char* s);  // NOLINT: converts like the platform's
  String8(const char* s, size_t len);
  explicit String8(const String16& s);

  const char* string() const { return mStr.c_str(); }
  const char* c_str() const { return mStr.c_str(); }
  size_t length() const { return mStr.size(); }
  size_t size() const { return mStr.size(); }
  bool isEmpty() const { return mStr.empty(); }

  status_t setTo(const char* s);
  status_t setTo(const char* s, size_t len);
  status_t setTo(const String8& s);
  status_t append(const char* s);
  status_t append(const char* s, size_t len);
  status_t append(const String8& s);
  // In the format attributes an instance method counts this as argument 1, so fmt is 2; static
  // methods start at 1. A last number of 0 marks a va_list, whose arguments cannot be checked
  // against the format.
  status_t appendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  status_t appendFormatV(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));
  static String8 format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static String8 formatV(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

  // Index of the first occurrence at or after start, or -1.
  ssize_t find(const char* other, size_t start = 0) const;

  bool operator==(const String8& o) const { return mStr == o.mStr; }
  bool operator!=(const String8& o) const { return mStr != o.mStr; }
  // Compares bytes as unsigned values, which for valid UTF-8 is also code point order.
  bool operator<(const String8& o) const { return mStr < o.mStr; }
  // A null pointer equals no string, not even an empty one.
  bool operator==(const char* o) const { return o != nullptr && mStr == o; }
  bool operator!=(const char* o) const { return !(*this == o); }
  // The pointer is valid only until the string changes or is destroyed.
  operator const char*() const { return mStr.c_str(); }

 private:
  std::string mStr;
};

}  // namespace android

#endif
