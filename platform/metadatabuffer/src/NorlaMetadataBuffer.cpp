/*
 * Turns a type tag, a pointer-sized value and an optional info record into a flat byte array, and
 * rebuilds an object from such an array. The bytes carry no flag for the info: the total size
 * alone tells whether it is there. Fields are copied raw, in the machine's own width and byte
 * order, so writer and reader must share one ABI.
 */
#include <metadatabuffer/NorlaMetadataBuffer.h>

#include <string.h>

#include <new>

namespace android {

NorlaMetadataBuffer::NorlaMetadataBuffer(NorlaMetadataBufferType type, intptr_t value)
    : mType(type), mValue(value), mHasInfo(false), mInfo(), mBytes(nullptr), mByteCount(0) {}

NorlaMetadataBuffer::~NorlaMetadataBuffer() { delete[] mBytes; }

status_t NorlaMetadataBuffer::SetValueInfo(const ValueInfo* info) {
  if (info == nullptr) return BAD_VALUE;
  mInfo = *info;
  mHasInfo = true;
  return OK;
}

// On success data points into memory this object still owns: it dies with the object or at the
// next successful call.
status_t NorlaMetadataBuffer::Serialize(uint8_t*& data, uint32_t& size) {
  uint32_t count = mHasInfo ? kSizeWithInfo : kSizeWithoutInfo;
  uint8_t* bytes = new (std::nothrow) uint8_t[count];
  if (bytes == nullptr) return NO_MEMORY;
  uint32_t type = mType;
  memcpy(bytes, &type, sizeof(type));
  memcpy(bytes + sizeof(type), &mValue, sizeof(mValue));
  if (mHasInfo) memcpy(bytes + kSizeWithoutInfo, &mInfo, sizeof(mInfo));
  // The old bytes go only after the new allocation succeeded, so NO_MEMORY leaves them valid.
  delete[] mBytes;
  mBytes = bytes;
  mByteCount = count;
  data = mBytes;
  size = mByteCount;
  return OK;
}

status_t NorlaMetadataBuffer::Unserialize(const uint8_t* data, uint32_t size,
                                          NorlaMetadataBuffer*& out) {
  out = nullptr;
  if (data == nullptr || (size != kSizeWithoutInfo && size != kSizeWithInfo)) return BAD_VALUE;
  uint32_t type;
  // Copied bytewise because data need not be aligned.
  memcpy(&type, data, sizeof(type));
  if (type != NorlaMetadataBufferTypeGrallocHandle &&
      type != NorlaMetadataBufferTypeHandleWithInfo) {
    return BAD_VALUE;
  }
  intptr_t value;
  memcpy(&value, data + sizeof(type), sizeof(value));
  auto* record = new (std::nothrow) NorlaMetadataBuffer(NorlaMetadataBufferType(type), value);
  if (record == nullptr) return NO_MEMORY;
  if (size == kSizeWithInfo) {
    ValueInfo info;
    memcpy(&info, data + kSizeWithoutInfo, sizeof(info));
    record->SetValueInfo(&info);
  }
  out = record;
  return OK;
}

}  // namespace android
