#ifndef QAST_MEDIA_QASTMEDIAINTERFACE_H
#define QAST_MEDIA_QASTMEDIAINTERFACE_H

#include <stdint.h>

#include <atomic>

#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

#include "media/IVideoConfig.h"

namespace norla {
namespace qast {

// The link between the transport side and the video encoder: with
// "qast.abr.enable" on, it follows the bit rate that the send queue reports
// and changes the encoder's rate, with hysteresis, waiting times and limits
// that depend on the video configuration.
class QastMediaInterface : public android::RefBase {
 public:
  // videoConfig is not owned; it must stay valid until stop.
  explicit QastMediaInterface(IVideoConfig* videoConfig);

  // Reads the switch; the link stays disabled unless it is exactly "true".
  android::status_t start();
  // Cuts the link to the encoder: no later decision reaches it.
  android::status_t stop();
  android::status_t updateConfiguration(uint32_t width, uint32_t height, uint32_t fps);
  // The highest bit rate for a video configuration.
  int getBitrate(int width, int height, int fps);

  // Counts one video access unit; no decision depends on it.
  void addFrame(bool flag, int bytes);
  // The send queue's report after a sent packet; initialBitrateOut receives
  // the configuration's bit rate, on which the queue bases its next report.
  void safeReclaim(int octets, int credits, int suggestedBitrate, int& initialBitrateOut);
  // The last report's credits and suggested rate; returns the octets
  // reclaimed since the last call.
  int safeConsume(int& credits, int& suggestedBitrate);
  // Acts on the last report of the send queue.
  void updateTransportFlowControl();

  bool isEnabled() const { return mEnabled.load(std::memory_order_relaxed); }
  int64_t addedFrames();
  int64_t addedBytes();

 protected:
  ~QastMediaInterface() override;

 private:
  // The bit-rate decision; the caller holds the flow lock.
  void setEncoderBitrate(int target);

  IVideoConfig* mVideoConfig;  // guarded by mFlowLock
  // The last configuration; guarded by mReclaimLock.
  uint32_t mWidth;
  uint32_t mHeight;
  uint32_t mFps;
  std::atomic<bool> mEnabled;
  int32_t mInitialBitrate;  // guarded by mReclaimLock
  // The decision state; written under both locks by updateConfiguration,
  // otherwise guarded by mFlowLock.
  int32_t mCurrentBitrate;
  int32_t mBitrateLimit;
  int32_t mDeadband;
  float mElapsedSeconds;
  float mLastDecisionTime;  // monotonic ns, 0 for none
  // The send queue's last report; guarded by mReclaimLock.
  int32_t mReclaimedOctets;
  int32_t mCredits;
  int32_t mSuggestedBitrate;
  // Taken in this order.
  android::Mutex mFlowLock;
  android::Mutex mReclaimLock;
  int64_t mAddedFrames;  // guarded by mFlowLock
  int64_t mAddedBytes;   // guarded by mFlowLock
};

}  // namespace qast
}  // namespace norla

#endif
