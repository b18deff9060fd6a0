#ifndef ANDROID_LOOPER_ABUFFER_H
#define ANDROID_LOOPER_ABUFFER_H

#include <stddef.h>
#include <stdint.h>

#include <looper/AMessage.h>
#include <utils/RefBase.h>

namespace android {

// A byte buffer with a valid range and a message of metadata.
class ABuffer : public RefBase {
 public:
  // Owns capacity bytes.
  explicit ABuffer(size_t capacity);
  // Wraps bytes that it never frees.
  ABuffer(void* data, size_t capacity);

  uint8_t* base() { return mData; }
  // base() + offset().
  uint8_t* data() { return mData + mRangeOffset; }
  size_t capacity() const { return mCapacity; }
  size_t size() const { return mRangeLength; }
  size_t offset() const { return mRangeOffset; }

  // The range must lie inside the capacity (CHECK).
  void setRange(size_t offset, size_t size);

  // Never null; one message per buffer.
  sp<AMessage> meta() { return mMeta; }

 protected:
  ~ABuffer() override;

 private:
  ABuffer(const ABuffer&) = delete;
  ABuffer& operator=(const ABuffer&) = delete;

  uint8_t* mData;
  size_t mCapacity;
  size_t mRangeOffset;
  size_t mRangeLength;
  bool mOwnsData;
  const sp<AMessage> mMeta;
};

}  // namespace android

#endif
