#ifndef ANDROID_METADATABUFFER_NORLAMETADATABUFFER_H
#define ANDROID_METADATABUFFER_NORLAMETADATABUFFER_H

#include <stddef.h>
#include <stdint.h>

#include <utils/Errors.h>

namespace android {

// What the value of a metadata buffer is.
enum NorlaMetadataBufferType : uint32_t {
  // A graphics-buffer handle; its geometry is the allocator's.
  NorlaMetadataBufferTypeGrallocHandle = 1,
  // A graphics-buffer handle, with or without the geometry in a ValueInfo.
  NorlaMetadataBufferTypeHandleWithInfo = 256,
};

// The geometry of the buffer behind a handle, ten 32-bit words.
struct ValueInfo {
  int32_t mode;          // 64 for a graphics buffer
  int32_t offset;        // byte offset of the picture in the buffer
  int32_t alignment;     // row alignment in bytes
  int32_t width;         // buffer width
  int32_t height;        // buffer height
  int32_t lumaStride;    // bytes per luma row
  int32_t chromaStride;  // bytes per chroma row
  int32_t format;        // the buffer's pixel format code
  int32_t fence;         // -1 when the buffer is ready
  int32_t reserved;
};

static_assert(sizeof(ValueInfo) == 40, "ValueInfo is ten words");

// A record that describes a graphics buffer in place of its pixels, passed
// between components as the bytes of Serialize:
//   u32 type, the pointer-sized value, and the ten ValueInfo words when set,
// in the machine's byte order and without padding.
class NorlaMetadataBuffer {
 public:
  enum : uint32_t {
    kSizeWithoutInfo = uint32_t(sizeof(uint32_t) + sizeof(intptr_t)),
    kSizeWithInfo = uint32_t(sizeof(uint32_t) + sizeof(intptr_t) + sizeof(ValueInfo)),
  };

  NorlaMetadataBuffer(NorlaMetadataBufferType type, intptr_t value);
  ~NorlaMetadataBuffer();
  NorlaMetadataBuffer(const NorlaMetadataBuffer&) = delete;
  NorlaMetadataBuffer& operator=(const NorlaMetadataBuffer&) = delete;

  // Copies the record; BAD_VALUE for null.
  status_t SetValueInfo(const ValueInfo* info);
  // The bytes of the record. They belong to this object and stay valid until
  // it is destroyed or changed.
  status_t Serialize(uint8_t*& data, uint32_t& size);

  NorlaMetadataBufferType GetType() const { return mType; }
  intptr_t GetValue() const { return mValue; }
  // Null when no value information was set.
  const ValueInfo* GetValueInfo() const { return mHasInfo ? &mInfo : nullptr; }

  // The consumer's side: a new record from serialised bytes, or BAD_VALUE
  // (out left null) for null data, an unknown type or a size that is neither
  // of the two forms.
  static status_t Unserialize(const uint8_t* data, uint32_t size, NorlaMetadataBuffer*& out);

 private:
  NorlaMetadataBufferType mType;
  intptr_t mValue;
  bool mHasInfo;
  ValueInfo mInfo;
  uint8_t* mBytes;
  uint32_t mByteCount;
};

}  // namespace android

#endif
