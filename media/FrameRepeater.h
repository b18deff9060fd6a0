#ifndef QAST_MEDIA_FRAMEREPEATER_H
#define QAST_MEDIA_FRAMEREPEATER_H

#include <stdint.h>

#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <mediafw/SurfaceMediaSource.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

#include "media/SyncedClock.h"
#include "media/Timestamper.h"

namespace norla {
namespace qast {

class FrameRepeaterTestPeer;

// Paces the surface path of the video chain on the frame-rate grid and
// repeats the last frame while the screen idles. For now it only keeps its
// source and counts the frames announced; it hands out no frame yet.
class FrameRepeater : public android::MediaSource,
                      public android::SurfaceMediaSource::FrameAvailableListener {
 public:
  FrameRepeater(const android::sp<SyncedClock>& clock,
                const android::sp<Timestamper>& timestamper);

  // UNKNOWN_ERROR, keeping the old source, while started.
  android::status_t setSource(const android::sp<android::MediaSource>& source);

  // UNKNOWN_ERROR without a source; otherwise the source's start result.
  android::status_t start(android::MetaData* params = nullptr) override;
  android::status_t stop() override;
  android::sp<android::MetaData> getFormat() override;
  android::status_t read(android::MediaBuffer** buffer,
                         const ReadOptions* options = nullptr) override;

  void onFrameAvailable() override;

 protected:
  ~FrameRepeater() override;

 private:
  friend class FrameRepeaterTestPeer;

  FrameRepeater(const FrameRepeater&) = delete;
  FrameRepeater& operator=(const FrameRepeater&) = delete;

  android::Mutex mLock;
  android::sp<android::MediaSource> mSource;  // guarded by mLock
  const android::sp<SyncedClock> mClock;
  const android::sp<Timestamper> mTimestamper;
  bool mStarted;            // guarded by mLock
  int32_t mFramesAvailable;  // guarded by mLock
};

}  // namespace qast
}  // namespace norla

#endif
