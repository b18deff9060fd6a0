#ifndef ANDROID_MEDIAFW_METADATA_H
#define ANDROID_MEDIAFW_METADATA_H

#include <stdint.h>

#include <string>
#include <variant>

#include <utils/FourCC.h>
#include <utils/KeyedVector.h>
#include <utils/RefBase.h>

namespace android {

// The keys the platform itself defines. Each is a four-character code; the
// media components add their own beside these.
enum {
  kKeyMIMEType = FOURCC('m', 'i', 'm', 'e'),          // C string
  kKeyWidth = FOURCC('w', 'i', 'd', 't'),             // int32
  kKeyHeight = FOURCC('h', 'e', 'i', 'g'),            // int32
  kKeyColorFormat = FOURCC('c', 'o', 'l', 'f'),       // int32
  kKeyTime = FOURCC('t', 'i', 'm', 'e'),              // int64, microseconds
  kKeyDuration = FOURCC('d', 'u', 'r', 'a'),          // int64, microseconds
  kKeySampleRate = FOURCC('s', 'r', 't', 'e'),        // int32, Hz
  kKeyChannelCount = FOURCC('#', 'c', 'h', 'n'),      // int32
  kKeyMaxInputSize = FOURCC('i', 'n', 'p', 'S'),      // int32, bytes
  kKeyBitRate = FOURCC('b', 'r', 't', 'e'),           // int32, bits per second
  kKeyDecoderComponent = FOURCC('d', 'e', 'c', 'C'),  // C string
  kKeyIsSyncFrame = FOURCC('s', 'y', 'n', 'c'),       // int32
};

// A map from 32-bit keys to typed values. A value is found only by the find
// of the type it was stored with; a set replaces both value and type. Not
// locked: a record is handed from one thread to the next, never shared.
class MetaData : public RefBase {
 public:
  MetaData();
  MetaData(const MetaData& from);
  MetaData& operator=(const MetaData&) = delete;

  // Each set returns true when it replaced a value that the key already had.
  bool setInt32(uint32_t key, int32_t value);
  bool setInt64(uint32_t key, int64_t value);
  // Stores a copy of the string.
  bool setCString(uint32_t key, const char* value);
  bool setPointer(uint32_t key, void* value);

  bool findInt32(uint32_t key, int32_t* value) const;
  bool findInt64(uint32_t key, int64_t* value) const;
  // The string stays valid until the key is set again, removed or cleared.
  bool findCString(uint32_t key, const char** value) const;
  bool findPointer(uint32_t key, void** value) const;

  // True when the key was present.
  bool remove(uint32_t key);
  void clear();

 protected:
  ~MetaData() override;

 private:
  typedef std::variant<int32_t, int64_t, std::string, void*> Value;

  bool set(uint32_t key, const Value& value);
  // The stored value when it has type T, else null.
  template <typename T>
  const T* findAs(uint32_t key) const;

  KeyedVector<uint32_t, Value> mItems;
};

}  // namespace android

#endif
