#ifndef ANDROID_LOOPER_ASTRING_H
#define ANDROID_LOOPER_ASTRING_H

#include <stddef.h>

#include <string>

namespace android {

// A byte string, the value type of the string fields of AMessage. A null
// pointer reads as the empty string.
class AString {
 public:
  AString() = default;
  AString(const char* s);  // NOLINT: converts like the platform's
  AString(const char* s, size_t len);

  const char* c_str() const { return mData.c_str(); }
  size_t size() const { return mData.size(); }
  bool empty() const { return mData.empty(); }

  void setTo(const char* s);
  void setTo(const char* s, size_t len);
  void setTo(const AString& s) { mData = s.mData; }

  void append(const char* s);
  void append(const char* s, size_t len);
  void append(const AString& s) { mData += s.mData; }

  // Negative, 0 or positive, comparing the bytes.
  int compare(const AString& other) const { return mData.compare(other.mData); }

  bool operator==(const AString& o) const { return mData == o.mData; }
  bool operator!=(const AString& o) const { return mData != o.mData; }
  bool operator<(const AString& o) const { return mData < o.mData; }
  bool operator<=(const AString& o) const { return mData <= o.mData; }
  bool operator>(const AString& o) const { return mData > o.mData; }
  bool operator>=(const AString& o) const { return mData >= o.mData; }
  bool operator==(const char* o) const { return mData == (o ? o : ""); }
  bool operator!=(const char* o) const { return !(*this == o); }

 private:
  std::string mData;
};

AString AStringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace android

#endif
