#ifndef ANDROID_MEDIAFW_MEDIABUFFER_H
#define ANDROID_MEDIAFW_MEDIABUFFER_H

#include <stddef.h>

#include <atomic>

#include <utils/RefBase.h>

namespace android {

class MediaBuffer;
class MetaData;

// Told when the last reference to an observed buffer is released.
class MediaBufferObserver {
 public:
  MediaBufferObserver() = default;
  virtual ~MediaBufferObserver() = default;
  virtual void signalBufferReturned(MediaBuffer* buffer) = 0;

  MediaBufferObserver(const MediaBufferObserver&) = delete;
  MediaBufferObserver& operator=(const MediaBufferObserver&) = delete;
};

// A block of bytes with a valid range and its own metadata, counted by hand.
// With an observer, release() drops one reference and tells the observer when
// none is left; without one, release() destroys the buffer, whose count must
// then be 0. So an observer gives a buffer back for good by clearing itself
// and releasing the buffer.
class MediaBuffer {
 public:
  // Owns size bytes.
  explicit MediaBuffer(size_t size);
  // Wraps bytes that stay the caller's and are never freed here.
  MediaBuffer(void* data, size_t size);

  MediaBuffer(const MediaBuffer&) = delete;
  MediaBuffer& operator=(const MediaBuffer&) = delete;

  void* data() const { return mData; }
  size_t size() const { return mSize; }
  size_t range_offset() const { return mRangeOffset; }
  size_t range_length() const { return mRangeLength; }
  // The range must fit the buffer (CHECK).
  void set_range(size_t offset, size_t length);

  // Never null; the buffer's own record.
  sp<MetaData> meta_data() const;

  void add_ref();
  void release();
  int refcount() const;
  void setObserver(MediaBufferObserver* observer);

 protected:
  // Only release() destroys a buffer.
  virtual ~MediaBuffer();

 private:
  void* const mData;
  const size_t mSize;
  const bool mOwnsData;
  size_t mRangeOffset;
  size_t mRangeLength;
  const sp<MetaData> mMetaData;
  std::atomic<int> mRefCount;
  MediaBufferObserver* mObserver;
};

}  // namespace android

#endif
