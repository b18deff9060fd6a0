// Holds a block of bytes with a valid range, metadata and a reference count that starts at zero.
// With an observer set, release drops one reference, and the drop from 1 to 0 passes the buffer to
// that observer. With none set, release deletes the buffer, whose count must already be zero. A
// process-wide counter follows construction and destruction.
#define LOG_TAG "MediaBuffer"

#include <mediafw/MediaBuffer.h>

#include <stdlib.h>

#include <mediafw/MetaData.h>
#include <utils/Check.h>

#include <mediafw/testing/MediaBufferCount.h>

namespace android {

namespace {
std::atomic<size_t> gLiveBuffers{0};
}  // namespace

namespace testing {
size_t liveMediaBufferCount() { return gLiveBuffers.load(std::memory_order_acquire); }
}  // namespace testing

MediaBuffer::MediaBuffer(size_t size)
    : mData(malloc(size == 0 ? 1 : size)),
      mSize(size),
      mOwnsData(true),
      mRangeOffset(0),
      mRangeLength(size),
      mMetaData(new MetaData),
      mRefCount(0),
      mObserver(nullptr) {
  CHECK(mData != nullptr);
  gLiveBuffers.fetch_add(1, std::memory_order_relaxed);
}

MediaBuffer::MediaBuffer(void* data, size_t size)
    : mData(data),
      mSize(size),
      mOwnsData(false),
      mRangeOffset(0),
      mRangeLength(size),
      mMetaData(new MetaData),
      mRefCount(0),
      mObserver(nullptr) {
  gLiveBuffers.fetch_add(1, std::memory_order_relaxed);
}

MediaBuffer::~MediaBuffer() {
  if (mOwnsData) free(mData);
  gLiveBuffers.fetch_sub(1, std::memory_order_release);
}

// With a size of 100 and an offset of 60, a length of 40 passes and 41 aborts.
void MediaBuffer::set_range(size_t offset, size_t length) {
  // Written so that no sum can wrap around.
  CHECK(offset <= mSize && length <= mSize - offset);
  mRangeOffset = offset;
  mRangeLength = length;
}

sp<MetaData> MediaBuffer::meta_data() const { return mMetaData; }

void MediaBuffer::add_ref() { mRefCount.fetch_add(1, std::memory_order_relaxed); }

void MediaBuffer::release() {
  MediaBufferObserver* observer = mObserver;
  if (observer == nullptr) {
    CHECK_EQ(refcount(), 0);
    delete this;
    return;
  }
  int previous = mRefCount.fetch_sub(1, std::memory_order_acq_rel);
  CHECK(previous > 0);
  // The observer may hand the buffer on or destroy it at once, so nothing of
  // this object is touched after the call.
  if (previous == 1) observer->signalBufferReturned(this);
}

int MediaBuffer::refcount() const { return mRefCount.load(std::memory_order_acquire); }

void MediaBuffer::setObserver(MediaBufferObserver* observer) { mObserver = observer; }

}  // namespace android
