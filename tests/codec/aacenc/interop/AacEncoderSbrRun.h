// HE-AAC runs shared by the decoder runs and the slow corpus: the
// configurations and the checks of one signal through the encoder, the
// stream reader with its SBR payload reader, ffprobe, ffmpeg and faad.
#ifndef QAST_TESTS_CODEC_AACENC_INTEROP_AACENCODERSBRRUN_H
#define QAST_TESTS_CODEC_AACENC_INTEROP_AACENCODERSBRRUN_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/codec/aacenc/interop/AacEncoderInteropSupport.h"
#include "tests/support/aac/SbrPayloadReader.h"

namespace aacinterop {

struct HeConfig {
  int rate;  // input (output) rate
  int channels;
  int bitrate;
  int row;  // the SBR tuning row it selects (recorded)
  aactest::Signal signal;
  bool emptyBand;  // tables with a band of width 0, recorded per decoder
  // 5 (LC core), or 4: an LTP core with the auxiliary type 5, for rows that
  // combine SBR with LTP.
  int objectType = 5;
};

inline std::string heName(const ::testing::TestParamInfo<HeConfig>& info) {
  return std::to_string(info.param.rate) + "_" + std::to_string(info.param.channels) + "ch_" +
         std::to_string(info.param.bitrate / 1000) + "k" +
         (info.param.objectType == 4 ? "_ltp" : "");
}

inline std::vector<HeConfig> heConfigs() {
  using aactest::Signal;
  return {
      {48000, 2, 48000, 59, Signal::Music, false},      // the main case
      {44100, 2, 32000, 48, Signal::PinkNoise, false},  // crossover 5512 Hz
      {48000, 1, 24000, 14, Signal::Castanets, false},  // mono, one slot
      {32000, 1, 20000, 4, Signal::Music, false},       // header extra 1
      {16000, 1, 24000, 0, Signal::Speech, false},      // header period 3
      {44100, 2, 17000, 45, Signal::Music, true},       // an empty band
      {44100, 6, 160000, 8, Signal::Music, false},      // LFE, two CPEs, header period 10
      {48000, 2, 64000, 61, Signal::Music, false, 4},   // an LTP core
  };
}

inline int rateIndex(int rate) { return aactest::samplingFrequencyIndex(rate); }

// One signal through the encoder, the reader and both decoders; pinned
// also checks the delays, which need a signal that correlates.
inline void checkHeRun(EncoderRun& mRun, const HeConfig& c, aactest::Signal signal, double seconds, bool pinned,
                       double minAgreementDb = 30.0) {
  const int core = c.rate / 2;
  const aactest::Pcm pcm = aactest::makeSignal(signal, c.rate, c.channels, seconds);
  aactest::EncoderSettings s;
  s.bitrate = c.bitrate;
  s.objectType = c.objectType == 4 ? 4 : 5;
  s.auxObjectType = c.objectType == 4 ? 5 : -1;
  const aactest::Encoded enc = aactest::encodePcm(pcm, s);
  ASSERT_TRUE(enc.ok()) << enc.initStatus;
  EXPECT_EQ(enc.inputSize, 4096u * c.channels);
  EXPECT_EQ(enc.outputSize, 768u * c.channels + 12);
  const size_t units = (pcm.frames() + 2047) / 2048 + 2;
  ASSERT_EQ(enc.units.size(), units);
  for (const auto& u : enc.units) EXPECT_LE(u.size(), enc.outputSize);

  // The core stream: profile LC (LTP for an LTP core) at the core rate;
  // every fill element parses.
  const aactest::SbrStreamRead read = aactest::readSbrAdts(tables(), enc.stream, rateIndex(c.rate), true);
  EXPECT_TRUE(read.faults.empty()) << joined(read.faults);
  expectSoundAdts(read.stream, units, core, c.channels, c.objectType == 4 ? 3 : 1);
  const int period = std::max(1, static_cast<int>(c.rate * 0.5 / 2048));
  const size_t elements = c.channels == 6 ? 3 : 1;
  for (size_t f = 0; f < read.payloads.size(); ++f) {
    ASSERT_EQ(read.payloads[f].size(), elements) << "frame " << f;
    for (size_t e = 0; e < elements; ++e) {
      const aactest::SbrPayloadRead& p = read.payloads[f][e];
      EXPECT_EQ(p.hasHeader, f % static_cast<size_t>(period) == 0) << "frame " << f << " element " << e;
      if (!p.hasHeader) continue;
      // A frame with a header starts its envelopes and noise floors afresh.
      for (const aactest::SbrChannelRead& ch : p.channels) {
        ASSERT_FALSE(ch.dfEnv.empty());
        EXPECT_EQ(ch.dfEnv[0], 0) << "frame " << f;
        EXPECT_EQ(ch.dfNoise[0], 0) << "frame " << f;
      }
    }
  }

  if (!mRun.have("ffmpeg") || !mRun.have("ffprobe") || !mRun.have("faad")) return;
  const std::string path = mRun.save("he.aac", enc.stream);
  const aactest::ToolResult probe = aactest::ffprobeCountFrames(path, mRun.dir());
  Decoded d = mRun.decode(path, c.channels);
  if (c.emptyBand) {
    // ffmpeg refuses the empty band ("Invalid vDk0[1]: 0") and falls back to
    // plain up-sampling; faad decodes it without a word.
    ::testing::Test::RecordProperty("ffmpeg_accepts_empty_band", probe.clean() ? "yes" : "no");
    ::testing::Test::RecordProperty("faad_accepts_empty_band", d.faad.errorLines.empty() ? "yes" : "no");
    EXPECT_FALSE(probe.clean());
    EXPECT_TRUE(d.faad.ran);
    EXPECT_TRUE(d.faad.errorLines.empty()) << joined(d.faad.errorLines);
    return;
  }
  ASSERT_TRUE(probe.clean()) << probe.err;
  // Without explicit signalling ffmpeg takes a mono stream for one that may
  // carry parametric stereo: HE-AACv2 with two identical output channels.
  const int ffmpegChannels = c.channels == 1 ? 2 : c.channels;
  EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "profile"),
            std::vector<std::string>{c.channels == 1 ? "HE-AACv2" : "HE-AAC"});
  EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "sample_rate"), std::vector<std::string>{std::to_string(c.rate)});
  EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "nb_read_frames"), std::vector<std::string>{std::to_string(units)});

  EXPECT_EQ(d.ffmpeg.exitStatus, 0);
  EXPECT_EQ(d.ffmpeg.err, "");
  EXPECT_TRUE(d.faad.ran);
  EXPECT_TRUE(d.faad.errorLines.empty()) << joined(d.faad.errorLines);
  if (ffmpegChannels != c.channels) {
    std::vector<int16_t> mono(d.ffmpegPcm.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i) {
      EXPECT_EQ(d.ffmpegPcm[2 * i], d.ffmpegPcm[2 * i + 1]);
      mono[i] = d.ffmpegPcm[2 * i];
      if (::testing::Test::HasFailure()) return;
    }
    d.ffmpegPcm.swap(mono);
  }
  // Both decoders give 2048 output frames per unit; faad drops the first.
  const size_t perUnit = 2048u * static_cast<size_t>(c.channels);
  EXPECT_EQ(d.ffmpegPcm.size(), units * perUnit);
  EXPECT_EQ(d.faadPcm.size(), (units - 1) * perUnit);
  // The delays at the output rate, measured once: ffmpeg 5089 or 5090
  // frames, faad 2048 fewer.
  const long ffDelay = aactest::findDelay(pcm.samples, d.ffmpegPcm, c.channels, 8192);
  const long faDelay = aactest::findDelay(pcm.samples, d.faadPcm, c.channels, 8192);
  ::testing::Test::RecordProperty("ffmpeg_delay", static_cast<int>(ffDelay));
  ::testing::Test::RecordProperty("faad_delay", static_cast<int>(faDelay));
  if (pinned) {
    EXPECT_NEAR(ffDelay, 5089, 1);
    EXPECT_NEAR(faDelay, 3041, 1);
  }

  // The two decoders agree once aligned (faad lacks the first unit).
  std::vector<int16_t> a(d.ffmpegPcm.begin() + static_cast<long>(perUnit), d.ffmpegPcm.end());
  aactest::AudioPair agree{&a, &d.faadPcm, c.channels, c.rate, 0};
  const double snr = aactest::snrDb(agree);
  ::testing::Test::RecordProperty("decoders_snr_db", std::to_string(snr));
  EXPECT_GE(snr, minAgreementDb);
}


}  // namespace aacinterop

#endif
