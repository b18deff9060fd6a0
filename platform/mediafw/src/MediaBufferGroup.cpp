// Keeps a pool of buffers that threads take with acquire_buffer and give back by releasing them.
// The last release reaches signalBufferReturned, which clears the entry's out flag and wakes
// waiting threads. One mutex guards the entries, and one condition serves both waiting takers and
// the destructor.
#define LOG_TAG "MediaBufferGroup"

#include <mediafw/MediaBufferGroup.h>

#include <mediafw/MetaData.h>
#include <utils/Check.h>

namespace android {

MediaBufferGroup::MediaBufferGroup() = default;

MediaBufferGroup::~MediaBufferGroup() {
  {
    Mutex::Autolock autoLock(mLock);
    for (size_t i = 0; i < mBuffers.size(); ++i) {
      // A buffer whose last reference has just gone may still be on its way
      // back through signalBufferReturned on another thread; that call
      // touches the group, so it must be over before the group dies.
      while (mBuffers[i].out && mBuffers[i].buffer->refcount() == 0) {
        mCondition.wait(mLock);
      }
      MediaBuffer* buffer = mBuffers[i].buffer;
      CHECK_EQ(buffer->refcount(), 0);
    }
  }
  // With the observer gone, release deletes the buffer instead of calling signalBufferReturned on
  // a group that is being destroyed.
  for (size_t i = 0; i < mBuffers.size(); ++i) {
    MediaBuffer* buffer = mBuffers[i].buffer;
    buffer->setObserver(nullptr);
    buffer->release();
  }
}

void MediaBufferGroup::add_buffer(MediaBuffer* buffer) {
  Mutex::Autolock autoLock(mLock);
  buffer->setObserver(this);
  mBuffers.push_back(Entry{buffer, false});
  mCondition.broadcast();
}

status_t MediaBufferGroup::acquire_buffer(MediaBuffer** out, bool nonBlocking) {
  Mutex::Autolock autoLock(mLock);
  for (;;) {
    for (size_t i = 0; i < mBuffers.size(); ++i) {
      Entry& entry = mBuffers.editItemAt(i);
      // The count reaches zero before signalBufferReturned runs. Testing the flag too keeps a
      // buffer from being taken in that gap, where the late signal would mark it free while in
      // use.
      if (!entry.out && entry.buffer->refcount() == 0) {
        MediaBuffer* buffer = entry.buffer;
        entry.out = true;
        buffer->add_ref();
        buffer->set_range(0, buffer->size());
        buffer->meta_data()->clear();
        *out = buffer;
        return OK;
      }
    }
    if (nonBlocking) {
      *out = nullptr;
      return WOULD_BLOCK;
    }
    mCondition.wait(mLock);
  }
}

void MediaBufferGroup::signalBufferReturned(MediaBuffer* buffer) {
  Mutex::Autolock autoLock(mLock);
  for (size_t i = 0; i < mBuffers.size(); ++i) {
    Entry& entry = mBuffers.editItemAt(i);
    if (entry.buffer == buffer) {
      entry.out = false;
      mCondition.broadcast();
      return;
    }
  }
}

}  // namespace android
