#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <binder/IRemoteDisplay.h>
#include <binder/testing/RecordingClient.h>
#include <edid/testing/EdidRecorder.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>
#include <rtsp/testing/ScriptedRtspBackend.h>
#include <uibc/testing/UibcRecorder.h>
#include <utils/Log.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>

#include "media/QastSession.h"
#include "tests/support/LooperGate.h"
#include "support/edid/EdidSamples.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/SessionTestPeer.h"

namespace qast_test {
namespace {

using android::ANDROID_LOG_DEBUG;
using android::ANDROID_LOG_ERROR;
using android::ANDROID_LOG_INFO;
using android::ANDROID_LOG_WARN;
using android::IRemoteDisplay;
using android::sp;
using android::testing::DisplayEvent;
using android::testing::LogLine;
using android::testing::PropertySetRecord;
using android::testing::SurfaceMediaSourceControl;
using android::testing::UibcEvent;
using android::testing::UibcRecorder;
using norla::qast::QastSession;
using norla::qast::QastSessionTestPeer;
using norla::qast::QastUibcCaps;
using norla::qast::testing::RtspCall;
using norla::qast::testing::RtspCallback;
using norla::qast::testing::RtspCallbackRecord;

const char kMediaEnabled[] = "media.qast.enabled";

std::vector<std::string> mediaEnabledHistory() {
  std::vector<std::string> values;
  for (const PropertySetRecord& r : android::testing::propertyHistory()) {
    if (r.key == kMediaEnabled) values.push_back(r.value);
  }
  return values;
}

uint64_t firstMediaEnabledSequence(const std::string& value) {
  for (const PropertySetRecord& r : android::testing::propertyHistory()) {
    if (r.key == kMediaEnabled && r.value == value) return r.sequence;
  }
  return 0;
}

QastUibcCaps sampleCaps() {
  QastUibcCaps caps;
  for (size_t i = 0; i < sizeof(caps.data); ++i) caps.data[i] = uint8_t(0xC0 + i * 3);
  return caps;
}

// Runs a call of the platform on a thread of its own, as a binder thread
// would, so that a call that never returns fails the test instead of
// hanging it.
template <typename F>
bool returnsWithin(F&& call, std::chrono::milliseconds limit) {
  std::future<void> done = std::async(std::launch::async, std::forward<F>(call));
  if (done.wait_for(limit) == std::future_status::ready) return true;
  ADD_FAILURE() << "the call did not return in time";
  done.wait();
  return false;
}

class QastSessionTest : public SessionFixture {
 protected:
  int32_t playState(const sp<IRemoteDisplay>& display) {
    return QastSessionTestPeer::playState(QastSessionTestPeer::of(display));
  }
};

TEST_F(QastSessionTest, StartFailuresOfTheRtspLibraryReachTheClient) {
  struct Case {
    RtspCall failing;
    const char* log;
    size_t starts;
  };
  const Case cases[] = {
      {RtspCall::kInit, "RTSP init returned error -98, strerror Address already in use", 0},
      {RtspCall::kStart, "RTSP start returned error -98, strerror Address already in use", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    rtsp->setResult(RtspCall::kInit, 0);
    rtsp->setResult(RtspCall::kStart, 0);
    rtsp->setResult(c.failing, -98);
    size_t errors = client->count(DisplayEvent::kError);
    size_t starts = rtsp->count(RtspCall::kStart);
    sp<IRemoteDisplay> display = createSession();
    ASSERT_TRUE(client->waitFor(DisplayEvent::kError, errors + 1, kWaitNs));
    ASSERT_TRUE(settle(display));
    EXPECT_EQ(client->events(DisplayEvent::kError).back().error, 1);
    EXPECT_EQ(logCount(ANDROID_LOG_ERROR, kSessionTag, c.log), 1u);
    EXPECT_EQ(rtsp->count(RtspCall::kStart) - starts, c.starts);
  }
}

TEST_F(QastSessionTest, SetupInitialisesThePipelineWithTheSinkRecord) {
  sp<IRemoteDisplay> display = startSession();
  ASSERT_TRUE(setup());
  EXPECT_EQ(logCount(ANDROID_LOG_INFO, kSessionTag, "RTSP message SETUP"), 1u);
  EXPECT_EQ(logCount(ANDROID_LOG_INFO, kPipelineTag,
                     "Local RTCP port set to " + std::to_string(localRtcpPort) +
                         ", sink RTCP port set to " +
                         std::to_string(qast_test::sampleSinkPorts().rtcpPort())),
            1u);
  EXPECT_EQ(logCount(ANDROID_LOG_INFO, kPipelineTag, "width = 1280, height = 720"), 1u);
  EXPECT_EQ(logCount(ANDROID_LOG_INFO, kPipelineTag,
                     std::string("Edid parser returned product name = ") + kSampleProductName),
            1u);
  EXPECT_EQ(logCount(ANDROID_LOG_INFO, kSessionTag, "Media pipe initialized successfully"), 1u);
  EXPECT_EQ(client->count(DisplayEvent::kError), 0u);
  // The RTSP library scribbled over its record and freed its EDID buffer as
  // soon as the callback returned; the session parsed its own copy.
  EXPECT_EQ(android::testing::lastGivenEdid(), sampleEdid());
}

TEST_F(QastSessionTest, EachQueuedSetupKeepsItsOwnRecord) {
  sp<IRemoteDisplay> display = startSession();
  LooperGate gate(QastSessionTestPeer::of(display));
  ASSERT_TRUE(gate.waitHeld());
  norla::qast::QastRtspSinkInfo second = sinkInfo();
  second.width = 640;
  second.height = 480;
  ASSERT_TRUE(rtsp->setup(sinkInfo()));
  ASSERT_TRUE(rtsp->setup(second));
  // Both callbacks returned and the library reused its buffers before the
  // looper reads either message.
  ASSERT_TRUE(rtsp->waitIdle(kWaitNs));
  gate.open();
  ASSERT_TRUE(waitForLog(ANDROID_LOG_INFO, kSessionTag, "Media pipe initialized successfully", 2));
  uint64_t first = logSequence(ANDROID_LOG_INFO, kPipelineTag, "width = 1280, height = 720");
  uint64_t later = logSequence(ANDROID_LOG_INFO, kPipelineTag, "width = 640, height = 480");
  ASSERT_NE(first, 0u);
  ASSERT_NE(later, 0u);
  EXPECT_LT(first, later);
}

TEST_F(QastSessionTest, FailedSetupReachesTheClient) {
  sp<IRemoteDisplay> display = startSession();
  norla::qast::QastRtspSinkInfo info = sinkInfo();
  info.sinkRtpPort = 0;
  ASSERT_TRUE(setup(info));
  EXPECT_EQ(logCount(ANDROID_LOG_ERROR, kPipelineTag, "rtp port has invalid value 0"), 1u);
  EXPECT_EQ(logCount(ANDROID_LOG_ERROR, kSessionTag, "Media pipe initialization failed"), 1u);
  ASSERT_TRUE(client->waitFor(DisplayEvent::kError, 1, kWaitNs));
  EXPECT_EQ(client->events(DisplayEvent::kError)[0].error, 1);
}

TEST_F(QastSessionTest, PlayConnectsTheClientBeforeTheMediaIsEnabled) {
  sp<IRemoteDisplay> display = playingSession();
  ASSERT_TRUE(settle(display));
  std::vector<DisplayEvent> connected = client->events(DisplayEvent::kConnected);
  ASSERT_EQ(connected.size(), 1u);
  sp<android::SurfaceMediaSource> surface = SurfaceMediaSourceControl::lastCreated();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(connected[0].producer, surface->getProducer());
  EXPECT_EQ(connected[0].width, 1280u);
  EXPECT_EQ(connected[0].height, 720u);
  EXPECT_EQ(connected[0].flags, 0u);
  EXPECT_EQ(connected[0].session, 0x51A5E001u);
  EXPECT_EQ(connected[0].threadName, "qast_session_ha");
  uint64_t enabled = firstMediaEnabledSequence("true");
  ASSERT_NE(enabled, 0u);
  EXPECT_LT(connected[0].sequence, enabled);
  EXPECT_EQ(playState(display), 4);
}

TEST_F(QastSessionTest, PlayAfterAFailedSetupReportsTheStartFailure) {
  sp<IRemoteDisplay> display = startSession();
  norla::qast::QastRtspSinkInfo info = sinkInfo();
  info.sinkRtpPort = 0;
  ASSERT_TRUE(setup(info));
  ASSERT_TRUE(play());
  ASSERT_TRUE(waitForLog(ANDROID_LOG_ERROR, kSessionTag, "Media pipe start failed"));
  ASSERT_TRUE(client->waitFor(DisplayEvent::kError, 2, kWaitNs));
  EXPECT_EQ(client->events(DisplayEvent::kError)[1].error, 1);
  EXPECT_EQ(firstMediaEnabledSequence("true"), 0u);
  // The play state moved on all the same, so the platform can still pause.
  EXPECT_EQ(playState(display), 4);
  EXPECT_EQ(display->pause(), 0);
  ASSERT_TRUE(settle(display));
  EXPECT_EQ(rtsp->count(RtspCall::kRequestPause), 1u);
}

TEST_F(QastSessionTest, FailedPropertyWriteIsOnlyLogged) {
  android::testing::failPropertySet(kMediaEnabled, -1);
  sp<IRemoteDisplay> display = playingSession();
  ASSERT_TRUE(waitForLog(ANDROID_LOG_ERROR, kSessionTag,
                         "Unable to set the property media.qast.enabled to true"));
  EXPECT_EQ(client->count(DisplayEvent::kError), 0u);
  EXPECT_EQ(playState(display), 4);
}

TEST_F(QastSessionTest, UnreadableSessionIdIsSentAsZero) {
  const std::function<void()> scripts[] = {
      [this] { rtsp->setResult(RtspCall::kGetSessionId, -1); },
      [this] { rtsp->setNullSessionId(true); },
  };
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "failing status" : "null pointer");
    rtsp->setResult(RtspCall::kGetSessionId, 0);
    rtsp->setNullSessionId(false);
    scripts[i]();
    sp<IRemoteDisplay> display = playingSession();
    std::vector<DisplayEvent> connected = client->events(DisplayEvent::kConnected);
    ASSERT_EQ(connected.size(), i + 1);
    EXPECT_EQ(connected.back().session, 0u);
    EXPECT_EQ(logCount(ANDROID_LOG_ERROR, kSessionTag, "RTSP getSessionId failed, session id 0"),
              i + 1);
    // The media still start.
    ASSERT_TRUE(settle(display));
    EXPECT_EQ(mediaEnabledHistory().back(), "true");
    display->dispose();
  }
}

TEST_F(QastSessionTest, PlayAfterTheTeardownStartedChangesNothing) {
  sp<IRemoteDisplay> display = startSession();
  ASSERT_TRUE(setup());
  {
    LooperGate gate(QastSessionTestPeer::of(display));
    ASSERT_TRUE(gate.waitHeld());
    ASSERT_TRUE(rtsp->teardown());
    ASSERT_TRUE(rtsp->play());
    ASSERT_TRUE(rtsp->waitIdle(kWaitNs));
  }
  ASSERT_TRUE(client->waitFor(DisplayEvent::kDisconnected, 1, kWaitNs));
  ASSERT_TRUE(settle(display));
  EXPECT_EQ(logCount(ANDROID_LOG_INFO, kSessionTag, "RTSP message PLAY"), 1u);
  EXPECT_EQ(client->count(DisplayEvent::kConnected), 0u);
  EXPECT_EQ(firstMediaEnabledSequence("true"), 0u);
}

TEST_F(QastSessionTest, PlayWhileTheMediaRunIsIgnored) {
  struct Case {
    const char* name;
    bool platformPauses;  // a pause request that the sink does not follow
  };
  for (const Case& c : {Case{"second PLAY", false}, Case{"PLAY after an unanswered pause", true}}) {
    SCOPED_TRACE(c.name);
    client->clear();
    log.clear();
    sp<IRemoteDisplay> display = playingSession();
    if (c.platformPauses) {
      display->pause();
      ASSERT_TRUE(settle(display));
      ASSERT_EQ(playState(display), 1);
    }
    ASSERT_TRUE(rtsp->play());
    ASSERT_TRUE(
        waitForLog(ANDROID_LOG_WARN, kSessionTag, "Media pipe already started, ignoring PLAY"));
    ASSERT_TRUE(settle(display));
    EXPECT_EQ(client->count(DisplayEvent::kConnected), 1u);
    EXPECT_EQ(client->count(DisplayEvent::kError), 0u);
    display->dispose();
  }
}

TEST_F(QastSessionTest, PauseAndResumeReturnAtOnce) {
  sp<IRemoteDisplay> display = startSession();
  LooperGate gate(QastSessionTestPeer::of(display));
  ASSERT_TRUE(gate.waitHeld());
  returnsWithin([&] { EXPECT_EQ(display->pause(), 0); }, std::chrono::seconds(5));
  returnsWithin([&] { EXPECT_EQ(display->resume(), 0); }, std::chrono::seconds(5));
}

TEST_F(QastSessionTest, PauseAndResumeAskTheSinkOnlyFromTheRightStates) {
  enum Request { kNone, kPause, kPlay };
  struct Case {
    const char* reachedBy;
    std::function<void(const sp<IRemoteDisplay>&)> reach;
    bool pause;  // else resume
    Request request;
    int32_t stateAfter;
  };
  auto playing = [this](const sp<IRemoteDisplay>&) {
    ASSERT_TRUE(setup());
    ASSERT_TRUE(play());
  };
  auto paused = [this, playing](const sp<IRemoteDisplay>& d) {
    playing(d);
    ASSERT_TRUE(rtsp->pause());
    ASSERT_TRUE(settle(d));
    ASSERT_EQ(playState(d), 2);
  };
  auto failedPause = [this, playing](const sp<IRemoteDisplay>& d) {
    playing(d);
    rtsp->setResult(RtspCall::kRequestPause, -1);
    d->pause();
    ASSERT_TRUE(settle(d));
    ASSERT_EQ(playState(d), 1);
  };
  const Case cases[] = {
      {"nothing", [](const sp<IRemoteDisplay>&) {}, true, kNone, 0},
      {"PLAY", playing, true, kPause, 1},
      {"PLAY", playing, false, kNone, 4},
      {"PLAY then PAUSE", paused, false, kPlay, 3},
      {"a failed pause request", failedPause, true, kNone, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reachedBy) + (c.pause ? ", pause" : ", resume"));
    rtsp->setResult(RtspCall::kRequestPause, 0);
    sp<IRemoteDisplay> display = startSession();
    c.reach(display);
    ASSERT_TRUE(settle(display));
    size_t pauses = rtsp->count(RtspCall::kRequestPause);
    size_t plays = rtsp->count(RtspCall::kRequestPlay);
    EXPECT_EQ(c.pause ? display->pause() : display->resume(), 0);
    ASSERT_TRUE(settle(display));
    EXPECT_EQ(rtsp->count(RtspCall::kRequestPause) - pauses, c.request == kPause ? 1u : 0u);
    EXPECT_EQ(rtsp->count(RtspCall::kRequestPlay) - plays, c.request == kPlay ? 1u : 0u);
    EXPECT_EQ(playState(display), c.stateAfter);
    display->dispose();
  }
}

