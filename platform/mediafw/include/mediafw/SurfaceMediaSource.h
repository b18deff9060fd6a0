#ifndef ANDROID_MEDIAFW_SURFACEMEDIASOURCE_H
#define ANDROID_MEDIAFW_SURFACEMEDIASOURCE_H

#include <stdint.h>

#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <graphics/GraphicBuffer.h>
#include <graphics/IGraphicBufferProducer.h>
#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaSource.h>
#include <utils/Condition.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

namespace android {

namespace testing {
class SurfaceMediaSourceControl;
}

// A media source over a surface that the platform renders into: the platform
// gets the producer, the consumer reads the frames. The surface has a pool
// of three RGBA_8888 graphics buffers of its size; every frame read is a
// metadata record [u32 1][handle] of one of them, stamped with its queue
// time, and releasing it gives the buffer back to the pool. Frames are
// produced through the test controls (SurfaceMediaSourceControl).
class SurfaceMediaSource : public MediaSource, public MediaBufferObserver {
 public:
  // Told when a new frame can be read.
  class FrameAvailableListener : public virtual RefBase {
   public:
    virtual void onFrameAvailable() = 0;

   protected:
    ~FrameAvailableListener() override = default;
  };

  SurfaceMediaSource(uint32_t bufferWidth, uint32_t bufferHeight);

  status_t start(MetaData* params = nullptr) override;
  status_t stop() override;
  // kKeyWidth and kKeyHeight, the buffer size given at construction, and a
  // frame rate only when the test controls set one.
  sp<MetaData> getFormat() override;
  // Waits for a queued frame, first in first out; ERROR_END_OF_STREAM while
  // stopped. Frames queued stay queued across stop and start.
  status_t read(MediaBuffer** buffer, const ReadOptions* options = nullptr) override;
  void signalBufferReturned(MediaBuffer* buffer) override;

  // The same producer on every call.
  sp<IGraphicBufferProducer> getProducer() const;
  // A null listener clears the one set before.
  void setFrameAvailableListener(const sp<FrameAvailableListener>& listener);

 protected:
  ~SurfaceMediaSource() override;

 private:
  friend class testing::SurfaceMediaSourceControl;
  struct RealTimeState;

  enum class SlotState { kFree, kRendering, kQueued, kOut };
  struct Slot {
    sp<GraphicBuffer> buffer;
    SlotState state = SlotState::kFree;
  };
  struct QueuedFrame {
    size_t slot;
    int64_t timeUs;
  };

  const uint32_t mWidth;
  const uint32_t mHeight;
  const sp<IGraphicBufferProducer> mProducer;
  // The start result that the test controls scripted when this was created.
  const status_t mStartResult;

  mutable Mutex mLock;
  Condition mChanged;
  bool mStarted;
  int32_t mStartCount;
  int32_t mStopCount;
  sp<FrameAvailableListener> mListener;
  std::vector<Slot> mSlots;
  std::deque<QueuedFrame> mQueue;
  std::map<MediaBuffer*, size_t> mOut;
  int32_t mRateN;  // 0: no frame rate in the format
  int32_t mRateD;
  uint64_t mQueued;
  uint64_t mRefused;
  uint64_t mRead;
  uint64_t mReturned;
  const PixelFormat mPixelFormat;
  // The real-time producer, shared with its thread so that it outlives a
  // source destroyed on that thread.
  std::shared_ptr<RealTimeState> mRealTime;
  std::thread mRealTimeThread;
};

}  // namespace android

#endif
