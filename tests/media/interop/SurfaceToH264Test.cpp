// The surface path without a session: frames rendered into the surface pass
// the RGB-to-NV12 converter, the frame repeater and the H.264 encoder, and
// ffmpeg decodes what comes out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <frameserver/testing/FrameContent.h>
#include <graphics/GraphicBuffer.h>
#include <graphics/gralloc.h>
#include <graphics/testing/GraphicsControl.h>
#include <mediafw/SurfaceMediaSource.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>
#include <utils/Timers.h>
#include <utils/testing/Time.h>

#include "media/FrameRepeater.h"
#include "media/RGBToNV12Converter.h"
#include "media/SyncedClock.h"
#include "media/Timestamper.h"
#include "media/VAH264Encoder.h"
#include "support/host/Sysroot.h"
#include "tests/media/interop/EncodedUnits.h"
#include "tests/support/h264/EncoderHarness.h"
#include "tests/support/h264/Ffmpeg.h"
#include "tests/support/h264/SurfacePicture.h"

namespace norla {
namespace qast {
namespace {

using android::sp;
using android::testing::SurfaceMediaSourceControl;

struct Case {
  uint32_t width, height;
};

class SurfaceToH264 : public ::testing::TestWithParam<Case> {};

TEST_P(SurfaceToH264, EveryUnitDecodesToThePlainBlitOfItsFrame) {
  const Case& c = GetParam();
  // Frozen at the real time now, so that the clock only moves on when it is
  // unfrozen at the end; frames arrive exactly on the grid, so the repeater
  // hands out no repeats.
  const android::nsecs_t t0 = android::systemTime();
  const int64_t t0Us = t0 / 1000;
  android::testing::freezeMonotonicTime(t0Us * 1000);
  sp<SyncedClock> clock = new SyncedClock;
  sp<Timestamper> timestamper = new Timestamper;
  timestamper->setFrameRate(60, 1, 10);
  sp<android::SurfaceMediaSource> surface = new android::SurfaceMediaSource(c.width, c.height);
  sp<RGBToNV12Converter> converter =
      new RGBToNV12Converter(surface, int(c.width), int(c.height), 0, 0, int(c.width),
                             int(c.height));
  sp<FrameRepeater> repeater = new FrameRepeater(clock, timestamper);
  ASSERT_EQ(repeater->setSource(converter), android::OK);
  surface->setFrameAvailableListener(repeater);
  ASSERT_EQ(surface->start(), android::OK);
  sp<VAH264Encoder> encoder =
      new VAH264Encoder(repeater, nullptr, 2, H264_PROFILE_CONSTRAINED_BASELINE, H264_LEVEL_3_1);
  ASSERT_EQ(encoder->start(), android::OK);

  const int kFrames = 20;
  std::vector<std::vector<uint8_t>> units;
  for (int k = 0; k < kFrames; ++k) {
    const int64_t slotUs = int64_t(k) * 100000 / 6;
    ASSERT_EQ(SurfaceMediaSourceControl::queueFrame(
                  surface,
                  [k](uint8_t* p, size_t stride, uint32_t w, uint32_t h) {
                    android::testing::renderSurfaceFrame(uint64_t(k), p, stride, w, h, false);
                  },
                  1000000000LL, t0Us + slotUs),
              android::OK)
        << k;
    SCOPED_TRACE(k);
    ASSERT_NO_FATAL_FAILURE(readUnit(*encoder, slotUs, &units));
  }
  // The clock moves on, so a waiting read reaches its deadline and the
  // encoder thread can end.
  android::testing::unfreezeMonotonicTime();
  encoder->stop();
  surface->stop();
  encoder.clear();
  repeater->setSource(nullptr);
  converter.clear();
  EXPECT_EQ(SurfaceMediaSourceControl::countersOf(surface).outstanding, 0u);
  EXPECT_EQ(android::testing::liveGraphicBufferCount(android::HAL_PIXEL_FORMAT_NV12), 0u);
  EXPECT_EQ(android::testing::openGpuDeviceCount(), 0u);

  qast_test::TempDir dir;
  std::string path = dir.path() + "/surface.h264";
  ASSERT_TRUE(qast_test::h264::writeStream(path, units));
  std::vector<qast_test::h264::DecodedPicture> pictures;
  std::string why;
  ASSERT_TRUE(qast_test::h264::ffmpegDecode(path, c.width, c.height, &pictures, &why)) << why;
  ASSERT_EQ(pictures.size(), size_t(kFrames));
  for (int k = 0; k < kFrames; ++k) {
    const qast_test::h264::DecodedPicture& p = pictures[size_t(k)];
    EXPECT_EQ(android::testing::readFrameIndex(p.y.data(), p.width, p.width, p.height), k);
    const qast_test::h264::Visible expected =
        qast_test::h264::plainBlitPicture(uint64_t(k), c.width, c.height);
    EXPECT_TRUE(qast_test::h264::samePicture(expected, p, &why)) << why << " frame " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SurfaceToH264,
                         ::testing::Values(Case{1366, 768}, Case{1280, 720}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace qast
}  // namespace norla
