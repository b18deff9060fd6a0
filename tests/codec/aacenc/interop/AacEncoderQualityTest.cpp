// The encoder's rate, its gross quality gates and the identities of its
// three output formats, through the reader and the outside decoders.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/codec/aacenc/interop/AacEncoderInteropSupport.h"

namespace aacinterop {
namespace {

using aactest::Signal;

struct RateCase {
  Signal signal;
  int rate;
  int channels;
  int bitrate;
};

std::string rateName(const ::testing::TestParamInfo<RateCase>& info) {
  std::string n = aactest::signalName(info.param.signal);
  for (char& ch : n) {
    if (ch == '-') ch = '_';
  }
  return n + "_" + std::to_string(info.param.rate) + "_" + std::to_string(info.param.channels) + "ch_" +
         std::to_string(info.param.bitrate / 1000) + "k";
}

class AacEncoderRateTest : public ::testing::TestWithParam<RateCase> {};

// Over 10 s, noise and music use the budget B (within -3 % and +2 %), the
// ADTS frames 72 bits more; the other signals stay at or below 1.02 B.
TEST_P(AacEncoderRateTest, MeanBitsFollowTheBudget) {
  const RateCase c = GetParam();
  const aactest::Pcm pcm = aactest::makeSignal(c.signal, c.rate, c.channels, 10.0);
  aactest::EncoderSettings s;
  s.bitrate = c.bitrate;
  const aactest::Encoded enc = aactest::encodePcm(pcm, s);
  ASSERT_TRUE(enc.ok());
  const aactest::AacStreamReader reader(tables());
  const aactest::ReadStream read = reader.readAdts(enc.stream);
  ASSERT_TRUE(read.allFaults().empty()) << joined(read.allFaults());
  // The flushing frames carry the tail only; the mean runs over the signal.
  const size_t frames = read.frames.size() - 2;
  double adtsBits = 0.0;
  for (size_t i = 0; i < frames; ++i) adtsBits += 8.0 * read.frames[i].bytes;
  const double adts = adtsBits / frames, raw = adts - 72.0;
  const double b = frameBudget(c.bitrate, c.rate, c.channels);
  const bool fills = c.signal == Signal::WhiteNoise || c.signal == Signal::PinkNoise || c.signal == Signal::Music;
  if (fills) {
    EXPECT_GE(raw, 0.97 * b) << "B " << b;
  }
  EXPECT_LE(raw, 1.02 * b) << "B " << b;
  RecordProperty("raw_bits_per_frame", std::to_string(raw));
}

std::vector<RateCase> rateCases() {
  std::vector<RateCase> r;
  for (Signal s : {Signal::WhiteNoise, Signal::PinkNoise, Signal::Music, Signal::Tone1k, Signal::Speech,
                   Signal::Silence}) {
    r.push_back({s, 48000, 2, 128000});
    r.push_back({s, 44100, 1, 64000});
  }
  return r;
}

INSTANTIATE_TEST_SUITE_P(Rate, AacEncoderRateTest, ::testing::ValuesIn(rateCases()), rateName);

class AacEncoderQualityTest : public ::testing::Test {
 protected:
  // The ffmpeg decode of pcm at bitrate, delay 2048.
  std::vector<int16_t> roundTrip(const aactest::Pcm& pcm, int bitrate) {
    aactest::EncoderSettings s;
    s.bitrate = bitrate;
    const aactest::Encoded enc = aactest::encodePcm(pcm, s);
    EXPECT_TRUE(enc.ok());
    const Decoded d = mRun.decode(mRun.save("q" + std::to_string(mSerial++) + ".aac", enc.stream), pcm.channels, false);
    EXPECT_TRUE(d.ffmpeg.clean()) << d.ffmpeg.err;
    return d.ffmpegPcm;
  }
  EncoderRun mRun;
  int mSerial = 0;
};

// Doubling the rate raises the SNR below 5 kHz by at least 3 dB on white,
// pink and music-like input; the full-band figures are only recorded.
TEST_F(AacEncoderQualityTest, DoublingTheRateRaisesTheLowBandSnr) {
  if (!mRun.have("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  struct Ladder {
    int channels;
    std::vector<int> rates;
  };
  for (Signal sig : {Signal::WhiteNoise, Signal::PinkNoise, Signal::Music}) {
    for (const Ladder& l : {Ladder{1, {64000, 128000, 256000}}, Ladder{2, {128000, 256000}}}) {
      const aactest::Pcm pcm = aactest::makeSignal(sig, 48000, l.channels, 3.0);
      double previous = -1e9;
      for (int rate : l.rates) {
        SCOPED_TRACE(std::string(aactest::signalName(sig)) + " " + std::to_string(l.channels) + "ch " +
                     std::to_string(rate));
        const std::vector<int16_t> dec = roundTrip(pcm, rate);
        const aactest::AudioPair p{&pcm.samples, &dec, l.channels, 48000, 2048};
        const double low = aactest::snrBelowDb(p, 5000.0);
        EXPECT_GE(low, previous + 3.0) << aactest::metricsLine(p);
        previous = low;
        RecordProperty(std::string(aactest::signalName(sig)) + "_" + std::to_string(l.channels) + "ch_" +
                           std::to_string(rate / 1000) + "k",
                       aactest::metricsLine(p));
      }
    }
  }
}

// A tone at 0.9 W keeps its level within 1 dB; one at 1.1 W is at least
// 40 dB down (W the encoder's bandwidth for the rate per channel).
TEST_F(AacEncoderQualityTest, BandwidthTones) {
  if (!mRun.have("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  struct Case {
    int rate, channels, bitrate;
  };
  for (const Case& c : {Case{48000, 2, 64000}, Case{48000, 2, 128000}, Case{44100, 1, 64000}}) {
    const double w = bandwidthOf(c.bitrate, c.channels);
    for (double f : {0.9, 1.1}) {
      SCOPED_TRACE(std::to_string(c.rate) + " " + std::to_string(c.channels) + "ch " + std::to_string(c.bitrate) +
                   " at " + std::to_string(f * w) + " Hz");
      ASSERT_LT(f * w, c.rate / 2.0);
      const aactest::Pcm pcm = aactest::makeTone(f * w, -20.0, c.rate, c.channels, 2.0);
      const std::vector<int16_t> dec = roundTrip(pcm, c.bitrate);
      const size_t from = 2048 + 4096, to = pcm.frames() - 4096;
      const double in = aactest::rmsDbfs(pcm.samples, c.channels, from - 2048, to - 2048);
      const double out = aactest::rmsDbfs(dec, c.channels, from, to);
      if (f < 1.0) {
        EXPECT_NEAR(out, in, 1.0);
      } else {
        EXPECT_LE(out, in - 40.0);
      }
    }
  }
}

// Raw units are the ADTS ones without their 9 header bytes; the first ADIF
// unit is the ADIF header and the first raw unit, later ones the raw ones;
// faad decodes ADIF to the ADTS stream's samples, and raw units wrapped in
// ADTS without CRC decode as the ADTS stream does.
// The identities for one configuration; coreRate is what the headers carry
// (half the input rate with SBR).
void formatIdentities(EncoderRun& mRun, int rate, int bitrate, int objectType, int coreRate) {
  const bool decoders = mRun.have("ffmpeg") && mRun.have("faad");
  const aactest::Pcm pcm = aactest::makeSignal(Signal::Music, rate, 2, 2.0);
  aactest::EncoderSettings s;
  s.bitrate = bitrate;
  s.objectType = objectType;
  const aactest::Encoded adts = aactest::encodePcm(pcm, s);
  s.format = 1;
  const aactest::Encoded adif = aactest::encodePcm(pcm, s);
  s.format = 2;
  const aactest::Encoded raw = aactest::encodePcm(pcm, s);
  ASSERT_TRUE(adts.ok() && adif.ok() && raw.ok());
  ASSERT_EQ(adts.units.size(), raw.units.size());
  ASSERT_EQ(adif.units.size(), raw.units.size());
  for (size_t i = 0; i < raw.units.size(); ++i) {
    ASSERT_EQ(std::vector<uint8_t>(adts.units[i].begin() + 9, adts.units[i].end()), raw.units[i]) << i;
    if (i > 0) {
      EXPECT_EQ(adif.units[i], raw.units[i]) << i;
    }
  }
  const aactest::ReadStream adifRead = mRun.reader().readAdif(adif.stream);
  EXPECT_TRUE(adifRead.allFaults().empty()) << joined(adifRead.allFaults());
  ASSERT_GT(adif.units[0].size(), raw.units[0].size());
  const size_t header = adif.units[0].size() - raw.units[0].size();
  EXPECT_EQ(adifRead.adif.bytes, header);
  EXPECT_EQ(std::vector<uint8_t>(adif.units[0].begin() + static_cast<long>(header), adif.units[0].end()), raw.units[0]);
  aactest::RawConfig config;
  config.samplingFrequencyIndex = aactest::samplingFrequencyIndex(coreRate);
  const aactest::ReadStream rawRead = mRun.reader().readRaw(raw.stream, config);
  EXPECT_TRUE(rawRead.allFaults().empty()) << joined(rawRead.allFaults());
  EXPECT_EQ(rawRead.frames.size(), raw.units.size());

  if (!decoders) return;
  const Decoded fromAdts = mRun.decode(mRun.save("f.aac", adts.stream), 2);
  const std::string adifPath = mRun.save("f.adif", adif.stream);
  const aactest::ToolResult faadAdif = aactest::faadDecodeRaw(adifPath, adifPath + ".raw", mRun.dir());
  EXPECT_TRUE(faadAdif.ran && faadAdif.errorLines.empty()) << joined(faadAdif.errorLines);
  EXPECT_EQ(aactest::readS16(adifPath + ".raw"), fromAdts.faadPcm);
  const Decoded wrapped = mRun.decode(mRun.save("w.aac", aactest::wrapRawInAdts(raw.units, coreRate, 2)), 2);
  EXPECT_TRUE(wrapped.ffmpeg.clean()) << wrapped.ffmpeg.err;
  EXPECT_TRUE(wrapped.faad.errorLines.empty()) << joined(wrapped.faad.errorLines);
  EXPECT_EQ(wrapped.ffmpegPcm, fromAdts.ffmpegPcm);
  EXPECT_EQ(wrapped.faadPcm, fromAdts.faadPcm);
}

TEST_F(AacEncoderQualityTest, FormatIdentities) {
  formatIdentities(mRun, 44100, 128000, 2, 44100);
  if (!mRun.have("ffmpeg") || !mRun.have("faad")) GTEST_SKIP() << "ffmpeg or faad missing";
}

// The same with SBR: the fill elements are part of every raw data block.
TEST_F(AacEncoderQualityTest, FormatIdentitiesWithSbr) {
  formatIdentities(mRun, 44100, 32000, 5, 22050);
  if (!mRun.have("ffmpeg") || !mRun.have("faad")) GTEST_SKIP() << "ffmpeg or faad missing";
}

}  // namespace
}  // namespace aacinterop