TEST_F(QastSessionTest, FailedPauseOrPlayRequestReachesTheClient) {
  struct Case {
    RtspCall failing;
    bool pause;
    const char* log;
    int32_t stateAfter;
  };
  const Case cases[] = {
      {RtspCall::kRequestPause, true, "RTSP requestPause returned an error", 1},
      {RtspCall::kRequestPlay, false, "RTSP requestPlay returned an error", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    client->clear();
    rtsp->setResult(c.failing, -1);
    sp<IRemoteDisplay> display = playingSession();
    if (!c.pause) {
      ASSERT_TRUE(rtsp->pause());
      ASSERT_TRUE(settle(display));
      ASSERT_EQ(playState(display), 2);
    }
    EXPECT_EQ(c.pause ? display->pause() : display->resume(), 0);
    ASSERT_TRUE(waitForLog(ANDROID_LOG_ERROR, kSessionTag, c.log));
    ASSERT_TRUE(client->waitFor(DisplayEvent::kError, 1, kWaitNs));
    EXPECT_EQ(client->events(DisplayEvent::kError)[0].error, 1);
    EXPECT_EQ(playState(display), c.stateAfter);
    rtsp->setResult(c.failing, 0);
    display->dispose();
  }
}

TEST_F(QastSessionTest, PauseFromTheSinkStopsTheMedia) {
  sp<IRemoteDisplay> display = playingSession();
  ASSERT_TRUE(rtsp->pause());
  ASSERT_TRUE(waitForLog(ANDROID_LOG_INFO, kSessionTag, "RTSP message PAUSE"));
  ASSERT_TRUE(settle(display));
  EXPECT_EQ(mediaEnabledHistory(), (std::vector<std::string>{"true", "false"}));
  EXPECT_EQ(playState(display), 2);
  // PLAY after the pause starts the media again.
  ASSERT_TRUE(play());
  ASSERT_TRUE(settle(display));
  EXPECT_EQ(mediaEnabledHistory().back(), "true");
}

TEST_F(QastSessionTest, UibcEnableReturnsOnceTheControllerStarted) {
  UibcRecorder::setStartDelay(200000000);
  sp<IRemoteDisplay> display = startSession();
  ASSERT_TRUE(rtsp->enableUibc(sampleCaps()));
  ASSERT_TRUE(rtsp->waitForCallback(RtspCallback::kEnableUibc, 1, kWaitNs));
  RtspCallbackRecord enable;
  for (const RtspCallbackRecord& r : rtsp->callbacks()) {
    if (r.callback == RtspCallback::kEnableUibc) enable = r;
  }
  ASSERT_TRUE(enable.delivered);
  EXPECT_GE(enable.endNs - enable.beginNs, 200000000);
  std::vector<UibcEvent> events = UibcRecorder::events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, UibcEvent::kConstructed);
  ASSERT_EQ(events[1].kind, UibcEvent::kStarted);
  EXPECT_LT(events[1].sequence, enable.returnSequence);
  EXPECT_EQ(events[1].host, "127.0.0.1");
  QastUibcCaps caps = sampleCaps();
  EXPECT_TRUE(std::equal(events[1].caps.begin(), events[1].caps.end(), caps.data));
}

