#ifndef QAST_MEDIA_QASTMEDIAPIPELINE_H
#define QAST_MEDIA_QASTMEDIAPIPELINE_H

#include <stdint.h>

#include <frameserver/FrameInfo.h>
#include <frameserver/IFrameServer.h>
#include <frameserver/IFrameTypeChangeListener.h>
#include <graphics/BufferHandle.h>
#include <graphics/IGraphicBufferProducer.h>
#include <looper/AHandler.h>
#include <looper/ALooper.h>
#include <looper/AMessage.h>
#include <mediafw/MediaSource.h>
#include <mediafw/SurfaceMediaSource.h>
#include <rtsp/IRenegotiationProvider.h>
#include <rtsp/QastRtspTypes.h>
#include <utils/Errors.h>
#include <utils/FourCC.h>
#include <utils/KeyedVector.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include "media/FrameRepeater.h"
#include "media/HwcVideoSource.h"
#include "media/IQastMediaListener.h"
#include "media/IVideoConfig.h"
#include "media/NorlaMP2TSWriter.h"
#include "media/QastMediaInterface.h"
#include "media/SyncedClock.h"
#include "media/Timestamper.h"
#include "media/VAH264Encoder.h"

namespace norla {
namespace qast {

class QastMediaPipelineTestPeer;

// The surface into which the platform renders the wireless display, as the
// pipeline's init hands it to the session.
struct QastMediaSurfaceInfo {
  android::sp<android::IGraphicBufferProducer> producer;
  uint16_t width = 0;
  uint16_t height = 0;
};

// Owns every media component of a session: the session initialises it after
// RTSP SETUP, starts it on PLAY, stops it on PAUSE and teardown and
// uninitialises it at teardown. The frame server tells it of format changes.
class QastMediaPipeline : public android::BnFrameTypeChangeListener, public IVideoConfig {
 public:
  // What travels with a video-setup message beside its source.
  struct VideoSourceInfo : public android::RefBase {
    uint32_t fpsNum = 60;
    uint32_t fpsDen = 1;
    // Configure the encoder with its video preset.
    bool preset = false;
  };

  explicit QastMediaPipeline(const android::String16& packageName);

  // Takes the sink's record after SETUP; surfaceInfo receives the surface
  // the platform is to render into.
  android::status_t init(const QastRtspSinkInfo& info, android::sp<IQastMediaListener> listener,
                         android::sp<IRenegotiationProvider> provider,
                         QastMediaSurfaceInfo* surfaceInfo);
  // NO_INIT until an init succeeded; otherwise the frame server's start
  // error, or 0.
  android::status_t start();
  // Both skip whatever an init never created, and may run any number of times.
  android::status_t stop();
  android::status_t uninit();
  // NO_INIT while no video encoder exists.
  android::status_t requestIdrFrame();

  // The defaults, then the configuration file; -1 when the file cannot be
  // read, with the defaults in place.
  android::status_t setupDefaults();
  // Adds every key=value line of the file to the configuration; -1 for no
  // path or a file that cannot be opened.
  android::status_t loadConfig(const char* path);
  android::status_t doAudioSetup();
  android::status_t connectToFrameServer();
  android::status_t startFrameServer();
  android::status_t stopFrameServer();

  void queueVideoSetup(const android::sp<android::MediaSource>& source,
                       const android::sp<VideoSourceInfo>& info);
  void doVideoSetup(android::sp<android::MediaSource> source,
                    const android::sp<VideoSourceInfo>& info);

  // The frame server's format reports, on its binder threads.
  android::status_t frameTypeChanged(const android::FrameInfo& info) override;
  android::status_t bufferInfoChanged(const android::FrameInfo& info) override;
  android::status_t shutdownVideo() override;

  // Only posts; the encoder's rate changes on the pipeline looper.
  android::status_t setVideoBitrate(int bps) override;

  // The frames, forwarded to the current frame-server video source;
  // INVALID_OPERATION when there is none.
  virtual android::status_t onFramePrepare(int64_t frameTime, int64_t refTime);
  virtual android::status_t onFrameReady(buffer_handle_t handle,
                                         android::HWCBufferHandleType type, int64_t frameTime,
                                         int64_t refTime);
  virtual android::status_t onFrameReady(buffer_handle_t handle, int64_t frameTime,
                                         int64_t refTime, int reserved, int* reservedOut);

 protected:
  ~QastMediaPipeline() override;

 private:
  friend class QastMediaPipelineTestPeer;

