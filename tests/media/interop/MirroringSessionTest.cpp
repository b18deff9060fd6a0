// A whole mirroring session on the stand-ins: the scripted RTSP library
// sets the session up and plays it, the frame server delivers frames in real
// time, the sink asks for an IDR and the screen changes size mid-stream. The
// RTP stream that reaches the loopback receiver is read back and decoded.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <audio/testing/AudioRecordControl.h>
#include <binder/IRemoteDisplay.h>
#include <binder/testing/RecordingClient.h>
#include <frameserver/FrameInfo.h>
#include <frameserver/testing/FrameContent.h>
#include <frameserver/testing/ScriptedFrameServer.h>
#include <utils/Log.h>
#include <videoencoder/VideoEncoderDefs.h>
#include <videoencoder/testing/VideoEncoderControl.h>

#include "tests/support/PipelineTestSupport.h"
#include "support/host/ProcessState.h"
#include "tests/support/SessionFixture.h"
#include "support/host/Sysroot.h"
#include "tests/support/TsCapture.h"
#include "support/streamcheck/TsReader.h"
#include "tests/support/h264/EncoderHarness.h"
#include "tests/support/h264/Ffmpeg.h"
#include "tests/support/h264/H264Reader.h"

namespace qast_test {
namespace {

using android::IRemoteDisplay;
using android::sp;
using android::testing::DisplayEvent;
using android::testing::FrameServerCounters;
using android::testing::ScriptedFrameServer;
using android::testing::VideoEncoderCall;

const uint16_t kVideoPid = 0x1011;
// 100 ms of the 27 MHz system clock.
const int64_t kMaxPcrGap = 2700000;

struct Segment {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<std::vector<uint8_t>> units;
  std::vector<bool> idr;
};

// The SPS size of an access unit, or 0 by 0 when it carries no SPS.
void spsSize(const std::vector<uint8_t>& unit, uint32_t* width, uint32_t* height) {
  *width = 0;
  *height = 0;
  for (const h264::Nal& nal : h264::splitAnnexB(unit)) {
    if (nal.type != 7) continue;
    h264::Sps sps = h264::parseSps(nal.rbsp);
    if (sps.valid) {
      *width = sps.width();
      *height = sps.height();
    }
  }
}

bool isIdr(const std::vector<uint8_t>& unit) {
  for (const h264::Nal& nal : h264::splitAnnexB(unit)) {
    if (nal.type == 5) return true;
  }
  return false;
}

// Decodes the segment with the reader of tests/support and with ffmpeg, and
// checks that every picture is the frame whose index it shows; appends the
// indices in order.
void checkSegment(const Segment& segment, const std::string& path,
                  std::vector<int64_t>* indices) {
  SCOPED_TRACE(std::to_string(segment.width) + "x" + std::to_string(segment.height));
  h264::PcmDecoder decoder;
  std::vector<h264::DecodedPicture> own;
  for (size_t k = 0; k < segment.units.size(); ++k) {
    h264::DecodedPicture picture;
    h264::AccessUnitInfo info;
    ASSERT_TRUE(decoder.decode(segment.units[k], &picture, &info)) << decoder.error() << " " << k;
    own.push_back(picture);
  }
  ASSERT_TRUE(h264::writeStream(path, segment.units));
  std::vector<h264::DecodedPicture> decoded;
  std::string why;
  ASSERT_TRUE(h264::ffmpegDecode(path, segment.width, segment.height, &decoded, &why)) << why;
  ASSERT_EQ(decoded.size(), segment.units.size());
  for (size_t k = 0; k < decoded.size(); ++k) {
    const h264::DecodedPicture& p = decoded[k];
    ASSERT_EQ(p.width, segment.width);
    ASSERT_EQ(p.height, segment.height);
    int64_t index = android::testing::readFrameIndex(p.y.data(), p.width, p.width, p.height);
    ASSERT_GE(index, 0) << k;
    h264::Visible expected = h264::movingBoxPicture(uint64_t(index), p.width, p.height);
    EXPECT_TRUE(h264::samePicture(expected, p, &why)) << why << " unit " << k;
    EXPECT_TRUE(h264::samePicture(expected, own[k], &why)) << why << " unit " << k;
    indices->push_back(index);
  }
}

class MirroringSessionTest : public SessionFixture {};

TEST_F(MirroringSessionTest, ScreenStreamsAcrossAnIdrRequestAndASizeChange) {
  // Without audio the PCR follows the video clock alone.
  android::testing::AudioRecordControl::failInitCheck(-19);
  const android::FrameInfo first = ScriptedFrameServer::nv12Format(320, 240, 30);
  const android::FrameInfo second = ScriptedFrameServer::nv12Format(416, 240, 30);
  frameServer->setFrameFormat(first);
  frameServer->setContent(android::testing::FrameContentMode::kMovingBox);
  frameServer->setRealTime(true);
  android::testing::clearVideoEncoderCalls();

  TsCapture capture;
  norla::qast::QastRtspSinkInfo info = sinkInfo();
  info.sinkIp = capture.sinkIp();
  info.sinkRtpPort = capture.rtpPort();
  info.localRtcpPort = 0;
  info.width = 320;
  info.height = 240;
  info.fpsNum = 30;
  info.fpsDen = 1;

  sp<IRemoteDisplay> display = startSession();
  ASSERT_TRUE(setup(info));
  EXPECT_EQ(logCount(android::ANDROID_LOG_ERROR, kPipelineTag,
                     "Could not open submix device for recording: -19"),
            1u);
  ASSERT_TRUE(play());
  ASSERT_TRUE(capture.waitForPackets(2000));
  ASSERT_TRUE(eventually([] { return encoderOutputsSince(0) >= 20; }));

  // The encoder asks for IDRs of its own too: the sink's request is the
  // first one logged after this.
  const size_t callsBeforeIdr = android::testing::videoEncoderCalls().size();
  ASSERT_TRUE(rtsp->idr());
  ASSERT_TRUE(eventually([callsBeforeIdr] {
    std::vector<VideoEncoderCall> calls = android::testing::videoEncoderCalls();
    for (size_t k = callsBeforeIdr; k < calls.size(); ++k) {
      if (calls[k].op == VideoEncoderCall::kSetConfig &&
          calls[k].type == android::VideoConfigTypeIDRRequest) {
        return true;
      }
    }
    return false;
  }));
  ASSERT_TRUE(eventually([callsBeforeIdr] { return encoderOutputsSince(callsBeforeIdr) >= 15; }));

  ASSERT_TRUE(capture.waitForSent());
  const size_t reportPacket = capture.packets();
  const size_t callsBeforeChange = android::testing::videoEncoderCalls().size();
  ASSERT_EQ(frameServer->changeFormat(second), 0);
  ASSERT_TRUE(eventually([callsBeforeChange] { return encoderOutputsSince(callsBeforeChange) >= 30; }));

  std::future<void> disposed =
      std::async(std::launch::async, [display] { display->dispose(); });
  ASSERT_EQ(disposed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  ASSERT_TRUE(client->waitFor(DisplayEvent::kDisconnected, 1, kWaitNs));
  ASSERT_TRUE(capture.waitForSent());

  // Every handle back with the frame server, none twice.
  EXPECT_TRUE(frameServer->waitForCounters(
      [](const FrameServerCounters& c) { return c.outstanding == 0; }, kWaitNs));
  FrameServerCounters counters = frameServer->counters();
  EXPECT_GT(counters.delivered, 0u);
  EXPECT_EQ(counters.returnedTwice, 0u);
  EXPECT_EQ(counters.unknownHandle, 0u);
  EXPECT_EQ(log.count(android::ANDROID_LOG_ERROR, "VAH264Encoder",
                      "Output buffer still held at stop, keeping buffer group"),
            0u);

  // RTP: one SSRC, payload type 33 and no sequence gap (the reader's faults).
  RtpReport rtp = capture.rtpReport();
  EXPECT_TRUE(rtp.faults.empty()) << rtp.faultText();
  ASSERT_FALSE(rtp.packets.empty());
  for (const RtpPacketRecord& p : rtp.packets) {
    ASSERT_EQ(p.ssrc, rtp.packets[0].ssrc);
    ASSERT_EQ(p.payloadType, 33);
  }

  // TS: no fault, continuity on every PID included.
  TsReport ts = capture.report();
  EXPECT_TRUE(ts.faults.empty()) << ts.faultText();

  // The access units, split where the new chain's first unit names the new
  // size.
  std::vector<const TsPes*> video = ts.pesOf(kVideoPid);
  ASSERT_FALSE(video.empty());
  Segment segments[2];
  size_t rebuiltAt = SIZE_MAX;  // TS packet of the new chain's first unit
  for (const TsPes* pes : video) {
    uint32_t w = 0, h = 0;
    spsSize(pes->payload, &w, &h);
    int s = rebuiltAt == SIZE_MAX ? 0 : 1;
    if (s == 0 && pes->firstPacket >= reportPacket && w == second.width && h == second.height) {
      rebuiltAt = pes->firstPacket;
      s = 1;
    }
    if (segments[s].units.empty()) {
      ASSERT_NE(w, 0u) << "a chain starts without its parameter sets";
      segments[s].width = w;
      segments[s].height = h;
    }
    segments[s].units.push_back(pes->payload);
    segments[s].idr.push_back(isIdr(pes->payload));
  }
  ASSERT_NE(rebuiltAt, SIZE_MAX) << "no unit of the new size";
  EXPECT_EQ(segments[0].width, first.width);
  EXPECT_EQ(segments[0].height, first.height);
  EXPECT_EQ(segments[1].width, second.width);

  // The PMT steps at the rebuild and only there.
  ASSERT_FALSE(ts.pmts.empty());
  const uint8_t firstVersion = ts.pmts.front().version;
  uint8_t version = firstVersion;
  for (const TsPmt& pmt : ts.pmts) {
    if (pmt.version == version) continue;
    EXPECT_GE(pmt.packet, reportPacket) << "version changed before the rebuild";
    EXPECT_EQ(pmt.version, uint8_t((version + 1) & 31));
    version = pmt.version;
  }
  EXPECT_NE(version, firstVersion);

  // PCR: never backwards, and at most 100 ms apart outside the rebuild.
  ASSERT_GE(ts.pcrs.size(), 2u);
  for (size_t k = 1; k < ts.pcrs.size(); ++k) {
    const TsPcr& a = ts.pcrs[k - 1];
    const TsPcr& b = ts.pcrs[k];
    ASSERT_LT(b.extension, 300);
    ASSERT_GE(b.value27MHz(), a.value27MHz()) << "PCR " << k;
    bool inRebuild = b.packet >= reportPacket && a.packet <= rebuiltAt;
    if (!inRebuild) {
      EXPECT_LE(int64_t(b.value27MHz() - a.value27MHz()), kMaxPcrGap) << "PCR " << k;
    }
  }

  // The IDR request: the encoder's first frame after it came out as an IDR,
  // and the first chain's stream has its IDRs where the encoder made them.
  std::vector<VideoEncoderCall> calls = android::testing::videoEncoderCalls();
  uint64_t idrEncoder = 0;
  size_t requestAt = SIZE_MAX;
  for (size_t k = callsBeforeIdr; k < calls.size() && requestAt == SIZE_MAX; ++k) {
    if (calls[k].op == VideoEncoderCall::kSetConfig &&
        calls[k].type == android::VideoConfigTypeIDRRequest) {
      requestAt = k;
      idrEncoder = calls[k].encoder;
    }
  }
  ASSERT_NE(requestAt, SIZE_MAX);
  std::vector<bool> syncOutputs;  // of the encoder, in order
  size_t requested = SIZE_MAX;    // its first output encoded after the request
  bool encodedAfter = false;
  for (size_t k = 0; k < calls.size(); ++k) {
    const VideoEncoderCall& c = calls[k];
    if (c.encoder != idrEncoder) continue;
    if (k > requestAt && c.op == VideoEncoderCall::kEncode) encodedAfter = true;
    if (c.op != VideoEncoderCall::kGetOutput || c.result != android::ENCODE_SUCCESS ||
        c.value == 0) {
      continue;
    }
    if (encodedAfter && requested == SIZE_MAX) requested = syncOutputs.size();
    android::VideoEncOutputBuffer out = c.as<android::VideoEncOutputBuffer>();
    syncOutputs.push_back((out.flag & android::ENCODE_BUFFERFLAG_SYNCFRAME) != 0);
  }
  ASSERT_LT(requested, syncOutputs.size());
  EXPECT_TRUE(syncOutputs[requested]);
  // The stream carries the units the encoder made, in order; the last one
  // or two may have been made after the writer stopped reading.
  ASSERT_LT(requested, segments[0].units.size());
  ASSERT_LE(segments[0].units.size(), syncOutputs.size());
  for (size_t k = 0; k < segments[0].units.size(); ++k) {
    EXPECT_EQ(segments[0].idr[k], bool(syncOutputs[k])) << k;
  }
  EXPECT_TRUE(segments[1].idr[0]);

  // Every picture is the frame it names, and the names never go back.
  TempDir dir;
  std::vector<int64_t> indices;
  checkSegment(segments[0], dir.path() + "/before.h264", &indices);
  checkSegment(segments[1], dir.path() + "/after.h264", &indices);
  for (size_t k = 1; k < indices.size(); ++k) {
    ASSERT_GE(indices[k], indices[k - 1]) << k;
  }
}

}  // namespace
}  // namespace qast_test