TEST_F(QastSessionTest, FailedUibcStartIsLoggedAndAnswered) {
  UibcRecorder::setStartResult(-5);
  sp<IRemoteDisplay> display = startSession();
  ASSERT_TRUE(rtsp->enableUibc(sampleCaps()));
  ASSERT_TRUE(rtsp->waitForCallback(RtspCallback::kEnableUibc, 1, kWaitNs));
  EXPECT_EQ(logCount(ANDROID_LOG_ERROR, kSessionTag, "Could not start uibc server, error -5"), 1u);
  EXPECT_EQ(client->count(DisplayEvent::kError), 0u);
}

TEST_F(QastSessionTest, UibcDisableStopsAndKeepsTheController) {
  sp<IRemoteDisplay> display = startSession();
  ASSERT_TRUE(rtsp->enableUibc(sampleCaps()));
  ASSERT_TRUE(rtsp->disableUibc());
  ASSERT_TRUE(waitForLog(ANDROID_LOG_INFO, kSessionTag, "RTSP message DISABLE UIBC"));
  ASSERT_TRUE(settle(display));
  std::vector<UibcEvent> events = UibcRecorder::events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].kind, UibcEvent::kStopped);
  EXPECT_EQ(events[2].controller, events[0].controller);
  EXPECT_EQ(UibcRecorder::count(UibcEvent::kDestroyed), 0u);
}

