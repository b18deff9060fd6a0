#ifndef ANDROID_MEDIAFW_SURFACEMEDIASOURCE_H
#define ANDROID_MEDIAFW_SURFACEMEDIASOURCE_H

#include <stdint.h>

#include <graphics/IGraphicBufferProducer.h>
#include <mediafw/MediaSource.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

namespace android {

namespace testing {
class SurfaceMediaSourceControl;
}

// A media source over a surface that the platform renders into: the platform
// gets the producer, the consumer reads the frames.
class SurfaceMediaSource : public MediaSource {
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
  // kKeyWidth and kKeyHeight, the buffer size given at construction.
  sp<MetaData> getFormat() override;
  // ERROR_END_OF_STREAM: no frame is produced yet.
  status_t read(MediaBuffer** buffer, const ReadOptions* options = nullptr) override;

  // The same producer on every call.
  sp<IGraphicBufferProducer> getProducer() const;
  // A null listener clears the one set before.
  void setFrameAvailableListener(const sp<FrameAvailableListener>& listener);

 protected:
  ~SurfaceMediaSource() override;

 private:
  friend class testing::SurfaceMediaSourceControl;

  const uint32_t mWidth;
  const uint32_t mHeight;
  const sp<IGraphicBufferProducer> mProducer;
  // The start result that the test controls scripted when this was created.
  const status_t mStartResult;

  mutable Mutex mLock;
  bool mStarted;
  int32_t mStartCount;
  int32_t mStopCount;
  sp<FrameAvailableListener> mListener;
};

}  // namespace android

#endif
