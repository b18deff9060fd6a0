#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include <binder/IRemoteDisplay.h>
#include <binder/testing/RecordingClient.h>
#include <frameserver/testing/ScriptedFrameServer.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>
#include <utils/Log.h>
#include <utils/String16.h>

#include "media/QastMediaPipeline.h"
#include "support/host/ProcessState.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/SessionTestPeer.h"

namespace qast_test {
namespace {

using android::ANDROID_LOG_ERROR;
using android::ANDROID_LOG_INFO;
using android::IRemoteDisplay;
using android::sp;
using android::wp;
using android::testing::DisplayEvent;
using android::testing::FrameServerCall;
using android::testing::ScriptedFrameServer;
using android::testing::SurfaceMediaSourceControl;
using norla::qast::QastMediaPipeline;
using norla::qast::QastMediaPipelineTestPeer;
using norla::qast::QastSessionTestPeer;

// The platform's dispose on a thread of its own, so that one that never
// returns fails the test instead of hanging it.
bool disposeReturns(const sp<IRemoteDisplay>& display) {
  std::future<void> done = std::async(std::launch::async, [display] { display->dispose(); });
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return true;
  done.wait();
  return false;
}

class QastSessionPipelineTest : public SessionFixture {
 protected:
  sp<QastMediaPipeline> pipelineOf(const sp<IRemoteDisplay>& display) {
    return QastSessionTestPeer::pipeline(QastSessionTestPeer::of(display));
  }
};

TEST_F(QastSessionPipelineTest, SetupFailingAtTheFrameServerIsUndoneByTheTeardown) {
  struct Case {
    const char* name;
    bool registered;
    android::status_t startResult;
    android::status_t surfaceResult;
    size_t starts;  // of the frame server
    size_t stops;   // by the teardown
  };
  const Case cases[] = {
      {"not registered", false, 0, 0, 0, 0},
      {"start fails", true, -5, 0, 1, 0},
      {"surface start fails", true, 0, -5, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frameServer = new ScriptedFrameServer;
    frameServer->setStartResult(c.startResult);
    qast_test::registerFrameServer(c.registered ? frameServer : nullptr);
    SurfaceMediaSourceControl::failStart(c.surfaceResult);
    size_t errors = client->count(DisplayEvent::kError);
    size_t failures = logCount(ANDROID_LOG_ERROR, kSessionTag, "Media pipe initialization failed");

    sp<IRemoteDisplay> display = startSession();
    ASSERT_TRUE(setup());
    EXPECT_EQ(logCount(ANDROID_LOG_ERROR, kSessionTag, "Media pipe initialization failed"),
              failures + 1);
    ASSERT_TRUE(client->waitFor(DisplayEvent::kError, errors + 1, kWaitNs));
    EXPECT_EQ(client->events(DisplayEvent::kError).back().error, 1);
    sp<QastMediaPipeline> pipeline = pipelineOf(display);
    ASSERT_NE(pipeline, nullptr);
    EXPECT_FALSE(QastMediaPipelineTestPeer::initialized(pipeline));
    EXPECT_EQ(frameServer->count(FrameServerCall::kStart), c.starts);

    wp<QastMediaPipeline> weak = pipeline;
    pipeline.clear();
    ASSERT_TRUE(disposeReturns(display));
    EXPECT_EQ(frameServer->count(FrameServerCall::kStop), c.stops);
    // Nothing of the frame server holds the pipeline any more.
    EXPECT_EQ(frameServer->frameListener(), nullptr);
    EXPECT_EQ(frameServer->typeChangeListener(), nullptr);
    display.clear();
    EXPECT_TRUE(eventually([&] { return weak.promote() == nullptr; }));
    SurfaceMediaSourceControl::failStart(0);
  }
}

TEST_F(QastSessionPipelineTest, PauseAndPlayStopAndStartTheFrameServer) {
  sp<IRemoteDisplay> display = playingSession();
  ASSERT_TRUE(settle(display));
  sp<QastMediaPipeline> pipeline = pipelineOf(display);
  EXPECT_TRUE(QastMediaPipelineTestPeer::started(pipeline));
  EXPECT_EQ(frameServer->count(FrameServerCall::kStart), 1u);

  ASSERT_TRUE(rtsp->pause());
  ASSERT_TRUE(waitForLog(ANDROID_LOG_INFO, kSessionTag, "RTSP message PAUSE"));
  ASSERT_TRUE(settle(display));
  EXPECT_FALSE(QastMediaPipelineTestPeer::started(pipeline));
  EXPECT_EQ(frameServer->count(FrameServerCall::kStop), 1u);

  ASSERT_TRUE(play());
  ASSERT_TRUE(settle(display));
  EXPECT_TRUE(QastMediaPipelineTestPeer::started(pipeline));
  EXPECT_EQ(frameServer->count(FrameServerCall::kStart), 2u);
  EXPECT_EQ(frameServer->count(FrameServerCall::kSetResolution), 2u);
  // The sink's frames find no video chain yet, and the session goes on.
  frameServer->deliverFrames(3, 1000000);
  ASSERT_TRUE(frameServer->waitIdle(kWaitNs));
  EXPECT_EQ(frameServer->framesRefused(), 3u);

  pipeline.clear();
  ASSERT_TRUE(disposeReturns(display));
  EXPECT_EQ(frameServer->count(FrameServerCall::kStop), 2u);
  EXPECT_EQ(frameServer->frameListener(), nullptr);
  EXPECT_EQ(client->count(DisplayEvent::kError), 0u);
}

}  // namespace
}  // namespace qast_test