TEST_F(QastSessionTest, UibcServesTheInterfaceHost) {
  struct Case {
    const char* address;
    const char* host;
  };
  const Case cases[] = {
      {"127.0.0.1:7236", "127.0.0.1"},
      {"host", "host"},
      {":7236", ":7236"},
      {"a:b:c", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    size_t started = UibcRecorder::count(UibcEvent::kStarted);
    sp<IRemoteDisplay> display = startSession(c.address);
    ASSERT_TRUE(rtsp->enableUibc(sampleCaps()));
    ASSERT_TRUE(UibcRecorder::waitFor(UibcEvent::kStarted, started + 1, kWaitNs));
    // The previous case's session may still be stopping its controller, so
    // the newest start is looked up rather than the newest event.
    const std::vector<UibcEvent> events = UibcRecorder::events();
    const auto newest = std::find_if(events.rbegin(), events.rend(),
                                     [](const UibcEvent& e) { return e.kind == UibcEvent::kStarted; });
    ASSERT_NE(newest, events.rend());
    EXPECT_EQ(newest->host, c.host);
  }
}

TEST_F(QastSessionTest, ErrorsReachTheClientAsTheGenericError) {
  struct Case {
    const char* name;
    std::function<void(const sp<IRemoteDisplay>&)> trigger;
    int level;
    const char* log;
  };
  const Case cases[] = {
      {"RTSP error", [this](const sp<IRemoteDisplay>&) { ASSERT_TRUE(rtsp->error(5)); },
       ANDROID_LOG_INFO, "RTSP message ERROR"},
      {"media error",
       [](const sp<IRemoteDisplay>& d) {
         QastSessionTestPeer::of(d)->onMediaError(norla::qast::QastMediaError(7));
       },
       ANDROID_LOG_ERROR, "Media Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client->clear();
    sp<IRemoteDisplay> display = startSession();
    c.trigger(display);
    ASSERT_TRUE(client->waitFor(DisplayEvent::kError, 1, kWaitNs));
    EXPECT_EQ(client->events(DisplayEvent::kError)[0].error, 1);
    EXPECT_EQ(logCount(c.level, kSessionTag, c.log), 1u);
  }
}

TEST_F(QastSessionTest, IdrRequestBeforeTheEncoderExistsChangesNothing) {
  sp<IRemoteDisplay> display = playingSession();
  ASSERT_TRUE(rtsp->idr());
  ASSERT_TRUE(waitForLog(ANDROID_LOG_WARN, kPipelineTag,
                         "Request IDR came, video encoder needs to be created first"));
  ASSERT_TRUE(settle(display));
  EXPECT_EQ(client->count(DisplayEvent::kError), 0u);
  EXPECT_EQ(playState(display), 4);
}

TEST_F(QastSessionTest, UnknownCodesAreIgnored) {
  sp<IRemoteDisplay> display = playingSession();
  ASSERT_TRUE(settle(display));
  sp<QastSession> session = QastSessionTestPeer::of(display);
  size_t calls = rtsp->calls().size();
  size_t events = client->events().size();
  log.clear();
  for (uint32_t what : {13u, 18u, 20u, 0xFFFFFFFFu}) QastSessionTestPeer::post(session, what);
  ASSERT_TRUE(settle(display));
  for (const LogLine& line : log.lines()) {
    EXPECT_NE(line.tag, kSessionTag) << line.text;
    EXPECT_NE(line.tag, kPipelineTag) << line.text;
  }
  EXPECT_EQ(rtsp->calls().size(), calls);
  EXPECT_EQ(client->events().size(), events);
  EXPECT_EQ(playState(display), 4);
}

TEST_F(QastSessionTest, SinkMessagesBeforeSetupLeaveTheSessionWhole) {
  sp<IRemoteDisplay> display = startSession();
  ASSERT_TRUE(rtsp->pause());
  ASSERT_TRUE(rtsp->play());
  ASSERT_TRUE(waitForLog(ANDROID_LOG_ERROR, kSessionTag, "Media pipe start failed"));
  ASSERT_TRUE(rtsp->pause());
  ASSERT_TRUE(rtsp->idr());
  ASSERT_TRUE(returnsWithin([&] { display->dispose(); }, std::chrono::seconds(5)));
  EXPECT_EQ(client->count(DisplayEvent::kDisconnected), 1u);
}

}  // namespace
}  // namespace qast_test
