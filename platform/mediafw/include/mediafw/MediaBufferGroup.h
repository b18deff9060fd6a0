#ifndef ANDROID_MEDIAFW_MEDIABUFFERGROUP_H
#define ANDROID_MEDIAFW_MEDIABUFFERGROUP_H

#include <utils/Condition.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/Vector.h>

#include <mediafw/MediaBuffer.h>

namespace android {

// A pool of buffers that return to it when their last reference goes. Thread
// safe: any thread may release a buffer while another waits to acquire one.
// Destroying the group while one of its buffers is still referenced is a
// CHECK failure, since the holder would be left with a dangling buffer.
class MediaBufferGroup : public MediaBufferObserver {
 public:
  MediaBufferGroup();
  ~MediaBufferGroup() override;

  // The group becomes the buffer's observer and destroys it in the end.
  void add_buffer(MediaBuffer* buffer);

  // Waits for a buffer that nobody references and hands it out with one
  // reference, its range the whole buffer and its metadata empty. With
  // nonBlocking set, WOULD_BLOCK when none is free at once.
  status_t acquire_buffer(MediaBuffer** buffer, bool nonBlocking = false);

  void signalBufferReturned(MediaBuffer* buffer) override;

 private:
  struct Entry {
    MediaBuffer* buffer;
    // Handed out and not yet announced back by signalBufferReturned.
    bool out;
  };

  Mutex mLock;
  Condition mCondition;
  Vector<Entry> mBuffers;
};

}  // namespace android

#endif
