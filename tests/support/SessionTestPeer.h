#ifndef QAST_TESTS_SUPPORT_SESSIONTESTPEER_H
#define QAST_TESTS_SUPPORT_SESSIONTESTPEER_H

#include <stdint.h>

#include <functional>
#include <string>

#include <binder/IRemoteDisplay.h>
#include <frameserver/IFrameServer.h>
#include <looper/AHandler.h>
#include <mediafw/SurfaceMediaSource.h>
#include <utils/RefBase.h>

#include "media/FrameRepeater.h"
#include "media/NorlaMP2TSWriter.h"
#include "media/QastMediaInterface.h"
#include "media/QastMediaPipeline.h"
#include "media/QastSession.h"
#include "media/SyncedClock.h"
#include "media/Timestamper.h"

namespace norla {
namespace qast {

// What the tests may see of a session beyond its public operations. Every
// read of the state machine runs on the session's own looper, after the
// messages queued before it.
class QastSessionTestPeer {
 public:
  // The session behind the platform's object; null for anything else.
  static android::sp<QastSession> of(const android::sp<android::IRemoteDisplay>& display);
  static android::sp<android::AHandler> workHandler(const android::sp<QastSession>& session);
  static android::sp<QastMediaPipeline> pipeline(const android::sp<QastSession>& session);
  // Posts a message with this code to the session's work handler.
  static void post(const android::sp<QastSession>& session, uint32_t what);
  // Runs fn on the session's looper once everything queued before has been
  // handled; false, without running it, when the looper no longer runs.
  static bool runOnLooper(const android::sp<QastSession>& session, const std::function<void()>& fn);
  // Queues fn the same way and returns at once.
  static void postToLooper(const android::sp<QastSession>& session,
                           const std::function<void()>& fn);
  // -1 when the looper no longer runs.
  static int32_t playState(const android::sp<QastSession>& session);
};

// Every read takes the pipeline's lock, so it sees what the last operation
// left.
class QastMediaPipelineTestPeer {
 public:
  struct Audio {
    uint32_t mode = 0;
    bool lpcm = false;
    int32_t bitRate = 0;
    uint32_t sampleRate = 0;
    uint32_t frameSize = 0;
  };

  static bool initialized(const android::sp<QastMediaPipeline>& pipeline);
  static bool started(const android::sp<QastMediaPipeline>& pipeline);
  static bool frameServerStarted(const android::sp<QastMediaPipeline>& pipeline);
  static bool videoAdded(const android::sp<QastMediaPipeline>& pipeline);
  static uint32_t frameRate(const android::sp<QastMediaPipeline>& pipeline);
  static Audio audio(const android::sp<QastMediaPipeline>& pipeline);
  // The configuration table's value of the key; false when it has none.
  static bool configValue(const android::sp<QastMediaPipeline>& pipeline, const std::string& key,
                          std::string* value);
  static size_t configSize(const android::sp<QastMediaPipeline>& pipeline);
  static android::sp<android::SurfaceMediaSource> surfaceSource(
      const android::sp<QastMediaPipeline>& pipeline);
  static android::sp<SyncedClock> clock(const android::sp<QastMediaPipeline>& pipeline);
  static android::sp<Timestamper> timestamper(const android::sp<QastMediaPipeline>& pipeline);
  static android::sp<FrameRepeater> frameRepeater(const android::sp<QastMediaPipeline>& pipeline);
  static android::sp<NorlaMP2TSWriter> writer(const android::sp<QastMediaPipeline>& pipeline);
  static android::sp<QastMediaInterface> mediaInterface(
      const android::sp<QastMediaPipeline>& pipeline);
  static android::sp<android::IFrameServer> frameServer(
      const android::sp<QastMediaPipeline>& pipeline);
  static android::sp<android::AHandler> workHandler(const android::sp<QastMediaPipeline>& pipeline);
  static android::sp<VAH264Encoder> videoEncoder(const android::sp<QastMediaPipeline>& pipeline);
  // These two under the video lock.
  static android::sp<HwcVideoSource> frameServerSource(
      const android::sp<QastMediaPipeline>& pipeline);
  static android::FrameInfo lastFrameInfo(const android::sp<QastMediaPipeline>& pipeline);
  // Drops the pipeline's frame repeater, as if it had never been made.
  static void clearFrameRepeater(const android::sp<QastMediaPipeline>& pipeline);
  // True once the pipeline's looper has handled everything queued before.
  static bool settle(const android::sp<QastMediaPipeline>& pipeline);
};

}  // namespace qast
}  // namespace norla

#endif
