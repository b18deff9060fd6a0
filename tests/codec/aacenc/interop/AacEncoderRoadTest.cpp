// The encoder on the system's road (LC, stereo mode 1, plain scale factors,
// ADTS with CRC, 1024 frames per call into an output buffer of exactly the
// suggested size) through ffprobe, ffmpeg and faad and the stream reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/codec/aacenc/interop/AacEncoderInteropSupport.h"

namespace aacinterop {
namespace {

// Encodes a music-like signal and a 1 kHz tone for each combination of two rates, two channel
// counts and four bitrates, 16 cases in all, and holds the result against outside tools. The music
// test first checks the encoder's buffer sizes and unit count, then the reader's view of the
// stream, then ffprobe's, and last the decoded samples. The unit count worked out at the start is
// the yardstick for all the later steps, so a mismatch there ends the test. The tone test needs
// ffmpeg alone and checks only the SNR.
struct Road {
  int rate;
  int channels;
  int bitrate;
};

// Gives names such as 44100_mono_64k. gtest needs them unique, which holds because the four
// bitrates stay distinct after the division by 1000.
std::string roadName(const ::testing::TestParamInfo<Road>& info) {
  return std::to_string(info.param.rate) + (info.param.channels == 1 ? "_mono_" : "_stereo_") +
         std::to_string(info.param.bitrate / 1000) + "k";
}

std::vector<Road> roads() {
  std::vector<Road> r;
  for (int rate : {48000, 44100}) {
    for (int channels : {1, 2}) {
      for (int bitrate : {64000, 128000, 192000, 256000}) r.push_back({rate, channels, bitrate});
    }
  }
  return r;
}

class AacEncoderRoadTest : public ::testing::TestWithParam<Road> {
 protected:
  EncoderRun mRun;
};

// The music-like signal: frame counts, sample counts, delays, the decoders'
// agreement, the reader's structure and ffprobe's description.
TEST_P(AacEncoderRoadTest, DecodersAgreeWithTheReader) {
  const Road c = GetParam();
  if (!mRun.have("ffmpeg") || !mRun.have("ffprobe") || !mRun.have("faad")) GTEST_SKIP() << "ffmpeg, ffprobe or faad missing";
  const aactest::Pcm pcm = aactest::makeSignal(aactest::Signal::Music, c.rate, c.channels, 5.0);
  aactest::EncoderSettings s;
  s.bitrate = c.bitrate;
  const aactest::Encoded enc = aactest::encodePcm(pcm, s);
  ASSERT_TRUE(enc.ok());
  EXPECT_EQ(enc.inputSize, 2048u * c.channels);
  EXPECT_EQ(enc.outputSize, 768u * c.channels + 12);
  // The input length is rounded up to whole frames of 1024, and two flushing units follow. At
  // 48000 Hz, 5 s are 240000 frames, which fill 235 units, so 237 are expected.
  const size_t units = (pcm.frames() + 1023) / 1024 + 2;
  ASSERT_EQ(enc.units.size(), units);
  for (const auto& u : enc.units) EXPECT_LE(u.size(), enc.outputSize);

  expectSoundAdts(mRun.reader().readAdts(enc.stream), units, c.rate, c.channels);

  const std::string path = mRun.save("road.aac", enc.stream);
  const aactest::ToolResult probe = aactest::ffprobeCountFrames(path, mRun.dir());
  ASSERT_TRUE(probe.clean()) << probe.err;
  EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "codec_name"), std::vector<std::string>{"aac"});
  EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "profile"), std::vector<std::string>{"LC"});
  EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "sample_rate"), std::vector<std::string>{std::to_string(c.rate)});
  EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "channels"),
            std::vector<std::string>{std::to_string(c.channels)});
  EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "nb_read_frames"), std::vector<std::string>{std::to_string(units)});

  const Decoded d = mRun.decode(path, c.channels);
  EXPECT_EQ(d.ffmpeg.exitStatus, 0);
  EXPECT_EQ(d.ffmpeg.err, "");
  EXPECT_TRUE(d.faad.ran);
  EXPECT_TRUE(d.faad.errorLines.empty()) << joined(d.faad.errorLines);
  // Both sizes must be exact before the sample loop below runs. For 237 stereo units ffmpeg gives
  // 485376 samples and faad, one unit short, 483328.
  ASSERT_EQ(d.ffmpegPcm.size(), units * 1024 * c.channels);
  ASSERT_EQ(d.faadPcm.size(), (units - 1) * 1024 * c.channels);

  EXPECT_EQ(aactest::findDelay(pcm.samples, d.ffmpegPcm, c.channels, 4096), 2048);
  EXPECT_EQ(aactest::findDelay(pcm.samples, d.faadPcm, c.channels, 4096), 1024);
  int worst = 0;
  // The faad output starts one unit late, so its sample i lines up with ffmpeg's sample 1024
  // frames further on. The sizes asserted above keep that index in range up to the last sample.
  for (size_t i = 0; i < d.faadPcm.size(); ++i) {
    worst = std::max(worst, std::abs(d.faadPcm[i] - d.ffmpegPcm[i + 1024u * c.channels]));
  }
  EXPECT_LE(worst, 2);

  aactest::AudioPair pair{&pcm.samples, &d.ffmpegPcm, c.channels, c.rate, 2048};
  RecordProperty("metrics", aactest::metricsLine(pair));
}

// The 1 kHz tone at -6 dBFS decodes with an SNR of at least 30 dB.
TEST_P(AacEncoderRoadTest, ToneKeepsThirtyDecibels) {
  const Road c = GetParam();
  if (!mRun.have("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  const aactest::Pcm pcm = aactest::makeSignal(aactest::Signal::Tone1k, c.rate, c.channels, 2.0);
  aactest::EncoderSettings s;
  s.bitrate = c.bitrate;
  const aactest::Encoded enc = aactest::encodePcm(pcm, s);
  ASSERT_TRUE(enc.ok());
  // Only the ffmpeg result is read here, which is why the skip above does not ask for faad.
  const Decoded d = mRun.decode(mRun.save("tone.aac", enc.stream), c.channels, false);
  ASSERT_TRUE(d.ffmpeg.clean()) << d.ffmpeg.err;
  const aactest::AudioPair pair{&pcm.samples, &d.ffmpegPcm, c.channels, c.rate, 2048};
  EXPECT_GE(aactest::snrDb(pair), 30.0) << aactest::metricsLine(pair);
}

INSTANTIATE_TEST_SUITE_P(Road, AacEncoderRoadTest, ::testing::ValuesIn(roads()), roadName);

}  // namespace
}  // namespace aacinterop
