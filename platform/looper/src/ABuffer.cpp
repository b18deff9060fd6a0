#define LOG_TAG "ABuffer"

#include <looper/ABuffer.h>

#include <utils/Check.h>

namespace android {

ABuffer::ABuffer(size_t capacity)
    : mData(new uint8_t[capacity]),
      mCapacity(capacity),
      mRangeOffset(0),
      mRangeLength(capacity),
      mOwnsData(true),
      mMeta(new AMessage) {}

ABuffer::ABuffer(void* data, size_t capacity)
    : mData(static_cast<uint8_t*>(data)),
      mCapacity(capacity),
      mRangeOffset(0),
      mRangeLength(capacity),
      mOwnsData(false),
      mMeta(new AMessage) {}

ABuffer::~ABuffer() {
  if (mOwnsData) delete[] mData;
}

void ABuffer::setRange(size_t offset, size_t size) {
  CHECK(offset <= mCapacity);
  // Written as a difference so that a huge size cannot wrap the sum.
  CHECK(size <= mCapacity - offset);
  mRangeOffset = offset;
  mRangeLength = size;
}

}  // namespace android
