// An outside decoder reads the encoder's streams back bit-exactly.

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include <videoencoder/IVideoEncoder.h>

#include "support/host/Sysroot.h"
#include "tests/support/h264/EncoderHarness.h"
#include "tests/support/h264/Ffmpeg.h"

namespace android {
namespace {

using qast_test::h264::DecodedPicture;
using qast_test::h264::EncoderHarness;
using qast_test::h264::EncoderSetup;
using qast_test::h264::InputKind;

struct Case {
  uint32_t width, height, cropLeft, cropTop;
  InputKind input;
  int32_t profile;
  uint8_t level;
  const char* probedProfile;
};

class VideoEncoderInterop : public ::testing::TestWithParam<Case> {};

// Every frame decodes to its visible input; the stream has the profile,
// level and size configured; IDR pictures come at frame 0, after a request
// and every intra period.
TEST_P(VideoEncoderInterop, FfmpegDecodesEveryFrameBitExactly) {
  const Case& c = GetParam();
  EncoderSetup setup;
  setup.width = c.width;
  setup.height = c.height;
  setup.cropLeft = c.cropLeft;
  setup.cropTop = c.cropTop;
  setup.input = c.input;
  setup.profile = c.profile;
  setup.level = c.level;
  setup.intraPeriod = 6;
  setup.slices = 2;
  EncoderHarness harness(setup);
  ASSERT_EQ(harness.status(), ENCODE_SUCCESS);
  std::vector<std::vector<uint8_t>> units;
  const uint64_t kFrames = 12;
  for (uint64_t i = 0; i < kFrames; ++i) {
    if (i == 4) {
      VideoConfigIDRRequest request;
      initVideoRecord(&request, VideoConfigTypeIDRRequest);
      ASSERT_EQ(harness.encoder()->setConfig(asConfigSet(&request)), ENCODE_SUCCESS);
    }
    // Frames 2 and 3 repeat frame 1, so skipped macroblocks are decoded too.
    uint64_t content = i == 2 || i == 3 ? 1 : i;
    std::vector<uint8_t> au;
    ASSERT_EQ(harness.encodeFrame(content, 0, &au), ENCODE_SUCCESS);
    units.push_back(std::move(au));
  }
  qast_test::TempDir dir;
  std::string path = dir.path() + "/stream.h264";
  ASSERT_TRUE(qast_test::h264::writeStream(path, units));

  std::vector<DecodedPicture> pictures;
  std::string why;
  ASSERT_TRUE(qast_test::h264::ffmpegDecode(path, c.width, c.height, &pictures, &why)) << why;
  ASSERT_EQ(pictures.size(), kFrames);
  for (size_t i = 0; i < kFrames; ++i) {
    EXPECT_TRUE(qast_test::h264::samePicture(harness.inputs()[i], pictures[i], &why))
        << why << " frame " << i;
  }

  qast_test::h264::ProbedStream probed;
  ASSERT_TRUE(qast_test::h264::ffprobeStream(path, &probed, &why)) << why;
  EXPECT_EQ(probed.profile, c.probedProfile);
  EXPECT_EQ(probed.level, int(c.level));
  EXPECT_EQ(probed.width, int(c.width));
  EXPECT_EQ(probed.height, int(c.height));
  ASSERT_EQ(probed.keyFrames.size(), kFrames);
  for (size_t i = 0; i < kFrames; ++i) {
    bool idr = i == 0 || i == 4 || i == 10;
    EXPECT_EQ(probed.keyFrames[i], idr) << "frame " << i;
    EXPECT_EQ(probed.types[i], idr ? "I" : "P") << "frame " << i;
  }
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  return std::to_string(c.width) + "x" + std::to_string(c.height) + "_" +
         qast_test::h264::inputKindName(c.input) +
         (c.profile == VAProfileH264High ? "_High" : "_Baseline");
}

const int32_t kBase = VAProfileH264ConstrainedBaseline;
const int32_t kHigh = VAProfileH264High;

INSTANTIATE_TEST_SUITE_P(
    Sizes, VideoEncoderInterop,
    ::testing::Values(Case{16, 16, 0, 0, InputKind::kRaw, kBase, 31, "Constrained Baseline"},
                      Case{16, 16, 0, 0, InputKind::kHandle, kHigh, 40, "High"},
                      Case{16, 16, 0, 0, InputKind::kHandleWithInfo, kBase, 31,
                           "Constrained Baseline"},
                      Case{176, 144, 0, 0, InputKind::kRaw, kHigh, 32, "High"},
                      Case{176, 144, 4, 2, InputKind::kHandle, kBase, 31, "Constrained Baseline"},
                      Case{176, 144, 0, 0, InputKind::kHandleWithInfo, kBase, 31,
                           "Constrained Baseline"},
                      Case{1280, 720, 0, 0, InputKind::kRaw, kBase, 31, "Constrained Baseline"},
                      Case{1280, 720, 0, 0, InputKind::kHandle, kHigh, 41, "High"},
                      Case{1280, 720, 0, 0, InputKind::kHandleWithInfo, kBase, 32,
                           "Constrained Baseline"},
                      Case{1366, 768, 0, 0, InputKind::kRaw, kHigh, 42, "High"},
                      Case{1366, 768, 0, 0, InputKind::kHandle, kBase, 40,
                           "Constrained Baseline"},
                      Case{1366, 768, 2, 0, InputKind::kHandleWithInfo, kBase, 41,
                           "Constrained Baseline"}),
    caseName);

}  // namespace
}  // namespace android
