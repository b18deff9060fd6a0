/*
 * Stores text in mData and treats a null pointer as empty text, so setting null clears and
 * appending null changes nothing.
 */
#include <looper/AString.h>

#include <stdarg.h>

#include <utils/String8.h>

namespace android {

AString::AString(const char* s) : mData(s ? s : "") {}

AString::AString(const char* s, size_t len) {
  if (s) mData.assign(s, len);
}

void AString::setTo(const char* s) { mData = s ? s : ""; }

void AString::setTo(const char* s, size_t len) {
  if (s) {
    // Takes exactly len bytes, embedded zeros included, so s needs no terminator.
    mData.assign(s, len);
  } else {
    mData.clear();
  }
}

void AString::append(const char* s) {
  if (s) mData += s;
}

void AString::append(const char* s, size_t len) {
  if (s) mData.append(s, len);
}

AString AStringPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  String8 formatted = String8::formatV(format, args);
  va_end(args);
  // Copies the text before formatted is destroyed.
  return AString(formatted.c_str(), formatted.size());
}

}  // namespace android
