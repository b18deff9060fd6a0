#ifndef QAST_TESTS_SUPPORT_SESSIONFIXTURE_H
#define QAST_TESTS_SUPPORT_SESSIONFIXTURE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <binder/IRemoteDisplay.h>
#include <binder/testing/RecordingClient.h>
#include <frameserver/testing/ScriptedFrameServer.h>
#include <rtsp/QastRtspTypes.h>
#include <rtsp/testing/ScriptedRtspBackend.h>
#include <utils/Log.h>
#include <utils/RefBase.h>
#include <utils/Timers.h>
#include <utils/testing/LogCapture.h>

#include "tests/support/FreePorts.h"
#include "support/host/Sysroot.h"

namespace qast_test {

// Bounded waits for what the session does on its own threads: long enough
// for a loaded machine under a sanitizer, short enough that a hang fails.
constexpr android::nsecs_t kWaitNs = 10000000000LL;

extern const char kSessionTag[];   // "QastSession"
extern const char kPipelineTag[];  // "QastMediaPipeline"
extern const char kInterfaceAddress[];  // "127.0.0.1:7236"

// The SETUP record of most tests: sink 127.0.0.1 at the RTP port of
// sampleSinkPorts() (its RTCP port follows, by rule 1 with a sink RTCP port
// of 0), the local RTCP port given, 1280x720 at 30/1, LPCM at 48 kHz, and the
// EDID given (which must outlive the record).
norla::qast::QastRtspSinkInfo sampleSinkInfo(const std::vector<uint8_t>& edid,
                                             uint16_t localRtcpPort);

// Registers the frame server as "hwc.qast"; null leaves the name unregistered.
void registerFrameServer(const android::sp<android::testing::ScriptedFrameServer>& server);

// The platform around a session: a frame server registered as "hwc.qast",
// the scripted RTSP library, seeded properties, a system root holding
// etc/qast/qast.conf, a recording client and a capture of the log.
class SessionFixture : public ::testing::Test {
 protected:
  SessionFixture();
  ~SessionFixture() override;
  // Disposes of every session that is still alive: after SETUP the pipeline
  // keeps its session until the teardown, as on the device.
  void TearDown() override;

  // getRemoteDisplay with the fixture's client; the platform's reference.
  android::sp<android::IRemoteDisplay> createSession(
      const char* interfaceAddress = kInterfaceAddress);
  // createSession, then waits until the RTSP library was started.
  android::sp<android::IRemoteDisplay> startSession(
      const char* interfaceAddress = kInterfaceAddress);

  // sampleSinkInfo with the sample EDID, which the fixture owns, and the
  // fixture's local RTCP port.
  norla::qast::QastRtspSinkInfo sinkInfo() { return sampleSinkInfo(edid, localRtcpPort); }
  // The sink's SETUP; true once the session logged the pipeline's outcome.
  bool setup(const norla::qast::QastRtspSinkInfo& info);
  bool setup() { return setup(sinkInfo()); }
  // The sink's PLAY; true once the client heard of one more connection.
  bool play();
  // startSession, setup and play.
  android::sp<android::IRemoteDisplay> playingSession();

  // True once every callback the RTSP library queued has returned and the
  // session's looper has handled everything queued before.
  bool settle(const android::sp<android::IRemoteDisplay>& display);

  size_t logCount(int level, const char* tag, const std::string& text) const;
  // Waits until at least count such lines were logged.
  bool waitForLog(int level, const char* tag, const std::string& text, size_t count = 1) const;
  // The sequence number of the first such line, or 0.
  uint64_t logSequence(int level, const char* tag, const std::string& text) const;

  ScopedSysroot sysroot;
  android::testing::LogCapture log;
  android::sp<android::testing::RecordingClient> client;
  android::sp<norla::qast::testing::ScriptedRtspBackend> rtsp;
  android::sp<android::testing::ScriptedFrameServer> frameServer;
  std::vector<uint8_t> edid;
  // Free when the fixture was made, for the session's own RTCP socket.
  const uint16_t localRtcpPort;

 private:
  std::vector<android::wp<android::IRemoteDisplay>> mSessions;
};

}  // namespace qast_test

#endif
