/*
 * Surrounds a session with a scripted platform and drives it the way a sink would, through start,
 * SETUP and PLAY. The constructor puts the frame server, RTSP library, properties and
 * configuration file in place, so they are ready before a test creates a session. The driving
 * methods note a count before they act and wait for it to rise, so an earlier event of the same
 * kind cannot satisfy them. Sessions are remembered only weakly, and TearDown disposes of those
 * still alive once latched scripts are released.
 */
#include "tests/support/SessionFixture.h"

#include <binder/IServiceManager.h>
#include <binder/testing/ServiceManager.h>
#include <utils/String16.h>
#include <utils/String8.h>
#include <utils/testing/Properties.h>

#include "media/RemoteDisplayEntry.h"
#include "support/host/ProcessState.h"
#include "support/edid/EdidSamples.h"
#include "tests/support/SessionTestPeer.h"

namespace qast_test {

using android::sp;
using android::testing::DisplayEvent;
using android::testing::LogLine;
using norla::qast::testing::RtspCall;

const char kSessionTag[] = "QastSession";
const char kPipelineTag[] = "QastMediaPipeline";
const char kInterfaceAddress[] = "127.0.0.1:7236";

namespace {
const char kPackageName[] = "com.example.cast";
}  // namespace

norla::qast::QastRtspSinkInfo sampleSinkInfo(const std::vector<uint8_t>& edid,
                                             uint16_t localRtcpPort) {
  norla::qast::QastRtspSinkInfo info;
  info.sinkIp = "127.0.0.1";
  info.sinkRtpPort = sampleSinkPorts().rtpPort();
  info.localRtcpPort = localRtcpPort;
  info.sinkRtcpPort = 0;
  info.rtcpPortRule = 1;
  info.audioMode = 0;
  info.lpcmSampleRate = 48000;
  info.width = 1280;
  info.height = 720;
  info.fpsNum = 30;
  info.fpsDen = 1;
  // The record only borrows these bytes, so a change that reallocates the vector leaves the
  // pointer dangling as surely as its destruction does.
  info.edid = edid.data();
  // The field has 16 bits, so the EDID must stay below 65536 bytes.
  info.edidLength = uint16_t(edid.size());
  return info;
}

void registerFrameServer(const sp<android::testing::ScriptedFrameServer>& server) {
  const android::String16 name("hwc.qast");
  if (server != nullptr) {
    android::defaultServiceManager()->addService(name, server);
  } else {
    android::testing::removeService(name);
  }
}

SessionFixture::SessionFixture()
    : client(new android::testing::RecordingClient),
      rtsp(new norla::qast::testing::ScriptedRtspBackend),
      frameServer(new android::testing::ScriptedFrameServer),
      edid(sampleEdid()),
      localRtcpPort(releasedUdpPort()) {
  registerFrameServer(frameServer);
  rtsp->install();
  android::testing::setProperty("media.qast.enabled", "false");
  android::testing::setProperty("qast.video.renegotiation.enable", "true");
  android::testing::setProperty("qast.abr.enable", "false");
  android::testing::setProperty("qast.media.statistics", "0");
  sysroot.writeFile("etc/qast/qast.conf", "# Audio settings\nAudioBitRate=192000\n");
}

SessionFixture::~SessionFixture() {
  // Scripts still latched would keep a session's looper waiting for ever.
  norla::qast::testing::ScriptedRtspBackend::releaseAll();
}

void SessionFixture::TearDown() {
  norla::qast::testing::ScriptedRtspBackend::releaseAll();
  // Overrides whatever teardown result the test scripted, so the disposals below meet a teardown
  // that succeeds and is reported.
  rtsp->setResult(RtspCall::kRequestTeardown, 0);
  rtsp->setTeardownReported(true);
  for (const android::wp<android::IRemoteDisplay>& weak : mSessions) {
    // Promotion gives null once the last strong reference has gone; such a session needs no
    // disposal.
    sp<android::IRemoteDisplay> display = weak.promote();
    if (display != nullptr) display->dispose();
  }
  mSessions.clear();
}

sp<android::IRemoteDisplay> SessionFixture::createSession(const char* interfaceAddress) {
  sp<android::IRemoteDisplay> display = getRemoteDisplay(
      android::String16(kPackageName), android::String8(interfaceAddress), client);
  if (display != nullptr) mSessions.push_back(display);
  return display;
}

sp<android::IRemoteDisplay> SessionFixture::startSession(const char* interfaceAddress) {
  // Taken before the session exists, because the library may be started on another thread before
  // createSession returns. After two earlier starts, the wait below is for the third.
  size_t started = rtsp->count(RtspCall::kStart);
  sp<android::IRemoteDisplay> display = createSession(interfaceAddress);
  // An expectation records the failure but lets the test go on, so callers can still receive null
  // from here.
  EXPECT_NE(display, nullptr);
  EXPECT_TRUE(rtsp->waitForCall(RtspCall::kStart, started + 1, kWaitNs));
  return display;
}

bool SessionFixture::setup(const norla::qast::QastRtspSinkInfo& info) {
  // Counts successes and failures together, so setup also returns true after a failed
  // initialization. A test that needs success must check for it separately.
  auto outcomes = [this] {
    return logCount(android::ANDROID_LOG_INFO, kSessionTag, "Media pipe initialized successfully") +
           logCount(android::ANDROID_LOG_ERROR, kSessionTag, "Media pipe initialization failed");
  };
  size_t before = outcomes();
  if (!rtsp->setup(info)) return false;
  return eventually([&] { return outcomes() > before; });
}

bool SessionFixture::play() {
  // Read before PLAY is sent, since the client may hear of the connection before the call returns.
  size_t before = client->count(DisplayEvent::kConnected);
  if (!rtsp->play()) return false;
  return client->waitFor(DisplayEvent::kConnected, before + 1, kWaitNs);
}

sp<android::IRemoteDisplay> SessionFixture::playingSession() {
  sp<android::IRemoteDisplay> display = startSession();
  EXPECT_TRUE(setup());
  EXPECT_TRUE(play());
  return display;
}

bool SessionFixture::settle(const sp<android::IRemoteDisplay>& display) {
  // The RTSP queue is drained first because its callbacks may post to the looper. The empty
  // function is then queued behind those messages, and its answer shows that they were handled.
  if (!rtsp->waitIdle(kWaitNs)) return false;
  sp<norla::qast::QastSession> session = norla::qast::QastSessionTestPeer::of(display);
  return session != nullptr && norla::qast::QastSessionTestPeer::runOnLooper(session, [] {});
}

size_t SessionFixture::logCount(int level, const char* tag, const std::string& text) const {
  return log.count(level, tag, text);
}

bool SessionFixture::waitForLog(int level, const char* tag, const std::string& text,
                                size_t count) const {
  return eventually([&] { return logCount(level, tag, text) >= count; });
}

uint64_t SessionFixture::logSequence(int level, const char* tag, const std::string& text) const {
  // Level, tag and the whole text must be equal; a line that merely contains the text is passed
  // over.
  for (const LogLine& line : log.lines()) {
    if (line.level == level && line.tag == tag && line.text == text) return line.sequence;
  }
  return 0;
}

}  // namespace qast_test
