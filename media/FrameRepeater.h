#ifndef QAST_MEDIA_FRAMEREPEATER_H
#define QAST_MEDIA_FRAMEREPEATER_H

#include <stdint.h>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <mediafw/SurfaceMediaSource.h>
#include <utils/Condition.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

#include "media/SyncedClock.h"
#include "media/Timestamper.h"

namespace norla {
namespace qast {

class FrameRepeaterTestPeer;

// Paces the surface path of the video chain on the frame-rate grid: every
// frame it hands out is stamped with a slot of the timestamper, the last
// frame is handed out again at the repeated-frame deadline while the screen
// idles, and a frame that belongs before the current slot is refused. It
// learns of new frames from the surface source's notification.
class FrameRepeater : public android::MediaSource,
                      public android::SurfaceMediaSource::FrameAvailableListener {
 public:
  FrameRepeater(const android::sp<SyncedClock>& clock,
                const android::sp<Timestamper>& timestamper);

  // UNKNOWN_ERROR, keeping the old source, while started.
  android::status_t setSource(const android::sp<android::MediaSource>& source);

  // UNKNOWN_ERROR without a source; otherwise the source's start result.
  android::status_t start(android::MetaData* params = nullptr) override;
  // Releases the held frame and stops the source.
  android::status_t stop() override;
  // The source's own record, its frame rate set to the timestamper's.
  android::sp<android::MetaData> getFormat() override;
  // A new frame, or the last one again once the repeated-frame deadline has
  // passed; NOT_ENOUGH_DATA for a late frame or when there is nothing to
  // repeat, or the source's error. Each hand-out is the caller's to release.
  android::status_t read(android::MediaBuffer** buffer,
                         const ReadOptions* options = nullptr) override;

  void onFrameAvailable() override;

 protected:
  ~FrameRepeater() override;

 private:
  friend class FrameRepeaterTestPeer;

  FrameRepeater(const FrameRepeater&) = delete;
  FrameRepeater& operator=(const FrameRepeater&) = delete;

  // Drops the held frame's reference; with mLock held.
  void releaseLastBufferLocked();

  android::Mutex mLock;
  android::Condition mFrameAvailable;
  android::sp<android::MediaSource> mSource;  // guarded by mLock
  const android::sp<SyncedClock> mClock;
  // Only read() uses it while the chain runs, so it needs no lock.
  const android::sp<Timestamper> mTimestamper;
  android::MediaBuffer* mLastBuffer;  // one reference; guarded by mLock
  bool mStarted;                      // guarded by mLock
  int32_t mFramesAvailable;           // guarded by mLock
};

}  // namespace qast
}  // namespace norla

#endif
