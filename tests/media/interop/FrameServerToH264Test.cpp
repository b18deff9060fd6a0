// The scripted frame server feeds the frame-server video source, which
// feeds the H.264 encoder; ffmpeg decodes what comes out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <frameserver/testing/FrameContent.h>
#include <frameserver/testing/ScriptedFrameServer.h>
#include <utils/testing/Time.h>

#include "media/HwcVideoSource.h"
#include "media/SyncedClock.h"
#include "media/Timestamper.h"
#include "media/VAH264Encoder.h"
#include "support/host/Sysroot.h"
#include "tests/media/interop/EncodedUnits.h"
#include "tests/support/h264/EncoderHarness.h"
#include "tests/support/h264/Ffmpeg.h"

namespace norla {
namespace qast {
namespace {

using android::sp;
using android::testing::ScriptedFrameServer;

constexpr int64_t kT0 = 5000000000000LL;

struct Case {
  uint32_t width, height, cropLeft, cropTop;
};

class FrameServerToH264 : public ::testing::TestWithParam<Case> {};

TEST_P(FrameServerToH264, EveryUnitDecodesToTheFrameItsIndexNames) {
  const Case& c = GetParam();
  // Frozen time: frames arrive exactly on the grid, and no slot passes
  // without one, so the chain has no repeats.
  android::testing::freezeMonotonicTime(kT0);
  sp<SyncedClock> clock = new SyncedClock;
  sp<Timestamper> timestamper = new Timestamper;
  timestamper->setFrameRate(60, 1, 0);
  sp<ScriptedFrameServer> server = new ScriptedFrameServer;
  android::FrameInfo format =
      ScriptedFrameServer::nv12Format(c.width, c.height, 60, c.cropLeft, c.cropTop);
  server->setFrameFormat(format);
  sp<HwcVideoSource> source = new HwcVideoSource(
      clock, timestamper, server, int(c.width), int(c.height), int(c.cropLeft), int(c.cropTop),
      int(format.bufferWidth), int(format.bufferHeight), format.lumaStride, format.chromaStride,
      format.format);
  android::FrameServerPolicy policy{int32_t(c.width), int32_t(c.height), 96, 96, 60};
  ASSERT_EQ(server->setResolution(&policy, source), android::OK);
  sp<VAH264Encoder> encoder =
      new VAH264Encoder(source, nullptr, 2, H264_PROFILE_CONSTRAINED_BASELINE, H264_LEVEL_3_1);
  ASSERT_EQ(encoder->start(), android::OK);
  // As the pipeline does, the source is shut down before the encoder stops,
  // so the encode thread does not wait for a frame that never comes.
  struct Shutdown {
    sp<HwcVideoSource> source;
    sp<VAH264Encoder> encoder;
    ~Shutdown() {
      if (source != nullptr) source->shutdown();
      if (encoder != nullptr) encoder->stop();
      android::testing::unfreezeMonotonicTime();
    }
  } shutdown{source, encoder};

  const int kFrames = 120;
  std::vector<std::vector<uint8_t>> units;
  std::vector<uint64_t> indices;
  for (int k = 0; k < kFrames; ++k) {
    // Slot k of 60/1 is at k x 100000 / 6 us; the frame's capture time is
    // exactly that.
    int64_t slotUs = int64_t(k) * 100000 / 6;
    android::testing::ScriptedFrame f =
        server->ready(android::HWCBufferHandleType(k % 3), kT0 + slotUs * 1000, -1);
    ASSERT_EQ(f.status, android::OK) << k;
    indices.push_back(f.index);
    SCOPED_TRACE(k);
    ASSERT_NO_FATAL_FAILURE(readUnit(*encoder, slotUs, &units));
  }
  source->shutdown();
  encoder->stop();
  server->stop(false);
  shutdown.source.clear();
  shutdown.encoder.clear();
  source.clear();
  encoder.clear();
  android::testing::FrameServerCounters counters = server->counters();
  EXPECT_EQ(counters.outstanding, 0u);
  EXPECT_EQ(counters.returned, counters.delivered);
  EXPECT_EQ(counters.returnedTwice + counters.unknownHandle, 0u);
  android::testing::unfreezeMonotonicTime();

  qast_test::TempDir dir;
  std::string path = dir.path() + "/chain.h264";
  ASSERT_TRUE(qast_test::h264::writeStream(path, units));
  std::vector<qast_test::h264::DecodedPicture> pictures;
  std::string why;
  ASSERT_TRUE(qast_test::h264::ffmpegDecode(path, c.width, c.height, &pictures, &why)) << why;
  ASSERT_EQ(pictures.size(), size_t(kFrames));
  for (int k = 0; k < kFrames; ++k) {
    const qast_test::h264::DecodedPicture& p = pictures[size_t(k)];
    int64_t named = android::testing::readFrameIndex(p.y.data(), p.width, p.width, p.height);
    ASSERT_EQ(named, int64_t(indices[size_t(k)])) << k;
    qast_test::h264::Visible expected =
        qast_test::h264::movingBoxPicture(uint64_t(named), c.width, c.height);
    EXPECT_TRUE(qast_test::h264::samePicture(expected, p, &why)) << why << " frame " << k;
  }
  qast_test::h264::ProbedStream probed;
  ASSERT_TRUE(qast_test::h264::ffprobeStream(path, &probed, &why)) << why;
  ASSERT_EQ(probed.keyFrames.size(), size_t(kFrames));
  // An IDR a quarter second in, and none else within the 300-frame period.
  for (int k = 0; k < kFrames; ++k) EXPECT_EQ(probed.keyFrames[size_t(k)], k == 0 || k == 15) << k;
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrameServerToH264,
                         ::testing::Values(Case{176, 144, 8, 4}, Case{320, 240, 0, 0}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace qast
}  // namespace norla
