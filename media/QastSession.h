#ifndef QAST_MEDIA_QASTSESSION_H
#define QAST_MEDIA_QASTSESSION_H

#include <stdint.h>

#include <vector>

#include <binder/IRemoteDisplay.h>
#include <binder/IRemoteDisplayClient.h>
#include <looper/AHandler.h>
#include <looper/ALooper.h>
#include <looper/AMessage.h>
#include <rtsp/IQastSourceRtspListener.h>
#include <rtsp/QastRtspTypes.h>
#include <rtsp/QastSourceRtsp.h>
#include <uibc/UibcController.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include "media/IQastMediaListener.h"
#include "media/QastMediaPipeline.h"

namespace norla {
namespace qast {

class QastSessionTestPeer;

// One wireless display session: the IRemoteDisplay the platform holds, the
// listener of the RTSP library and of the pipeline's errors. Every entry
// point only posts to the session's own looper, where all session logic runs.
class QastSession : public android::BnRemoteDisplay,
                    public IQastSourceRtspListener,
                    public IQastMediaListener {
 public:
  explicit QastSession(const android::String16& packageName);

  // Ask the sink through the RTSP library; the media follow the sink's answer.
  android::status_t pause() override;
  android::status_t resume() override;
  // Returns once the session was torn down and removed, 6 s after the first
  // call at the latest when the sink does not answer the teardown.
  android::status_t dispose() override;

  // interfaceAddress: the local interface as host and port joined by a colon.
  virtual android::status_t start(const android::String8& interfaceAddress,
                                  const android::sp<android::IRemoteDisplayClient>& client);
  void onRtspSetup(const QastRtspSinkInfo& info) override;
  void onRtspPlay() override;
  void onRtspPause() override;
  // Returns once the back channel's start was attempted.
  void onRtspEnableUibc(const QastUibcCaps& caps) override;
  void onRtspDisableUibc() override;
  // Asks the RTSP library for a teardown, or tears down at once when it
  // cannot be asked.
  virtual void onRtspRequestTeardown();
  void onRtspTeardown() override;
  void onRtspError(QastRtspError error) override;
  void onRtspIdrRequest() override;
  void onMediaError(QastMediaError error) override;

 protected:
  ~QastSession() override;

 private:
  friend class QastSessionTestPeer;

  // Runs the session's messages on "qast_session_handler". It holds the
  // session weakly, so the session dies with the platform's last reference
  // and its queued messages are dropped.
  class WorkHandler : public android::AHandler {
   public:
    WorkHandler(const android::wp<QastSession>& session,
                const android::sp<android::ALooper>& looper);
    const android::sp<android::ALooper>& looper() const { return mLooper; }

   protected:
    ~WorkHandler() override;
    void onMessageReceived(const android::sp<android::AMessage>& msg) override;

   private:
    const android::wp<QastSession> mSession;
    const android::sp<android::ALooper> mLooper;
  };

  enum : uint32_t {
    kWhatStart = 0,
    kWhatPause = 1,
    kWhatResume = 2,
    kWhatSetup = 3,
    kWhatPlay = 4,
    kWhatRtspPause = 5,
    kWhatEnableUibc = 6,
    kWhatDisableUibc = 7,
    kWhatDispose = 8,
    kWhatTeardown = 9,
    kWhatRtspError = 10,
    kWhatMediaError = 11,
    kWhatIdrRequest = 12,
    kWhatRemoveSession = 17,
  };

  // Play states.
  enum : int32_t {
    kPlayStateStopped = 0,
    kPlayStatePauseRequested = 1,
    kPlayStateMediaStopped = 2,
    kPlayStatePlayRequested = 3,
    kPlayStateMediaStarted = 4,
  };

  // The state machine, on the looper thread only.
  void startRtspSession();
  void requestPause();
  void requestPlay();
  // One request of the play state to the RTSP library.
  void askSink(android::status_t (QastSourceRtsp::*request)(), const char* failure,
               int32_t requestedState);
  void initMediaPipe(const QastRtspSinkInfo& info);
  void startMediaPipe();
  void stopMediaPipe();
  void uninitMediaPipe();
  void startUibcSession(const QastUibcCaps& caps);
  void stopUibcSession();
  void stopRtspSession();
  void requestIdrFrame();
  void onDispose(const android::sp<android::AMessage>& msg);
  void onRemoveSession();
  void answerDisposeCalls();
  void notifyError();
  void post(uint32_t what, int64_t delayUs = 0);

  QastSession(const QastSession&) = delete;
  QastSession& operator=(const QastSession&) = delete;

  android::String8 mInterfaceAddress;
  android::sp<android::IRemoteDisplayClient> mClient;
  android::sp<WorkHandler> mWorkHandler;
  android::sp<QastSourceRtsp> mRtsp;
  android::sp<android::UibcController> mUibc;
  android::sp<QastMediaPipeline> mPipeline;
  QastMediaSurfaceInfo mSurfaceInfo;
  bool mTearingDown;
  bool mFirstDispose;
  bool mRemoved;
  int32_t mPlayState;
  // Every dispose call still waiting; what 17 answers them all.
  std::vector<android::sp<android::AReplyToken>> mDisposeReplyTokens;
  // The pipeline's start succeeded and no stop followed: a PLAY must not
  // start it again.
  bool mMediaStarted;
};

}  // namespace qast
}  // namespace norla

#endif
