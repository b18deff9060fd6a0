// The encoder's configuration, read back from the library's call log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <mediafw/MediaDefs.h>
#include <utils/Log.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>
#include <videoencoder/testing/VideoEncoderControl.h>

#include "media/MetaDataKeys.h"
#include "media/VAH264Encoder.h"
#include "tests/support/media/TestVideoSource.h"

namespace norla {
namespace qast {
namespace {

using android::sp;
using android::testing::LogCapture;
using android::testing::setProperty;
using android::testing::VideoEncoderCall;
using qast_test::TestVideoSource;

const int kInfo = android::ANDROID_LOG_INFO;
const int kWarn = android::ANDROID_LOG_WARN;
const int kError = android::ANDROID_LOG_ERROR;
const char* const kTag = "VAH264Encoder";

// The last record of the type that the encoder set.
template <typename T>
T lastSet(uint32_t type, bool* found = nullptr) {
  // Value initialisation makes a missing record read as zeros; a caller that must tell the two
  // apart passes found.
  T t{};
  if (found != nullptr) *found = false;
  for (const VideoEncoderCall& c : android::testing::videoEncoderCalls()) {
    // Calls that the library rejected are skipped, so the result is what took effect and not what
    // was attempted. Later matches overwrite earlier ones, so after several starts in one test the
    // newest configuration wins.
    if ((c.op == VideoEncoderCall::kSetParameters || c.op == VideoEncoderCall::kSetConfig) &&
        c.type == type && c.result == android::ENCODE_SUCCESS) {
      t = c.as<T>();
      if (found != nullptr) *found = true;
    }
  }
  return t;
}

// The defaults describe 720p at 60000/1001, about 59.94 frames per second. The expected intra
// periods of the preset test, such as 299, depend on that rate.
struct EncoderSetup {
  int width = 1280, height = 720, rateN = 60000, rateD = 1001;
  int handleMode = 1;
  int slices = 2;
  H264Profile profile = H264_PROFILE_CONSTRAINED_BASELINE;
  H264Level level = H264_LEVEL_3_1;
  bool video = false;  // presetVideo instead of presetDefault
};

// Starts an encoder on a source of the setup, then stops it; the records
// stay in the log.
android::status_t configureWith(const EncoderSetup& s, sp<android::MetaData> format = nullptr) {
  // A format passed in replaces the size, rate and handle mode of the setup; slices, profile,
  // level and preset still come from the setup.
  if (format == nullptr) {
    format = TestVideoSource::nv12Format(s.width, s.height, s.rateN, s.rateD, s.handleMode);
  }
  sp<TestVideoSource> source = new TestVideoSource(format);
  sp<VAH264Encoder> encoder = new VAH264Encoder(source, nullptr, s.slices, s.profile, s.level);
  // The preset must be set before the start, because a running encoder answers setConfig with
  // INVALID_OPERATION.
  if (s.video) encoder->setConfig(VAH264Encoder::Config::presetVideo());
  android::status_t status = encoder->start();
  // A failed start has already undone itself, so only a successful one needs the stop.
  if (status == android::OK) encoder->stop();
  return status;
}

android::VideoParamsCommon common() {
  return lastSet<android::VideoParamsCommon>(android::VideoParamsTypeCommon);
}

TEST(VAH264EncoderConfig, Presets) {
  VAH264Encoder::Config d = VAH264Encoder::Config::presetDefault();
  VAH264Encoder::Config v = VAH264Encoder::Config::presetVideo();
  EXPECT_EQ(d.longIntraPeriod, 0.5f);
  EXPECT_EQ(v.longIntraPeriod, 4.0f);
  // The ninth element is only padding; the comparisons below take the first eight.
  int32_t dw[9] = {d.deliveryMode, d.reserved2, d.minQp, d.maxSlicesFirst, d.maxSlicesSecond,
                   d.reserved6, d.rcMode, d.intraPolicy, 0};
  int32_t vw[9] = {v.deliveryMode, v.reserved2, v.minQp, v.maxSlicesFirst, v.maxSlicesSecond,
                   v.reserved6, v.rcMode, v.intraPolicy, 0};
  EXPECT_EQ(std::vector<int32_t>(dw, dw + 8), (std::vector<int32_t>{1, 0, 0, 2, 2, 0, 2, 0}));
  EXPECT_EQ(std::vector<int32_t>(vw, vw + 8), (std::vector<int32_t>{1, 20, 20, 2, 2, 0, 2, 1}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d.flags[i], 1);
    EXPECT_EQ(v.flags[i], 1);
  }
  // The two presets configure differently: policy 1 caps QP and uses VBR.
  EncoderSetup s;
  ASSERT_EQ(configureWith(s), android::OK);
  // The record has to be copied out before the second start, since common() returns only the
  // newest one.
  android::VideoParamsCommon a = common();
  s.video = true;
  ASSERT_EQ(configureWith(s), android::OK);
  android::VideoParamsCommon b = common();
  // Policy 0 asks for five seconds of frames: 60000 * 5 / 1001 = 299.7, cut to 299.
  EXPECT_EQ(a.intraPeriod, 299u);
  EXPECT_EQ(a.minQP, 0u);
  EXPECT_EQ(a.maxQP, 51u);
  EXPECT_EQ(a.rcMode, 2u);
  EXPECT_EQ(b.intraPeriod, 40u);
  // The minimum QP of the preset goes into the general, the intra and the inter field alike, so a
  // change to one of them needs the other two.
  EXPECT_EQ(b.minQP, 20u);
  EXPECT_EQ(b.minQPIntra, 20u);
  EXPECT_EQ(b.minQPInter, 20u);
  EXPECT_EQ(b.maxQP, 38u);
  EXPECT_EQ(b.maxQPIntra, 38u);
  // Both presets hold rcMode 2, so the 4 does not come from the preset's own field but from its
  // intra policy 1.
  EXPECT_EQ(b.rcMode, 4u);
}

TEST(VAH264EncoderConfig, ProfileAndLevel) {
  struct Case {
    H264Profile profile;
    H264Level level;
    // The number that reaches the library. Constrained baseline becomes 13, while constrained high
    // becomes 7, which the log names plain High.
    int32_t vaProfile;
    // The level times ten, so 3.1 is expected as 31.
    int levelIdc;
    std::string line;
  } cases[] = {
      {H264_PROFILE_CONSTRAINED_BASELINE, H264_LEVEL_3_1, 13, 31,
       "Setting EncParamsCommon.level = 31"},
      {H264_PROFILE_CONSTRAINED_HIGH, H264_LEVEL_3_2, 7, 32, "Setting EncParamsCommon.level = 32"},
      {H264_PROFILE_CONSTRAINED_HIGH, H264_LEVEL_4, 7, 40, "Setting EncParamsCommon.level = 40"},
      {H264_PROFILE_CONSTRAINED_BASELINE, H264_LEVEL_4_1, 13, 41,
       "Setting EncParamsCommon.level = 41"},
      {H264_PROFILE_CONSTRAINED_BASELINE, H264_LEVEL_4_2, 13, 42,
       "Setting EncParamsCommon.level = 42"},
      // The library's own level stays.
      {H264_PROFILE_CONSTRAINED_HIGH, H264Level(3), 7, 40, "Unknown level 3"},
  };
  // Each case has its own log capture, so a count of 1 cannot be met by a line from an earlier
  // case.
  for (const Case& c : cases) {
    LogCapture log;
    EncoderSetup s;
    s.profile = c.profile;
    s.level = c.level;
    ASSERT_EQ(configureWith(s), android::OK);
    EXPECT_EQ(common().profile, c.vaProfile);
    EXPECT_EQ(common().level, c.levelIdc);
    // The raw value 3 marks the unknown level. It is logged as an error, yet the start succeeds;
    // the known levels are logged as information.
    EXPECT_EQ(log.count(c.level == 3 ? kError : kInfo, kTag, c.line), 1u) << c.line;
    EXPECT_EQ(log.count(kInfo, kTag,
                        c.vaProfile == 13
                            ? "Setting Encoder Profile: VAProfileH264ConstrainedBaseline"
                            : "Setting Encoder Profile: VAProfileH264High"),
              1u);
  }
}

TEST(VAH264EncoderConfig, IntraPolicies) {
  // Policy 0 is five seconds of frames and policy 2 is ten, both cut: 299.7 gives 299 and 599.4
  // gives 599. Policy 1 is two thirds of a second, 16 frames at 24 per second, and 39.96 at 59.94
  // is expected as 40, so this one is not cut. Policy 7 stands for a value without a rule of its
  // own in this table.
  struct Case {
    int policy, rateN, rateD;
    uint32_t intraPeriod;
  } cases[] = {{0, 60000, 1001, 299}, {1, 60000, 1001, 40}, {2, 60000, 1001, 599},
               {7, 30, 1, 300},       {0, 30, 1, 150},       {1, 24, 1, 16}};
  for (const Case& c : cases) {
    sp<TestVideoSource> source =
        new TestVideoSource(TestVideoSource::nv12Format(176, 144, c.rateN, c.rateD));
    sp<VAH264Encoder> encoder =
        new VAH264Encoder(source, nullptr, 1, H264_PROFILE_CONSTRAINED_BASELINE, H264_LEVEL_3_1);
    // Only the policy differs from the default preset, so a changed period can be traced to it
    // alone.
    VAH264Encoder::Config config = VAH264Encoder::Config::presetDefault();
    config.intraPolicy = c.policy;
    ASSERT_EQ(encoder->setConfig(config), android::OK);
    ASSERT_EQ(encoder->start(), android::OK);
    // The configuration is fixed while the encoder runs; even an identical one is refused.
    EXPECT_EQ(encoder->setConfig(config), android::INVALID_OPERATION);
    encoder->stop();
    EXPECT_EQ(common().intraPeriod, c.intraPeriod) << c.policy << " " << c.rateN;
  }
}

// Each case sets one property and checks both the log and the values sent to the library. The two
// can differ: a minimum QP of 60 is logged as given but falls back to 0, and a maximum of 53 is
// logged while 51 stays in force. A minimum of 52 passes the range check and is then clamped to
// the maximum of 51.
TEST(VAH264EncoderConfig, Properties) {
  struct Case {
    const char* key;
    const char* value;
    int policy;
    // Each listed line must appear exactly once. An empty list means that no line is checked, not
    // that nothing may be logged.
    std::vector<std::pair<int, std::string>> lines;
    // The switches show in maxQP and rcMode. VBR needs the text true, as 1 leaves mode 2 in place.
    // Under policy 1, ABR set to true lifts the cap from 38 to 51 and returns mode 4 to 2, while
    // false gives the same values as the plain policy.
    uint32_t minQP, maxQP, intraPeriod, rcMode;
  } cases[] = {
      {"qast.video.minqp", "60", 0,
       {{kWarn, "qast.video.minqp is not in range(60), use default 0"},
        {kInfo, "qast.video.minqp = 60"}},
       0, 51, 299, 2},
      {"qast.video.minqp", "52", 0,
       {{kInfo, "qast.video.minqp = 52"},
        {kWarn, "minqp 52 is above maxqp 51, clamping minqp to 51"}},
       51, 51, 299, 2},
      {"qast.video.minqp", "30", 0, {{kInfo, "qast.video.minqp = 30"}}, 30, 51, 299, 2},
      {"qast.video.idr.intervalms", "1000", 3,
       {{kInfo, "qast.video.idr.intervalms = 1000 ,I frame interval = 30"},
        {kInfo, "Setting intraPeriod = 30"}},
       0, 51, 30, 2},
      {"qast.video.idr.intervalms", "0", 3,
       {{kWarn, "qast.video.idr.intervalms is invalid(0), use default 300"}}, 0, 51, 300, 2},
      {"qast.video.idr.intervalms", "-5", 3,
       {{kWarn, "qast.video.idr.intervalms is invalid(-5), use default 300"}}, 0, 51, 300, 2},
      {"qast.video.maxqp", "45", 0, {{kInfo, "minqp = 0, maxqp = 45 "}}, 0, 45, 299, 2},
      {"qast.video.maxqp", "53", 0, {{kInfo, "minqp = 0, maxqp = 53 "}}, 0, 51, 299, 2},
      {"qast.vbr.enable", "true", 0, {{kInfo, "Set Qast rcMode to VBR"}}, 0, 51, 299, 4},
      {"qast.vbr.enable", "1", 0, {}, 0, 51, 299, 2},
      {"qast.abr.enable", "false", 1, {}, 0, 38, 40, 4},
      {"qast.abr.enable", "true", 1, {}, 0, 51, 40, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    // Properties outlast an encoder, so without this the value of the previous case would still
    // apply.
    android::testing::clearProperties();
    setProperty(c.key, c.value);
    LogCapture log;
    // The interval cases run at exactly 30 frames per second, where 1000 ms is 30 frames. The
    // others keep 60000/1001, on which their periods of 299 and 40 rest.
    bool thirty = std::string(c.key) == "qast.video.idr.intervalms";
    sp<TestVideoSource> source = new TestVideoSource(
        TestVideoSource::nv12Format(176, 144, thirty ? 30 : 60000, thirty ? 1 : 1001));
    sp<VAH264Encoder> encoder =
        new VAH264Encoder(source, nullptr, 1, H264_PROFILE_CONSTRAINED_BASELINE, H264_LEVEL_3_1);
    VAH264Encoder::Config config = VAH264Encoder::Config::presetDefault();
    config.intraPolicy = c.policy;
    encoder->setConfig(config);
    ASSERT_EQ(encoder->start(), android::OK);
    encoder->stop();
    for (const auto& line : c.lines) {
      EXPECT_EQ(log.count(line.first, kTag, line.second), 1u) << line.second;
    }
    android::VideoParamsCommon p = common();
    EXPECT_EQ(p.minQP, c.minQP);
    EXPECT_EQ(p.minQPIntra, c.minQP);
    EXPECT_EQ(p.minQPInter, c.minQP);
    EXPECT_EQ(p.maxQP, c.maxQP);
    EXPECT_EQ(p.intraPeriod, c.intraPeriod);
    EXPECT_EQ(p.rcMode, c.rcMode);
    // The table has no column for the intra maximum, so it is checked only where the property
    // lowers it to 45.
    if (std::string(c.key) == "qast.video.maxqp" && c.maxQP == 45) {
      EXPECT_EQ(p.maxQPIntra, 45u);
    }
  }
}

TEST(VAH264EncoderConfig, CyclicIntraRefresh) {
  // The expected count is the number of 16x16 macroblocks divided by twice the frame rate.
  // 1280x720 has 80 * 45 = 3600, and 3600 / 60 = 60. 16x16 has one, and 1 / 120 is 0, which is
  // raised to 1 with a warning. 176x144 has 11 * 9 = 99, and with the divisor held at 1 all 99
  // remain.
  struct Case {
    int width, height, rateN, rateD;
    uint32_t cir;
    bool warning;
  } cases[] = {{1280, 720, 30, 1, 60, false},
               {16, 16, 60, 1, 1, true},
               // Less than half a frame per second: the divisor is held at 1.
               {176, 144, 1, 3, 99, false}};
  for (const Case& c : cases) {
    LogCapture log;
    EncoderSetup s;
    s.width = c.width;
    s.height = c.height;
    s.rateN = c.rateN;
    s.rateD = c.rateD;
    ASSERT_EQ(configureWith(s), android::OK);
    EXPECT_EQ(lastSet<android::VideoConfigCIR>(android::VideoConfigTypeCIR).cirMbs, c.cir);
    EXPECT_EQ(log.count(kWarn, kTag, "cir_num_mbs calculated as 0, overwitten to 1"),
              c.warning ? 1u : 0u);
    // The line is written after the correction, so the smallest picture logs 1 and not 0.
    EXPECT_EQ(log.count(kInfo, kTag, "CIR MBs set to " + std::to_string(c.cir)), 1u);
  }
}

TEST(VAH264EncoderConfig, AvcHrdRateControlAndMetadataMode) {
  sp<android::MetaData> format = TestVideoSource::nv12Format(1280, 720, 30000, 1001);
  format->setInt32(kKeyCropLeft, 9);
  format->setInt32(kKeyCropTop, 6);
  format->setInt32(kKeyScaledWidth, 640);
  format->setInt32(kKeyScaledHeight, 360);
  struct Case {
    // Three slices are expected as two, because the default preset limits both slice counts to 2.
    int slices;
    uint32_t first, second;
  } cases[] = {{1, 1, 1}, {2, 2, 2}, {3, 2, 2}};
  for (const Case& c : cases) {
    EncoderSetup s;
    s.slices = c.slices;
    ASSERT_EQ(configureWith(s, format), android::OK);
    android::VideoParamsAVC avc = lastSet<android::VideoParamsAVC>(android::VideoParamsTypeAVC);
    EXPECT_EQ(avc.sliceCountFirst, c.first);
    EXPECT_EQ(avc.sliceCountSecond, c.second);
    // Crop offsets are halved with the remainder dropped: 9 becomes 4 and 6 becomes 3. The scaled
    // size passes unchanged.
    EXPECT_EQ(avc.cropLeftOffset, 4u);
    EXPECT_EQ(avc.cropTopOffset, 3u);
    EXPECT_EQ(avc.scaledWidth, 640);
    EXPECT_EQ(avc.scaledHeight, 360);
    EXPECT_EQ(avc.vuiFlag, 1);
    EXPECT_EQ(avc.deliveryMode, 1u);
  }
  // The checks from here on read the records of the last start in the loop. The buffer size is
  // twice the starting rate of 6000000 that the bit rate test expects for this size and rate, and
  // the initial fullness is 13/16 of the buffer.
  android::VideoParamsHRD hrd = lastSet<android::VideoParamsHRD>(android::VideoParamsTypeHRD);
  EXPECT_EQ(hrd.bufferSize, 12000000u);
  EXPECT_EQ(hrd.initBufferFullness, 9750000u);
  android::VideoConfigRateControl rate =
      lastSet<android::VideoConfigRateControl>(android::VideoConfigTypeRateControl);
  EXPECT_EQ(rate.skipFrameControl, 1u);
  EXPECT_EQ(rate.frameDropControl, 1u);
  android::VideoParamsCommon p = common();
  EXPECT_EQ(p.width, 1280u);
  EXPECT_EQ(p.frameRateNum, 30000u);
  EXPECT_EQ(p.frameRateDenom, 1001u);
  EXPECT_EQ(p.rawFormat, 8u);
  EXPECT_EQ(p.syncMode, 2u);
  EXPECT_EQ(p.surfaceCount, 2u);
  EXPECT_EQ(p.qpControl, 1u);

  // Crops outside the picture become 0.
  format->setInt32(kKeyCropLeft, 1280);
  // Left equals the width of 1280, the first value outside the picture, and top is negative, so
  // both ends of the range are covered.
  format->setInt32(kKeyCropTop, -2);
  ASSERT_EQ(configureWith(EncoderSetup(), format), android::OK);
  android::VideoParamsAVC avc = lastSet<android::VideoParamsAVC>(android::VideoParamsTypeAVC);
  EXPECT_EQ(avc.cropLeftOffset, 0u);
  EXPECT_EQ(avc.cropTopOffset, 0u);

  for (int mode : {0, 1}) {
    // Earlier starts left their records in the log, and one of those could make found true for
    // mode 0.
    android::testing::clearVideoEncoderCalls();
    EncoderSetup s;
    s.handleMode = mode;
    ASSERT_EQ(configureWith(s), android::OK);
    bool found = false;
    android::VideoParamsMetadataMode m =
        lastSet<android::VideoParamsMetadataMode>(android::VideoParamsTypeMetadataMode, &found);
    // Mode 0 must send no metadata record at all; a record that says disabled would fail here.
    EXPECT_EQ(found, mode != 0);
    if (found) {
      EXPECT_EQ(m.enabled, 1);
    }
  }
}

// getBitrate depends on size and frame rate, calcBitrate on size alone. At 1280x720 the first
// steps from 6000000 to 10000000 between 30 and 31 frames per second, while the second gives
// 10000000 for both. Neither bounds the other: at 1920x1080 and 60 the first is the larger.
TEST(VAH264EncoderConfig, BitRateTables) {
  struct Case {
    int width, height, fps, get, calc;
  } cases[] = {
      {320, 240, 60, 2000000, 2000000},   {640, 480, 30, 4000000, 4000000},
      {1024, 608, 30, 6000000, 6000000},  {1280, 720, 30, 6000000, 10000000},
      {1280, 720, 31, 10000000, 10000000}, {1366, 768, 30, 9000000, 12000000},
      {1920, 1080, 60, 16000000, 12000000}, {1, 1, 0, 2000000, 2000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VAH264Encoder::getBitrate(c.width, c.height, c.fps), c.get)
        << c.width << "x" << c.height << "@" << c.fps;
    EXPECT_EQ(VAH264Encoder::calcBitrate(c.width, c.height), c.calc);
  }
  // The initial rate from the source's format.
  struct Initial {
    // These rates follow getBitrate: 30000/1001 is 29.97, not above 30, and so gives 6000000,
    // where calcBitrate would give 10000000.
    int width, height, rateN, rateD, bitRate;
  } initial[] = {{1280, 720, 30000, 1001, 6000000},
                 {1280, 720, 60000, 1001, 10000000},
                 {1920, 1080, 30, 1, 9000000},
                 {1920, 1080, 60, 1, 16000000}};
  for (const Initial& i : initial) {
    sp<TestVideoSource> source =
        new TestVideoSource(TestVideoSource::nv12Format(i.width, i.height, i.rateN, i.rateD));
    sp<VAH264Encoder> encoder =
        new VAH264Encoder(source, nullptr, 1, H264_PROFILE_CONSTRAINED_HIGH, H264_LEVEL_4_2);
    // Starting from -1 shows that the key is present with the value 0 before the start, and not
    // just absent.
    int32_t before = -1;
    encoder->getFormat()->findInt32(kKeyBitRate, &before);
    EXPECT_EQ(before, 0);
    ASSERT_EQ(encoder->start(), android::OK);
    sp<android::MetaData> f = encoder->getFormat();
    int32_t v = 0;
    EXPECT_TRUE(f->findInt32(kKeyBitRate, &v));
    EXPECT_EQ(v, i.bitRate);
    // The format that callers read and the record sent to the library must carry the same rate.
    EXPECT_EQ(common().bitRate, uint32_t(i.bitRate));
    const char* s = nullptr;
    EXPECT_TRUE(f->findCString(kKeyMIMEType, &s));
    EXPECT_STREQ(s, android::MEDIA_MIMETYPE_VIDEO_AVC);
    EXPECT_TRUE(f->findCString(kKeyDecoderComponent, &s));
    EXPECT_STREQ(s, "VAH264Encoder");
    // 27 is 0x1B. This value and the stream id 0xEA are the ones that the stream reader test gives
    // its video stream.
    EXPECT_TRUE(f->findInt32(kKeyPMT_stream_type, &v));
    EXPECT_EQ(v, 27);
    EXPECT_TRUE(f->findInt32(kKeyPES_stream_id, &v));
    EXPECT_EQ(v, 0xEA);
    EXPECT_TRUE(f->findInt32(kKeyFrameRateD, &v));
    EXPECT_EQ(v, i.rateD);
    encoder->stop();
  }
}

TEST(VAH264EncoderConfig, MissingFormatKeysAreFatal) {
  sp<android::MetaData> format = TestVideoSource::nv12Format(176, 144, 30, 1);
  format->remove(kKeyWidth);
  // The statement dies in a child process, so the test itself goes on. The pattern contains the
  // source text of the CHECK, which means that renaming the member breaks this test.
  EXPECT_DEATH(configureWith(EncoderSetup(), format),
               "CHECK\\(sourceFormat->findInt32\\(kKeyWidth, &mVideoWidth\\)\\) failed");
  // The format is built anew, since the width removed above would otherwise fail first and hide
  // the missing stride.
  format = TestVideoSource::nv12Format(176, 144, 30, 1);
  format->remove(kKeyChromaStride);
  EXPECT_DEATH(configureWith(EncoderSetup(), format),
               "CHECK\\(sourceFormat->findInt32\\(kKeyChromaStride, &mBufferChromaStride\\)\\) "
               "failed");
}

TEST(VAH264EncoderConfig, FrameRates) {
  struct Case {
    int rateN, rateD;
    // False removes the key, which is a different case from a key that holds 0: the first is
    // logged as information, the second as a warning.
    bool setD;
    android::status_t status;
    std::pair<int, std::string> line;
    // The denominator that getFormat reports after the start; it is compared only in the cases
    // that start.
    int32_t reportedD;
  } cases[] = {
      {30, 0, false, android::OK, {kInfo, "Frame rate denominator not passed. Setting to 1."}, 1},
      {30, 0, true, android::OK, {kWarn, "Invalid frame rate denominator 0. Setting to 1."}, 1},
      {30, -4, true, android::OK, {kWarn, "Invalid frame rate denominator -4. Setting to 1."}, 1},
      {0, 1, true, android::BAD_VALUE, {kError, "Invalid frame rate numerator 0"}, 1},
  };
  for (const Case& c : cases) {
    LogCapture log;
    sp<android::MetaData> format = TestVideoSource::nv12Format(176, 144, c.rateN, c.rateD);
    if (!c.setD) format->remove(kKeyFrameRateD);
    sp<TestVideoSource> source = new TestVideoSource(format);
    sp<VAH264Encoder> encoder =
        new VAH264Encoder(source, nullptr, 1, H264_PROFILE_CONSTRAINED_BASELINE, H264_LEVEL_3_1);
    EXPECT_EQ(encoder->start(), c.status) << c.line.second;
    EXPECT_EQ(log.count(c.line.first, kTag, c.line.second), 1u) << c.line.second;
    if (c.status == android::OK) {
      int32_t d = 0;
      encoder->getFormat()->findInt32(kKeyFrameRateD, &d);
      EXPECT_EQ(d, c.reportedD);
      // The library must get the corrected denominator too, not only the reported format.
      EXPECT_EQ(common().frameRateDenom, 1u);
      encoder->stop();
    } else {
      // The start was undone.
      EXPECT_EQ(source->stops(), 1);
      // The bad numerator is found after the source was started, so undoing means one stop of the
      // source and no library encoder left alive.
      EXPECT_EQ(android::testing::liveVideoEncoderCount(), 0u);
    }
  }
}

TEST(VAH264EncoderConfig, MinimumQpAboveTheCapIsClamped) {
  // The property must be in place before the start that reads it.
  setProperty("qast.video.minqp", "45");
  LogCapture log;
  EncoderSetup s;
  s.video = true;  // policy 1 without ABR caps QP at 38
  ASSERT_EQ(configureWith(s), android::OK);
  EXPECT_EQ(log.count(kWarn, kTag, "minqp 45 is above maxqp 38, clamping minqp to 38"), 1u);
  android::VideoParamsCommon p = common();
  // The conflict is settled by lowering the minimum to the cap; the cap itself stays at 38.
  EXPECT_EQ(p.minQP, 38u);
  EXPECT_EQ(p.minQPIntra, 38u);
  EXPECT_EQ(p.minQPInter, 38u);
  EXPECT_EQ(p.maxQP, 38u);
}

}  // namespace
}  // namespace qast
}  // namespace norla
