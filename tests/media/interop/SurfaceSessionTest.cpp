// A whole session on the surface path: the frame server reports frame type
// 0, the test renders frames into the surface the client was given, and the
// RTP stream that reaches the loopback receiver is read back and decoded.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <audio/testing/AudioRecordControl.h>
#include <binder/IRemoteDisplay.h>
#include <binder/testing/RecordingClient.h>
#include <frameserver/FrameInfo.h>
#include <frameserver/testing/FrameContent.h>
#include <frameserver/testing/ScriptedFrameServer.h>
#include <graphics/GraphicBuffer.h>
#include <graphics/gralloc.h>
#include <graphics/testing/GraphicsControl.h>
#include <mediafw/SurfaceMediaSource.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>
#include <utils/Log.h>

#include "tests/support/PipelineTestSupport.h"
#include "support/host/ProcessState.h"
#include "tests/support/SessionFixture.h"
#include "support/host/Sysroot.h"
#include "tests/support/TsCapture.h"
#include "support/streamcheck/TsReader.h"
#include "tests/support/h264/EncoderHarness.h"
#include "tests/support/h264/Ffmpeg.h"
#include "tests/support/h264/SurfacePicture.h"

namespace qast_test {
namespace {

using android::IRemoteDisplay;
using android::sp;
using android::testing::DisplayEvent;
using android::testing::ScriptedFrameServer;
using android::testing::SurfaceMediaSourceControl;

// Runs whole sessions in which frames rendered into the client's surface travel through the
// repeater and the encoder to a loopback receiver. Each frame carries its index in its picture, so
// after decoding the test can tell which frame a unit shows and compare it with the expected
// picture. The first test also checks how idle time is filled with repeats and that buffers are
// given back after dispose. The second switches the frame type back and forth and checks that the
// repeater stops and starts again.
const uint16_t kVideoPid = 0x1011;
const uint32_t kWidth = 1280;
const uint32_t kHeight = 720;

// queued holds the indices of the frames the surface accepted, in order, and the first test later
// looks for each of them in the decoded stream.
class SurfaceSessionTest : public SessionFixture {
 protected:
  // Renders count frames from index on, at 30 fps, into the surface.
  void render(const sp<android::SurfaceMediaSource>& surface, uint64_t index, int count) {
    // Sleeping until absolute times keeps the pace at 33333 us a frame whatever queueFrame takes;
    // after a slow call the next sleeps are short or none until the schedule is met again.
    auto next = std::chrono::steady_clock::now();
    for (int k = 0; k < count; ++k) {
      const uint64_t frame = index + uint64_t(k);
      android::status_t err = SurfaceMediaSourceControl::queueFrame(
          surface,
          [frame](uint8_t* p, size_t stride, uint32_t w, uint32_t h) {
            android::testing::renderSurfaceFrame(frame, p, stride, w, h, false);
          },
          100000000);
      // A refused frame isn't recorded, but it still uses up its index and its slot in time.
      if (err == android::OK) queued.push_back(frame);
      next += std::chrono::microseconds(33333);
      std::this_thread::sleep_until(next);
    }
  }
  std::vector<uint64_t> queued;
};

TEST_F(SurfaceSessionTest, RenderedFramesAndIdleRepeatsReachTheSink) {
  android::testing::AudioRecordControl::failInitCheck(-19);
  frameServer->setFrameFormat(ScriptedFrameServer::nv12Format(kWidth, kHeight, 60, 0, 0, 0));
  // Counted before the session exists, so the check after dispose measures only what the session
  // itself left behind.
  const size_t nv12Before =
      android::testing::liveGraphicBufferCount(android::HAL_PIXEL_FORMAT_NV12);

  TsCapture capture;
  norla::qast::QastRtspSinkInfo info = sinkInfo();
  info.sinkIp = capture.sinkIp();
  info.sinkRtpPort = capture.rtpPort();
  info.localRtcpPort = 0;
  info.width = kWidth;
  info.height = kHeight;
  info.fpsNum = 30;
  info.fpsDen = 1;

  sp<IRemoteDisplay> display = startSession();
  ASSERT_TRUE(setup(info));
  ASSERT_TRUE(play());
  // The connected event brings the producer end that the client would draw to; the control looks
  // up the media source behind it, which is what render() feeds.
  std::vector<DisplayEvent> connected = client->events(DisplayEvent::kConnected);
  ASSERT_EQ(connected.size(), 1u);
  sp<android::SurfaceMediaSource> surface =
      SurfaceMediaSourceControl::sourceFor(connected[0].producer);
  ASSERT_NE(surface, nullptr);
  // Frames are rendered only once the repeater runs.
  ASSERT_TRUE(waitForLog(android::ANDROID_LOG_INFO, "FrameRepeater", "start"));

  // Two seconds of frames 0 to 59, one second with nothing new, then frames 60 to 89. The last
  // short sleep lets the tail of the stream get out before dispose.
  render(surface, 0, 60);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  render(surface, 60, 30);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // dispose runs on its own thread so that its duration can be checked against ten seconds. The
  // lambda copies the pointer and so holds its own reference.
  std::future<void> disposed = std::async(std::launch::async, [display] { display->dispose(); });
  ASSERT_EQ(disposed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  ASSERT_TRUE(client->waitFor(DisplayEvent::kDisconnected, 1, kWaitNs));
  // The stream is read back only after the capture has everything that was sent.
  ASSERT_TRUE(capture.waitForSent());

  EXPECT_EQ(log.count(android::ANDROID_LOG_ERROR, "VAH264Encoder",
                      "Output buffer still held at stop, keeping buffer group"),
            0u);
  // After the session has ended no surface buffer may still be held by a reader, and the NV12
  // buffers must be back at the count from before.
  EXPECT_EQ(SurfaceMediaSourceControl::countersOf(surface).outstanding, 0u);
  EXPECT_EQ(android::testing::liveGraphicBufferCount(android::HAL_PIXEL_FORMAT_NV12),
            nv12Before);
  EXPECT_EQ(android::testing::openGpuDeviceCount(), 0u);

  RtpReport rtp = capture.rtpReport();
  EXPECT_TRUE(rtp.faults.empty()) << rtp.faultText();
  TsReport ts = capture.report();
  EXPECT_TRUE(ts.faults.empty()) << ts.faultText();

  std::vector<const TsPes*> video = ts.pesOf(kVideoPid);
  ASSERT_GT(video.size(), 60u);
  std::vector<std::vector<uint8_t>> units;
  for (const TsPes* pes : video) units.push_back(pes->payload);
  TempDir dir;
  const std::string path = dir.path() + "/surface.h264";
  ASSERT_TRUE(h264::writeStream(path, units));
  std::vector<h264::DecodedPicture> decoded;
  std::string why;
  ASSERT_TRUE(h264::ffmpegDecode(path, kWidth, kHeight, &decoded, &why)) << why;
  // One picture per PES packet: from here on the same k addresses decoded, indices and video.
  ASSERT_EQ(decoded.size(), units.size());

  std::map<int64_t, h264::Visible> expected;
  std::vector<int64_t> indices;
  for (size_t k = 0; k < decoded.size(); ++k) {
    const h264::DecodedPicture& p = decoded[k];
    // The luma plane has no padding, so its width also serves as its stride. A negative result
    // means no index could be read.
    const int64_t index = android::testing::readFrameIndex(p.y.data(), p.width, p.width, p.height);
    ASSERT_GE(index, 0) << k;
    if (!indices.empty()) {
      // Equal indices are allowed, since the repeater sends a frame again when nothing new
      // arrives; a step back would mean wrong order.
      ASSERT_GE(index, indices.back()) << k;
    }
    indices.push_back(index);
    // The expected picture is built once per index and shared by its repeats. The keys also record
    // which frames arrived, which the search for missing ones uses.
    auto it = expected.find(index);
    if (it == expected.end()) {
      it = expected.emplace(index, h264::plainBlitPicture(uint64_t(index), kWidth, kHeight)).first;
    }
    EXPECT_TRUE(h264::samePicture(it->second, p, &why)) << why << " unit " << k;
  }

  // Every queued frame is there, unless the repeater refused it as late.
  const size_t late =
      log.count(android::ANDROID_LOG_INFO, "FrameRepeater", "Got frame late, will delay or drop");
  // If 90 frames were queued and 88 were seen, missing is 2, and the log must hold at least two
  // late messages to account for them.
  size_t missing = 0;
  for (uint64_t q : queued) {
    if (expected.find(int64_t(q)) == expected.end()) ++missing;
  }
  EXPECT_LE(missing, late);
  EXPECT_GE(queued.size(), 80u);

  // The idle second: repeats of frame 59, each 6 slots of 60/1 (9000 ticks
  // of 90 kHz) after the one before.
  std::vector<uint64_t> idlePts;
  // Collects the time stamps of every unit that shows frame 59, the original and its repeats.
  for (size_t k = 0; k < video.size(); ++k) {
    if (indices[k] == 59 && video[k]->hasPts) idlePts.push_back(video[k]->pts);
  }
  ASSERT_GE(idlePts.size(), 6u);
  size_t steps = 0;
  // The gap from the first stamp to the second and the last gap are left out, so only steady
  // repeats are measured. With six stamps k runs over 2, 3 and 4, which gives just the three steps
  // demanded below.
  for (size_t k = 2; k + 1 < idlePts.size(); ++k) {
    EXPECT_EQ(idlePts[k] - idlePts[k - 1], 9000u) << k;
    ++steps;
  }
  EXPECT_GE(steps, 3u);
}

TEST_F(SurfaceSessionTest, RebuildsFromSurfaceToFrameServerAndBackReuseTheRepeater) {
  android::testing::AudioRecordControl::failInitCheck(-19);
  frameServer->setFrameFormat(ScriptedFrameServer::nv12Format(320, 240, 30, 0, 0, 0));
  TsCapture capture;
  norla::qast::QastRtspSinkInfo info = sinkInfo();
  info.sinkIp = capture.sinkIp();
  info.sinkRtpPort = capture.rtpPort();
  info.localRtcpPort = 0;
  info.width = 320;
  info.height = 240;
  sp<IRemoteDisplay> display = startSession();
  ASSERT_TRUE(setup(info));
  ASSERT_TRUE(play());
  ASSERT_TRUE(waitForLog(android::ANDROID_LOG_INFO, "FrameRepeater", "start"));
  // The last argument is the frame type: 1 moves the session to the frame server path, which must
  // stop the repeater, and 0 brings it back to the surface.
  ASSERT_EQ(frameServer->changeFormat(ScriptedFrameServer::nv12Format(320, 240, 30, 0, 0, 1)), 0);
  ASSERT_TRUE(waitForLog(android::ANDROID_LOG_INFO, "FrameRepeater", "stop"));
  ASSERT_EQ(frameServer->changeFormat(ScriptedFrameServer::nv12Format(320, 240, 30, 0, 0, 0)), 0);
  // The log still has the first start message, so the return to the surface shows only as a second
  // one.
  ASSERT_TRUE(waitForLog(android::ANDROID_LOG_INFO, "FrameRepeater", "start", 2));
  // Fetched after the second start, so that it is the surface of the rebuilt path.
  sp<android::SurfaceMediaSource> surface = SurfaceMediaSourceControl::lastCreated();
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(SurfaceMediaSourceControl::queueFrame(surface, nullptr, kWaitNs), android::OK);
  // A read on this surface shows that the restarted repeater really takes its frames from it.
  EXPECT_TRUE(eventually([&] { return SurfaceMediaSourceControl::countersOf(surface).read >= 1; }));
  // The repeater logs this when it is given a source while still running, so stop has to come
  // before setSource in each rebuild.
  EXPECT_EQ(log.count(android::ANDROID_LOG_ERROR, "FrameRepeater",
                      "mStarted shouldn't be true before calling setSource"),
            0u);
  std::future<void> disposed = std::async(std::launch::async, [display] { display->dispose(); });
  ASSERT_EQ(disposed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
}  // namespace qast_test
