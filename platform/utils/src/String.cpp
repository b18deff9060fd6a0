/*
 * Implements String8 and String16 on top of the standard strings and converts between UTF-8 and
 * UTF-16 one code point at a time. Null C strings count as empty. The formatting functions all end
 * in appendFormatV, which measures the output before writing it.
 */
#include <utils/String16.h>
#include <utils/String8.h>

#include <stdio.h>
#include <string.h>

namespace android {

namespace {

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::u16string utf8ToUtf16(const char* s, size_t n) {
  std::u16string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  size_t i = 0;
  // The lead byte gives the number of continuation bytes, and each of those adds six bits. E2 82
  // AC starts with cp = 2, then becomes 0x82 and finally 0x20AC.
  while (i < n) {
    unsigned c = p[i];
    unsigned cp;
    size_t extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else { out.push_back(0xFFFD); ++i; continue; }
    bool ok = true;
    for (size_t k = 1; k <= extra; ++k) {
      if (i + k >= n || (p[i + k] & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Skips only the lead byte, so the bytes after it are decoded afresh: E2 41 gives U+FFFD
    // followed by "A".
    if (!ok) { out.push_back(0xFFFD); ++i; continue; }
    i += extra + 1;
    if (cp >= 0x10000) {
      // Code points above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
      // splits into D83D and DE00.
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

std::string utf16ToUtf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      // Joins a surrogate pair again: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // extra increment steps over the low half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unsigned(s[i + 1]) - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      out.push_back(char(cp));
    } else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace

String8::String8(const char* s) : mStr(s ? s : "") {}

// Copies exactly len bytes, embedded NULs included, so s must have that many readable bytes.
String8::String8(const char* s, size_t len) : mStr(s ? std::string(s, len) : std::string()) {}

String8::String8(const String16& s) : mStr(utf16ToUtf8(std::u16string(s.string(), s.size()))) {}

status_t String8::setTo(const char* s) {
  mStr = s ? s : "";
  return NO_ERROR;
}

status_t String8::setTo(const char* s, size_t len) {
  mStr = s ? std::string(s, len) : std::string();
  return NO_ERROR;
}

status_t String8::setTo(const String8& s) {
  mStr = s.mStr;
  return NO_ERROR;
}

status_t String8::append(const char* s) {
  if (s) mStr += s;
  return NO_ERROR;
}

status_t String8::append(const char* s, size_t len) {
  if (s) mStr.append(s, len);
  return NO_ERROR;
}

status_t String8::append(const String8& s) {
  mStr += s.mStr;
  return NO_ERROR;
}

// Measures with a copy because args is needed again for the writing pass. That pass uses args up,
// so the caller must not read from it afterwards. A format error leaves the string unchanged.
status_t String8::appendFormatV(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) return BAD_VALUE;
  size_t old = mStr.size();
  // Makes room for the NUL that vsnprintf adds, then trims it: appending 2 characters to 3 resizes
  // to 6, writes from index 3 and ends at 5. The resize may move the buffer, so no argument may
  // point into this string.
  mStr.resize(old + size_t(n) + 1);
  vsnprintf(&mStr[old], size_t(n) + 1, fmt, args);
  mStr.resize(old + size_t(n));
  return NO_ERROR;
}

status_t String8::appendFormat(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  status_t r = appendFormatV(fmt, args);
  va_end(args);
  return r;
}

// The status is dropped here; a format error yields an empty string.
String8 String8::formatV(const char* fmt, va_list args) {
  String8 s;
  s.appendFormatV(fmt, args);
  return s;
}

String8 String8::format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  String8 s = formatV(fmt, args);
  va_end(args);
  return s;
}

ssize_t String8::find(const char* other, size_t start) const {
  // A start equal to the size is allowed, and an empty search string matches there; a start beyond
  // it gives -1.
  if (other == nullptr || start > mStr.size()) return -1;
  size_t pos = mStr.find(other, start);
  return pos == std::string::npos ? -1 : ssize_t(pos);
}

// strlen ends the input at the first NUL, whereas the String8 constructor below passes an explicit
// size.
String16::String16(const char* utf8) : mStr(utf8 ? utf8ToUtf16(utf8, strlen(utf8)) : std::u16string()) {}

String16::String16(const String8& s) : mStr(utf8ToUtf16(s.string(), s.size())) {}

}  // namespace android
