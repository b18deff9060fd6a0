#ifndef QAST_MEDIA_VAH264ENCODER_H
#define QAST_MEDIA_VAH264ENCODER_H

#include <stdint.h>

#include <list>
#include <vector>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaBufferGroup.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <rtsp/IFormatChangeListener.h>
#include <utils/Condition.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/Thread.h>
#include <videoencoder/IVideoEncoder.h>

#include "media/BufferGroupReclaimer.h"
#include "media/H264Helpers.h"

namespace norla {
namespace qast {

class VAH264EncoderTestPeer;

// The video encoder of the pipeline: pulls NV12 frames from its source on
// its own thread "qast_video_enc", feeds them to the hardware H.264 encoder
// and hands the coded access units out through read. It also decides the
// encoder's configuration, and applies bit-rate changes and IDR requests at
// run time. At most one frame is in flight.
class VAH264Encoder : public android::MediaSource, public android::Thread {
 public:
  // Ten 32-bit words, copied whole by setConfig.
  struct Config {
    float longIntraPeriod;      // seconds; configure overwrites it
    int32_t deliveryMode;       // copied into the AVC parameters
    int32_t reserved2;
    int32_t minQp;
    int32_t maxSlicesFirst;     // upper bound of the first slice count
    int32_t maxSlicesSecond;    // upper bound of the second slice count
    int32_t reserved6;
    int32_t rcMode;             // rate-control mode code
    uint8_t flags[3];           // indexed by the kFlag names below
    uint8_t reserved8;
    int32_t intraPolicy;

    // The indices of flags: frame drop control and skip-frame control of
    // the rate control, the VUI flag of the AVC parameters.
    enum : int { kFlagFrameDrop = 0, kFlagSkipFrame = 1, kFlagVui = 2 };

    static Config presetDefault();
    static Config presetVideo();
  };

  VAH264Encoder(const android::sp<android::MediaSource>& source,
                const android::sp<IFormatChangeListener>& listener, int slices,
                H264Profile profile, H264Level level);

  // INVALID_OPERATION once started.
  android::status_t setConfig(const Config& config);

  android::status_t start(android::MetaData* params = nullptr) override;
  android::status_t stop() override;
  android::sp<android::MetaData> getFormat() override;
  android::status_t read(android::MediaBuffer** out,
                         const ReadOptions* options = nullptr) override;

  // NO_INIT unless started with a frame accepted and the encoder present.
  android::status_t setBitRate(int bps);
  android::status_t requestIdrFrame();
  int getEncoderBitrate();

  static int calcBitrate(int width, int height);
  static int getBitrate(int width, int height, int fps);

 protected:
  ~VAH264Encoder() override;

 private:
  friend class VAH264EncoderTestPeer;

  struct EncodeBuffer {
    android::MediaBuffer* input;
    int64_t startNs;  // monotonic system time when its encoding began
  };

  bool threadLoop() override;
  android::status_t initCheck();
  // Sets the encoder's parameter blocks in turn.
  android::status_t configure();
  void setCommonParameters();
  // The intra period in frames, from the intra policy and the properties;
  // also takes the minimum QP property.
  int chooseIntraPeriod();
  void setQpLimits(android::VideoParamsCommon* common);
  void setProfileAndLevel(android::VideoParamsCommon* common);
  void setCirConfig();
  void setRateControlConfig();
  void setAvcParameters();
  void setHrdParameters();
  // Takes back what a failed start built, in reverse order.
  void undoStart();

  const android::sp<android::MediaSource> mSource;
  // Both name the same listener; each is called once and then dropped.
  android::sp<IFormatChangeListener> mListener;
  android::sp<IFormatChangeListener> mFirstOutputListener;

  int32_t mVideoWidth;
  int32_t mVideoHeight;
  int32_t mCropLeft;
  int32_t mCropTop;
  int32_t mBufferWidth;
  int32_t mBufferHeight;
  int32_t mBufferLumaStride;
  int32_t mBufferChromaStride;
  int32_t mFormat;
  int32_t mScaledWidth;
  int32_t mScaledHeight;
  int32_t mFrameSize;
  int32_t mVideoFrameRateN;
  int32_t mVideoFrameRateD;
  int32_t mVideoBitRate;
  int32_t mVideoColorFormat;
  int32_t mFrameCount;
  const H264Profile mProfile;
  const H264Level mLevel;
  const int32_t mMaxFramesInFlight;

  // Guards the in-flight list and counters, the flags and the error status.
  android::Mutex mLock;
  android::Condition mCondition;
  bool mStarted;
  int32_t mInFlight;
  bool mNoData;
  android::status_t mErrorStatus;
  const int32_t mSlices;

  // Held around every use of the encoder from outside the encode thread and
  // around its release, so a request racing stop never reaches a released
  // encoder. Never held while the encode thread is joined.
  android::Mutex mEncoderLock;
  android::IVideoEncoder* mEncoder;

  Config mConfig;
  int32_t mHandleMode;
  android::MediaBufferGroup* mOutBufGroup;
  // Takes the groups back, keeping those whose buffers were still held
  // downstream when they were due to go; retried at the next stop and at
  // destruction.
  BufferGroupReclaimer mReclaimer;
  std::list<EncodeBuffer> mEncodingBuffers;
  int64_t mLastOutputTime;
};

static_assert(sizeof(VAH264Encoder::Config) == 40, "Config is ten words");

}  // namespace qast
}  // namespace norla

#endif
