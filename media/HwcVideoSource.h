#ifndef QAST_MEDIA_HWCVIDEOSOURCE_H
#define QAST_MEDIA_HWCVIDEOSOURCE_H

#include <stdint.h>

#include <list>

#include <frameserver/IFrameListener.h>
#include <frameserver/IFrameServer.h>
#include <graphics/BufferHandle.h>
#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <utils/Condition.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

#include "media/SyncedClock.h"
#include "media/Timestamper.h"

namespace norla {
namespace qast {

// Turns the frame server's composed frames into time-stamped video buffers
// on the pull interface. Frames are never copied: each buffer holds the
// serialised metadata record of the frame server's graphics buffer, and the
// handle goes back to the frame server when the consumer releases it. At
// most two ready frames are kept; read paces its output on the Timestamper
// grid and hands out the last frame again when no new one came in time.
class HwcVideoSource : public android::MediaSource,
                       public android::MediaBufferObserver,
                       public android::BnFrameListener {
 public:
  HwcVideoSource(const android::sp<SyncedClock>& clock,
                 const android::sp<Timestamper>& timestamper,
                 const android::sp<android::IFrameServer>& frameServer, int width, int height,
                 int cropLeft, int cropTop, int bufferWidth, int bufferHeight, int lumaStride,
                 int chromaStride, unsigned format);

  android::status_t start(android::MetaData* params = nullptr) override;
  // Refuses frames from now on and gives back every buffer held; a waiting
  // read is not woken.
  android::status_t stop() override;
  android::sp<android::MetaData> getFormat() override;
  android::status_t read(android::MediaBuffer** out,
                         const ReadOptions* options = nullptr) override;

  android::status_t onFramePrepare(int64_t frameTime, int64_t refTime) override;
  android::status_t onFrameReady(buffer_handle_t handle, android::HWCBufferHandleType type,
                                 int64_t frameTime, int64_t refTime) override;
  // The typed form with type 0; reserved and reservedOut are not used.
  android::status_t onFrameReady(buffer_handle_t handle, int64_t frameTime, int64_t refTime,
                                 int reserved, int* reservedOut) override;

  // Runs when the last reference to one of this source's buffers goes. When
  // the source itself drops it, the source's lock is held already.
  void signalBufferReturned(android::MediaBuffer* buffer) override;

  // Stops the source and wakes a waiting read, which returns end of stream.
  void shutdown();

 protected:
  ~HwcVideoSource() override;

 private:
  struct PrepareEvent {
    int64_t frameTime;    // ns, monotonic system time
    int64_t captureTime;  // us on the synced clock
  };

  // The corrector of the frame server's time stamps; under the lock.
  int64_t computeTimestamp(int64_t frameTime, int64_t refTime);
  // Makes the due ready frame the last frame; true when a frame can be
  // handed out. Under the lock.
  bool takeNextFrame();
  // Under the lock.
  void releaseAllBuffers();

  const android::sp<SyncedClock> mClock;
  const android::sp<Timestamper> mTimestamper;
  const android::sp<android::IFrameServer> mFrameServer;

  const int mWidth;
  const int mHeight;
  const int mCropLeft;
  const int mCropTop;
  const int mBufferWidth;
  const int mBufferHeight;
  const int mLumaStride;
  const int mChromaStride;
  const unsigned mFormat;

  const int32_t mMaxPendingFrames;
  const int32_t mFrameWaitMarginUs;

  // Guards everything below, and every use of the clock and the timestamper
  // that must see one state.
  android::Mutex mLock;
  android::Condition mCondition;

  int64_t mLastPrepareTime;
  int64_t mLastRefTime;
  int64_t mLastCorrectedTime;
  int64_t mErrorSum;
  int32_t mSampleCount;
  bool mStopped;
  android::MediaBuffer* mLastFrame;
  std::list<PrepareEvent> mPreparedFrames;
  std::list<android::MediaBuffer*> mReadyFrames;
  bool mDelivered;
  int64_t mLastReadyTime;
  int32_t mReadyCount;
};

}  // namespace qast
}  // namespace norla

#endif
