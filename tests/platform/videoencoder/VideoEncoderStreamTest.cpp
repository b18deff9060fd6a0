// The coded stream, read back with the reader written from the standard.

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include <graphics/GraphicBuffer.h>
#include <metadatabuffer/NorlaMetadataBuffer.h>
#include <videoencoder/IVideoEncoder.h>
#include <videoencoder/testing/VideoEncoderControl.h>

#include "tests/support/h264/EncoderHarness.h"
#include "tests/support/h264/H264Reader.h"

namespace android {
namespace {

using qast_test::h264::AccessUnitInfo;
using qast_test::h264::DecodedPicture;
using qast_test::h264::EncoderHarness;
using qast_test::h264::EncoderSetup;
using qast_test::h264::InputKind;
using qast_test::h264::PcmDecoder;
using qast_test::h264::Visible;

// Every picture of the same content after the index given: the moving box
// stops there.
testing::FrameRenderer frozenAt(uint64_t frozen) {
  return [frozen](uint64_t index, const testing::Nv12View& v) {
    testing::renderFrameContent(testing::FrameContentMode::kMovingBox,
                                index < frozen ? index : frozen, v);
  };
}

testing::FrameRenderer filled(uint8_t luma, uint8_t chroma) {
  return [luma, chroma](uint64_t, const testing::Nv12View& v) {
    for (uint32_t y = 0; y < v.height; ++y) memset(v.y + size_t(y) * v.yStride, luma, v.width);
    for (uint32_t y = 0; y < (v.height + 1) / 2; ++y) {
      memset(v.uv + size_t(y) * v.uvStride, chroma, (v.width + 1) / 2 * 2);
    }
  };
}

struct SizeCase {
  uint32_t width, height, cropLeft, cropTop;
  InputKind input;
};

class VideoEncoderStreamTest : public ::testing::TestWithParam<SizeCase> {};

// Each picture decodes back to exactly the visible input; the parameter
// sets carry the size, the profile and the level.
TEST_P(VideoEncoderStreamTest, DecodesBitExactlyToTheVisibleInput) {
  const SizeCase& c = GetParam();
  EncoderSetup setup;
  setup.width = c.width;
  setup.height = c.height;
  setup.cropLeft = c.cropLeft;
  setup.cropTop = c.cropTop;
  setup.input = c.input;
  setup.level = 41;
  EncoderHarness harness(setup);
  ASSERT_EQ(harness.status(), ENCODE_SUCCESS);
  PcmDecoder decoder;
  // Moving content for three frames, then a frozen picture.
  for (uint64_t i = 0; i < 5; ++i) {
    std::vector<uint8_t> au;
    ASSERT_EQ(harness.encodeFrame(i, int64_t(i) * 1000, &au, frozenAt(2)), ENCODE_SUCCESS);
    DecodedPicture picture;
    AccessUnitInfo info;
    ASSERT_TRUE(decoder.decode(au, &picture, &info)) << decoder.error() << " frame " << i;
    EXPECT_EQ(info.idr, i == 0);
    ASSERT_EQ(picture.width, c.width);
    ASSERT_EQ(picture.height, c.height);
    std::string why;
    EXPECT_TRUE(qast_test::h264::samePicture(harness.inputs()[i], picture, &why))
        << why << " frame " << i;
    if (i >= 3) {
      EXPECT_EQ(info.pcmMbs, 0u) << "a frozen picture is all skipped";
    }
  }
  EXPECT_EQ(decoder.sps().profileIdc, 66u);
  EXPECT_EQ(decoder.sps().constraintFlags & 0xC0, 0xC0u);
  EXPECT_EQ(decoder.sps().levelIdc, 41u);
  EXPECT_EQ(decoder.sps().cropping, c.width % 16 != 0 || c.height % 16 != 0);
}

std::string sizeCaseName(const ::testing::TestParamInfo<SizeCase>& info) {
  const SizeCase& c = info.param;
  return std::to_string(c.width) + "x" + std::to_string(c.height) + "_at_" +
         std::to_string(c.cropLeft) + "_" + std::to_string(c.cropTop) + "_" +
         qast_test::h264::inputKindName(c.input);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, VideoEncoderStreamTest,
    ::testing::Values(SizeCase{16, 16, 0, 0, InputKind::kRaw},
                      SizeCase{16, 16, 0, 0, InputKind::kHandle},
                      SizeCase{16, 16, 0, 0, InputKind::kHandleWithInfo},
                      SizeCase{176, 144, 0, 0, InputKind::kRaw},
                      SizeCase{176, 144, 0, 0, InputKind::kHandle},
                      SizeCase{176, 144, 8, 6, InputKind::kHandleWithInfo},
                      SizeCase{1280, 720, 0, 0, InputKind::kRaw},
                      SizeCase{1280, 720, 0, 0, InputKind::kHandle},
                      SizeCase{1280, 720, 0, 0, InputKind::kHandleWithInfo},
                      SizeCase{1366, 768, 0, 0, InputKind::kRaw},
                      SizeCase{1366, 768, 0, 0, InputKind::kHandle},
                      SizeCase{1366, 768, 2, 0, InputKind::kHandleWithInfo}),
    sizeCaseName);

TEST(VideoEncoderStream, ProfileHighAndTheLevelOfTheCommonRecord) {
  EncoderSetup setup;
  setup.profile = VAProfileH264High;
  setup.level = 32;
  EncoderHarness harness(setup);
  ASSERT_EQ(harness.status(), ENCODE_SUCCESS);
  std::vector<uint8_t> au;
  ASSERT_EQ(harness.encodeFrame(0, 0, &au), ENCODE_SUCCESS);
  PcmDecoder decoder;
  DecodedPicture picture;
  ASSERT_TRUE(decoder.decode(au, &picture, nullptr)) << decoder.error();
  EXPECT_EQ(decoder.sps().profileIdc, 100u);
  EXPECT_EQ(decoder.sps().constraintFlags, 0u);
  EXPECT_EQ(decoder.sps().levelIdc, 32u);
  std::string why;
  EXPECT_TRUE(qast_test::h264::samePicture(harness.inputs()[0], picture, &why)) << why;
}

// The fixed coding choices: 4-byte start codes, no delimiter, parameter sets
// only before IDR pictures, CAVLC, POC type 2, one reference frame, frame
// macroblocks only and deblocking off in every slice.
TEST(VideoEncoderStream, StreamStructure) {
  EncoderSetup setup;
  setup.intraPeriod = 4;
  EncoderHarness harness(setup);
  ASSERT_EQ(harness.status(), ENCODE_SUCCESS);
  for (uint64_t i = 0; i < 9; ++i) {
    std::vector<uint8_t> au;
    ASSERT_EQ(harness.encodeFrame(i, 0, &au), ENCODE_SUCCESS);
    std::vector<qast_test::h264::Nal> nals = qast_test::h264::splitAnnexB(au);
    ASSERT_FALSE(nals.empty());
    EXPECT_EQ(nals[0].offset, 0u);
    bool idr = i % 4 == 0;
    size_t k = 0;
    if (idr) {
      ASSERT_GE(nals.size(), 3u);
      EXPECT_EQ(nals[0].type, 7u);
      EXPECT_EQ(nals[1].type, 8u);
      qast_test::h264::Sps sps = qast_test::h264::parseSps(nals[0].rbsp);
      qast_test::h264::Pps pps = qast_test::h264::parsePps(nals[1].rbsp);
      ASSERT_TRUE(sps.valid);
      ASSERT_TRUE(pps.valid);
      EXPECT_EQ(sps.pocType, 2u);
      EXPECT_EQ(sps.maxNumRefFrames, 1u);
      EXPECT_EQ(sps.frameMbsOnly, 1u);
      EXPECT_EQ(pps.entropyCodingMode, 0u);
      EXPECT_EQ(pps.deblockingControlPresent, 1u);
      k = 2;
    }
    for (size_t n = 0; n < nals.size(); ++n) {
      EXPECT_EQ(nals[n].startCodeLength, 4u);
      EXPECT_NE(nals[n].type, 9u) << "no access unit delimiter";
      EXPECT_TRUE(qast_test::h264::emulationPreventionValid(nals[n].payload));
      if (n >= k) {
        EXPECT_EQ(nals[n].type, idr ? 5u : 1u);
      }
    }
    PcmDecoder decoder;
    AccessUnitInfo info;
    if (idr) {
      ASSERT_TRUE(decoder.decode(au, nullptr, &info)) << decoder.error();
      for (const auto& s : info.slices) {
        EXPECT_EQ(s.sliceType, 7u);
        EXPECT_EQ(s.disableDeblocking, 1u);
      }
    }
  }
}

TEST(VideoEncoderStream, SlicesStartOnMacroblockRows) {
  struct Case {
    uint32_t requested, height, expected;
  } cases[] = {{1, 144, 1}, {3, 144, 3}, {4, 144, 4}, {20, 144, 9}, {2, 16, 1}};
  for (const Case& c : cases) {
    EncoderSetup setup;
    setup.height = c.height;
    setup.slices = c.requested;
    EncoderHarness harness(setup);
    ASSERT_EQ(harness.status(), ENCODE_SUCCESS);
    PcmDecoder decoder;
    for (uint64_t i = 0; i < 2; ++i) {
      std::vector<uint8_t> au;
      ASSERT_EQ(harness.encodeFrame(i, 0, &au), ENCODE_SUCCESS);
      AccessUnitInfo info;
      DecodedPicture picture;
      ASSERT_TRUE(decoder.decode(au, &picture, &info)) << decoder.error();
      ASSERT_EQ(info.slices.size(), c.expected) << c.requested << " slices";
      uint32_t mbW = 11, mbH = (c.height + 15) / 16;
      for (size_t s = 0; s < info.slices.size(); ++s) {
        EXPECT_EQ(info.slices[s].firstMb, uint32_t(s * mbH / c.expected) * mbW);
      }
      std::string why;
      EXPECT_TRUE(qast_test::h264::samePicture(harness.inputs()[i], picture, &why)) << why;
    }
  }
}

TEST(VideoEncoderStream, AStaticFrameIsAnAllSkipPictureUnderAHundredBytes) {
  EncoderSetup setup;
  setup.width = 1280;
  setup.height = 720;
  setup.slices = 4;
  EncoderHarness harness(setup);
  ASSERT_EQ(harness.status(), ENCODE_SUCCESS);
  std::vector<uint8_t> first, second;
  ASSERT_EQ(harness.encodeFrame(7, 0, &first), ENCODE_SUCCESS);
  ASSERT_EQ(harness.encodeFrame(7, 0, &second), ENCODE_SUCCESS);
  EXPECT_LT(second.size(), 100u);
  PcmDecoder decoder;
  AccessUnitInfo info;
  ASSERT_TRUE(decoder.decode(first, nullptr, nullptr)) << decoder.error();
  ASSERT_TRUE(decoder.decode(second, nullptr, &info)) << decoder.error();
  EXPECT_EQ(info.skippedMbs, 80u * 45u);
  EXPECT_EQ(info.pcmMbs, 0u);
  for (const auto& s : info.slices) EXPECT_EQ(s.sliceType, 5u);
}

// IDR pictures come at the start, on the picture after a request, and
// every intra period since the last one; the intra-period configuration
// changes that period at once.
TEST(VideoEncoderStream, IdrPicturesFollowRequestsAndTheIntraPeriod) {
  EncoderSetup setup;
  setup.intraPeriod = 5;
  EncoderHarness harness(setup);
  ASSERT_EQ(harness.status(), ENCODE_SUCCESS);
  std::vector<uint64_t> idrs;
  PcmDecoder decoder;
  for (uint64_t i = 0; i < 24; ++i) {
    if (i == 7) {
      VideoConfigIDRRequest request;
      initVideoRecord(&request, VideoConfigTypeIDRRequest);
      ASSERT_EQ(harness.encoder()->setConfig(asConfigSet(&request)), ENCODE_SUCCESS);
    }
    if (i == 15) {
      VideoConfigAVCIntraPeriod intra;
      initVideoRecord(&intra, VideoConfigTypeAVCIntraPeriod);
      ASSERT_EQ(harness.encoder()->getConfig(asConfigSet(&intra)), ENCODE_SUCCESS);
      EXPECT_EQ(intra.intraPeriod, 5u);
      intra.intraPeriod = 3;
      ASSERT_EQ(harness.encoder()->setConfig(asConfigSet(&intra)), ENCODE_SUCCESS);
    }
    std::vector<uint8_t> au;
    ASSERT_EQ(harness.encodeFrame(i, 0, &au), ENCODE_SUCCESS);
    AccessUnitInfo info;
    DecodedPicture picture;
    ASSERT_TRUE(decoder.decode(au, &picture, &info)) << decoder.error();
    EXPECT_EQ(info.hasSps, info.idr);
    EXPECT_EQ(info.hasPps, info.idr);
    if (info.idr) idrs.push_back(i);
    std::string why;
    EXPECT_TRUE(qast_test::h264::samePicture(harness.inputs()[i], picture, &why)) << why;
  }
  EXPECT_EQ(idrs, (std::vector<uint64_t>{0, 5, 7, 12, 15, 18, 21}));
}

TEST(VideoEncoderStream, SliceTypeSwitchCodesTheSmallForms) {
  testing::VideoEncoderFaults faults;
  faults.allSliceTypes = true;
  testing::setVideoEncoderFaults(faults);
  EncoderHarness harness(EncoderSetup{});
  ASSERT_EQ(harness.status(), ENCODE_SUCCESS);
  PcmDecoder decoder;
  for (uint64_t i = 0; i < 2; ++i) {
    std::vector<uint8_t> au;
    ASSERT_EQ(harness.encodeFrame(i, 0, &au), ENCODE_SUCCESS);
    AccessUnitInfo info;
    DecodedPicture picture;
    ASSERT_TRUE(decoder.decode(au, &picture, &info)) << decoder.error();
    EXPECT_EQ(info.slices[0].sliceType, i == 0 ? 2u : 0u);
    std::string why;
    EXPECT_TRUE(qast_test::h264::samePicture(harness.inputs()[i], picture, &why)) << why;
  }
}

// Zero samples and samples that look like start codes must be escaped;
// all-zero content is also the worst case for the unit size.
TEST(VideoEncoderStream, EmulationPreventionAndTheWorstCaseSize) {
  testing::FrameRenderer startCodes = [](uint64_t, const testing::Nv12View& v) {
    static const uint8_t kPattern[] = {0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 0, 0, 3, 4};
    for (uint32_t y = 0; y < v.height; ++y) {
      for (uint32_t x = 0; x < v.width; ++x) v.y[size_t(y) * v.yStride + x] = kPattern[(x + y) % 15];
    }
    for (uint32_t y = 0; y < (v.height + 1) / 2; ++y) {
      for (uint32_t x = 0; x < v.width; ++x) v.uv[size_t(y) * v.uvStride + x] = kPattern[x % 15];
    }
  };
  struct Case {
    const char* name;
    testing::FrameRenderer renderer;
  } cases[] = {{"zero", filled(0, 0)}, {"start codes", startCodes}, {"white", filled(255, 255)}};
  for (const Case& c : cases) {
    EncoderSetup setup;
    setup.width = 1366;
    setup.height = 768;
    setup.slices = 3;
    EncoderHarness harness(setup);
    ASSERT_EQ(harness.status(), ENCODE_SUCCESS);
    uint32_t maxSize = 0;
    ASSERT_EQ(harness.encoder()->getMaxOutSize(&maxSize), ENCODE_SUCCESS);
    EXPECT_EQ(maxSize, 86u * 48u * 386u * 3u / 2u + 4096u);
    PcmDecoder decoder;
    // An IDR of the content, then a P picture in which every macroblock
    // changes to it.
    for (uint64_t i = 0; i < 3; ++i) {
      std::vector<uint8_t> au;
      ASSERT_EQ(harness.encodeFrame(i, 0, &au, i == 1 ? filled(128, 128) : c.renderer),
                ENCODE_SUCCESS);
      EXPECT_LE(au.size(), maxSize) << c.name;
      for (const auto& nal : qast_test::h264::splitAnnexB(au)) {
        EXPECT_TRUE(qast_test::h264::emulationPreventionValid(nal.payload)) << c.name;
      }
      AccessUnitInfo info;
      DecodedPicture picture;
      ASSERT_TRUE(decoder.decode(au, &picture, &info)) << decoder.error() << " " << c.name;
      if (i == 2) {
        EXPECT_EQ(info.pcmMbs, 86u * 48u);
      }
      std::string why;
      EXPECT_TRUE(qast_test::h264::samePicture(harness.inputs()[i], picture, &why))
          << why << " " << c.name;
    }
  }
}

TEST(VideoEncoderStream, OutputsKeepTheirTimeStampsInOrder) {
  EncoderHarness harness(EncoderSetup{});
  ASSERT_EQ(harness.status(), ENCODE_SUCCESS);
  const int64_t stamps[] = {0, 16683, 33366, -5, 1LL << 40};
  for (int64_t pts : stamps) ASSERT_EQ(harness.encodeFrame(0, pts, nullptr), ENCODE_SUCCESS);
  for (int64_t pts : stamps) {
    std::vector<uint8_t> au;
    int64_t got = 0;
    ASSERT_EQ(harness.collect(&au, &got), ENCODE_SUCCESS);
    EXPECT_EQ(got, pts);
  }
}

}  // namespace
}  // namespace android