  // Runs the pipeline's messages on "qast_handler"; the pipeline owns it and
  // outlives it, so it points back plainly.
  class WorkHandler : public android::AHandler {
   public:
    WorkHandler(QastMediaPipeline* pipeline, const android::sp<android::ALooper>& looper);
    const android::sp<android::ALooper>& looper() const { return mLooper; }

   protected:
    ~WorkHandler() override;
    void onMessageReceived(const android::sp<android::AMessage>& msg) override;

   private:
    QastMediaPipeline* const mPipeline;
    const android::sp<android::ALooper> mLooper;
  };

  enum : uint32_t {
    kWhatSetVideoBitrate = FOURCC('s', 'v', 'c', 'n'),
    kWhatVideoSetup = FOURCC('s', 'w', '_', 'v'),
  };

  void onSetVideoBitrate(const android::sp<android::AMessage>& msg);
  void onVideoSetup(const android::sp<android::AMessage>& msg);

  // The steps of init, under the pipeline mutex.
  android::status_t takeAudioMode(const QastRtspSinkInfo& info);
  // Drops the old components and makes new ones; false when one could not
  // be made.
  bool replaceComponents(const QastRtspSinkInfo& info,
                         const android::sp<IQastMediaListener>& listener,
                         const android::sp<IRenegotiationProvider>& provider);
  android::status_t startSurfaceSource();

  // The steps of doVideoSetup, in their order.
  struct VideoSetup;
  void takeVideoSetupParts(VideoSetup* setup);
  void readSourceFormat(const android::sp<android::MediaSource>& source,
                        const VideoSourceInfo& info, VideoSetup* setup);
  // Asks the sink's codec choice, logs it and gives the timestamper its
  // rate; false when there is no choice.
  bool chooseCodec(const VideoSourceInfo& info, VideoSetup* setup);
  // The source the encoder is to pull from, or null when the chain could
  // not be built.
  android::sp<android::MediaSource> buildVideoChain(
      const android::sp<android::MediaSource>& source, const VideoSetup& setup);
  // Under the pipeline mutex; false when no encoder is ready.
  bool createVideoEncoder(const android::sp<android::MediaSource>& encoderSource,
                          const VideoSourceInfo& info, const VideoSetup& setup);
  // Under the pipeline mutex: the first video encoder starts a writer that
  // the session already started.
  void startWriterForFirstVideo(const android::sp<NorlaMP2TSWriter>& writer);
  // The frame-server video source of the current chain, or null.
  android::sp<HwcVideoSource> currentFrameServerSource();

  QastMediaPipeline(const QastMediaPipeline&) = delete;
  QastMediaPipeline& operator=(const QastMediaPipeline&) = delete;

  android::sp<android::IFrameServer> mFrameServer;
  android::sp<IQastMediaListener> mMediaListener;
  android::sp<IRenegotiationProvider> mRenegotiationProvider;
  android::Mutex mLock;
  bool mStarted;  // guarded by mVideoLock
  bool mFrameServerStarted;
  android::KeyedVector<android::String8, android::String8> mConfig;
  android::String8 mSinkIp;
  uint32_t mSinkRtpPort;
  uint32_t mLocalRtcpPort;
  uint32_t mSinkRtcpPort;
  uint32_t mWidth;
  uint32_t mHeight;
  uint32_t mFrameRate;
  // A video encoder was added to the writer since init.
  bool mVideoAdded;
  android::sp<WorkHandler> mWorkHandler;
  android::sp<NorlaMP2TSWriter> mWriter;
  android::sp<android::SurfaceMediaSource> mSurfaceSource;
  android::sp<FrameRepeater> mFrameRepeater;
  android::Mutex mVideoLock;
  android::sp<HwcVideoSource> mFrameServerSource;  // guarded by mVideoLock
  android::sp<SyncedClock> mClock;
  android::sp<Timestamper> mTimestamper;
  android::sp<VAH264Encoder> mVideoEncoder;
  // The format of the last report, all zero until the first one and after a
  // video shutdown; guarded by mVideoLock.
  android::FrameInfo mLastFrameInfo;
  android::sp<QastMediaInterface> mMediaInterface;
  // 0 LPCM, 1 AAC; any other value runs as LPCM without the sink's form.
  uint32_t mAudioMode;
  // The sink asked for LPCM at 44.1 or 48 kHz.
  bool mLpcmFlag;
  int32_t mAudioBitRate;
  uint32_t mSampleRate;
  // Frames per capture buffer.
  uint32_t mAudioFrameSize;
  const android::String16 mPackageName;
  // Set by a successful init; cleared by uninit and by an init that goes on
  // to replace the components: start depends on what init created.
  bool mInitialized;
};

}  // namespace qast
}  // namespace norla

#endif
