// The AAC-LTP object type through the reader, the reference decoder, faad
// and ffmpeg: the stream says what the encoder did, and each channel's
// history after every frame is the decoders' output of that frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/codec/aacenc/interop/LtpInteropSupport.h"

namespace aacinterop {
namespace {

// Encodes generated signals as AAC-LTP, and as LC for comparison, and holds the streams against
// the reader and the external decoders. The parameterised test turns a table row into PCM, hands
// it to checkLtpRun with its configuration and records the figures that come back. The other tests
// encode directly and look at header bytes, prediction lags, LC output against faad and
// signal-to-noise ratios against LC. Each test has its own EncoderRun, whose folder holds the
// files that the tools read and write. Tests that need an absent decoder are skipped, while the
// header bytes and the lags are checked on the stream alone.
struct Case {
  LtpConfig config;
  // Chooses the generator: true takes t, false takes s. The other field is a filler that pcmOf and
  // caseName ignore.
  bool tonal;
  aactest::Tonal t;
  aactest::Signal s;
};

aactest::Pcm pcmOf(const Case& c, double seconds) {
  return c.tonal ? aactest::makeTonal(c.t, c.config.rate, c.config.channels, seconds)
                 : aactest::makeSignal(c.s, c.config.rate, c.config.channels, seconds);
}

// The test name's suffix. googletest wants these unique and made of letters, digits and
// underscores, so two rows may not share both configuration and signal.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  return ltpConfigName(c.config) + "_" + (c.tonal ? aactest::tonalName(c.t) : aactest::signalName(c.s));
}

using aactest::Signal;
using aactest::Tonal;

// One signal per configuration: mono, stereo modes 1 to 3, 5.1, both rates.
std::vector<Case> cases() {
  // The inner braces fill LtpConfig, starting with rate, channels and bit rate. In rows with true
  // the last Signal is the filler, in rows with false the Tonal is.
  return {
      {{48000, 1, 64000, 1}, true, Tonal::Sawtooth200, Signal::Silence},
      {{44100, 1, 128000, 1}, true, Tonal::Vowel, Signal::Silence},
      {{48000, 2, 128000, 1}, true, Tonal::Chord, Signal::Silence},
      {{44100, 2, 192000, 2}, true, Tonal::TwoTones, Signal::Silence},
      {{48000, 2, 256000, 3}, false, Tonal::Vowel, Signal::Music},
      {{44100, 2, 96000, 3}, false, Tonal::Vowel, Signal::Castanets},
      {{48000, 2, 64000, 2}, false, Tonal::Vowel, Signal::WhiteNoise},
      {{44100, 1, 64000, 1}, false, Tonal::Vowel, Signal::Silence},
      {{48000, 6, 256000, 3}, true, Tonal::Vowel, Signal::Silence},
  };
}

class AacEncoderLtpTest : public ::testing::TestWithParam<Case> {
 protected:
  EncoderRun mRun;
};

TEST_P(AacEncoderLtpTest, HistoriesAreTheDecodersOutput) {
  // Both tools are required, since the figures below compare ffmpeg and faad with each other as
  // well as with the source.
  if (!mRun.have("ffmpeg") || !mRun.have("faad")) GTEST_SKIP() << "ffmpeg or faad missing";
  const Case& c = GetParam();
  const aactest::Pcm pcm = pcmOf(c, 2.0);
  const LtpFigures fig = checkLtpRun(mRun, pcm, c.config, kDriftTolerance, kFfmpegTolerance);
  char line[240];
  std::snprintf(line, sizeof line,
                "ltp frames %d/%d (%d after short), faad SNR %.2f dB, ffmpeg SNR %.2f dB, ffmpeg-faad %d, drift "
                "reference %d faad %d",
                fig.framesWithLtp, fig.longFrames, fig.predictedAfterShort, fig.faadSnr, fig.ffmpegSnr,
                fig.ffmpegVsFaad, fig.referenceDrift, fig.faadDrift);
  RecordProperty("figures", line);
  // caseName reads only the parameter, so the index 0 given here has no effect on the printed
  // name.
  std::printf("%s: %s\n", caseName({c, 0}).c_str(), line);
}

INSTANTIATE_TEST_SUITE_P(Ltp, AacEncoderLtpTest, ::testing::ValuesIn(cases()), caseName);

// The headers: ADTS ID 0 with profile 3, ffprobe's "LTP", the PCE's
// object_type 3.
TEST(AacEncoderLtpFormat, HeadersNameTheObjectType) {
  EncoderRun run;
  for (int channels : {2, 1}) {
    aactest::EncoderSettings s;
    s.bitrate = 64000 * channels;
    // Object type 4 is written as 3 in both header forms, because the two-bit header field holds
    // the object type less one.
    s.objectType = 4;
    const aactest::Pcm pcm = aactest::makeTonal(Tonal::Chord, 48000, channels, 0.5);
    const aactest::Encoded adts = aactest::encodePcm(pcm, s);
    ASSERT_TRUE(adts.ok());
    for (const std::vector<uint8_t>& u : adts.units) {
      ASSERT_GE(u.size(), 4u);
      // The first two bytes are the twelve sync bits, ID 0, layer 0 and protection_absent 0, so a
      // CRC follows the header. 0xCC is 11 0011 0 0: profile 3, frequency index 3 for 48 kHz, the
      // private bit and the top bit of the channel configuration.
      EXPECT_EQ(u[0], 0xFF);
      EXPECT_EQ(u[1], 0xF0);
      EXPECT_EQ(u[2], 0xCC);
      // The low two channel bits lead this byte: 2 gives 10 and so 0x80, 1 gives 01 and so 0x40.
      // The byte ends in the top two bits of the 13-bit frame length, so equality also requires
      // frames shorter than 2048 bytes.
      EXPECT_EQ(u[3], channels == 2 ? 0x80 : 0x40);
    }
    if (run.have("ffprobe")) {
      const aactest::ToolResult probe =
          aactest::ffprobeCountFrames(run.save("ltp" + std::to_string(channels) + ".aac", adts.stream), run.dir());
      ASSERT_TRUE(probe.clean()) << probe.err;
      EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "profile"), std::vector<std::string>{"LTP"});
    }
    // The same settings and PCM are encoded again as ADIF, which has one header for the stream and
    // names the object type in its program config element.
    s.format = 1;
    const aactest::Encoded adif = aactest::encodePcm(pcm, s);
    ASSERT_TRUE(adif.ok());
    const aactest::ReadStream st = run.reader().readAdif(adif.stream);
    EXPECT_TRUE(st.allFaults().empty()) << joined(st.allFaults());
    ASSERT_EQ(st.adif.pce.size(), 1u);
    EXPECT_EQ(st.adif.pce[0].objectType, 3);
  }
}

// A 200 Hz sawtooth repeats every 240 samples at 48 kHz: the prediction
// is taken in most long frames, with lags on the period.
TEST(AacEncoderLtpFormat, SawtoothLagsFollowItsPeriod) {
  EncoderRun run;
  aactest::EncoderSettings s;
  s.bitrate = 64000;
  s.objectType = 4;
  const aactest::Pcm pcm = aactest::makeTonal(Tonal::Sawtooth200, 48000, 1, 3.0);
  const aactest::Encoded enc = aactest::encodePcm(pcm, s);
  ASSERT_TRUE(enc.ok());
  const aactest::ReadStream st = run.reader().readAdts(enc.stream);
  ASSERT_TRUE(st.allFaults().empty()) << joined(st.allFaults());
  // The counts nest: onPeriod is part of withLtp, which is part of longFrames. The loop passes
  // over the first four frames, and its bound is written f + 2 so that the unsigned size is never
  // subtracted from.
  int longFrames = 0, withLtp = 0, onPeriod = 0;
  // The last two frames flush the delay with silence.
  for (size_t f = 4; f + 2 < st.frames.size(); ++f) {
    const aactest::ReadChannel& ch = st.frames[f].channels.at(0);
    // Sequence 2 is eight short windows. Start and stop windows, 1 and 3, count as long frames.
    if (ch.windowSequence == 2) continue;
    ++longFrames;
    if (!ch.ltp.dataPresent) continue;
    ++withLtp;
    // A lag within one sample of a multiple of 240 counts: 479 leaves 239 and 481 leaves 1, but
    // 482 leaves 2 and does not.
    const int r = ch.ltp.lag % 240;
    if (r <= 1 || r >= 239) ++onPeriod;
  }
  RecordProperty("ltp", std::to_string(withLtp) + "/" + std::to_string(longFrames) + " on period " +
                            std::to_string(onPeriod));
  // Whole-number forms of two ratios: at least half of the long frames are predicted, and at least
  // nine tenths of those have a lag on the period.
  EXPECT_GE(2 * withLtp, longFrames);
  EXPECT_GE(10 * onPeriod, 9 * withLtp);
}

// The reference decoder decodes LC too, as faad does.
TEST(AacEncoderLtpFormat, ReferenceDecoderAgreesWithFaadOnLc) {
  EncoderRun run;
  if (!run.have("faad")) GTEST_SKIP() << "faad missing";
  struct Input {
    Signal signal;
    int rate, channels, bitrate;
  };
  for (const Input& in : {Input{Signal::Music, 48000, 2, 128000}, Input{Signal::Speech, 44100, 1, 64000},
                          Input{Signal::Castanets, 48000, 2, 192000}, Input{Signal::WhiteNoise, 44100, 2, 256000}}) {
    SCOPED_TRACE(aactest::signalName(in.signal));
    const aactest::Pcm pcm = aactest::makeSignal(in.signal, in.rate, in.channels, 2.0);
    aactest::EncoderSettings s;
    s.bitrate = in.bitrate;
    const aactest::Encoded enc = aactest::encodePcm(pcm, s);
    ASSERT_TRUE(enc.ok());
    const aactest::ReadStream st = run.reader().readAdts(enc.stream);
    ASSERT_TRUE(st.allFaults().empty()) << joined(st.allFaults());
    // A new decoder for each input, because AAC frames overlap and the second half of one frame is
    // added to the next. The frames must go through it in stream order.
    aactest::ReferenceDecoder ref(tables(), aactest::samplingFrequencyIndex(in.rate), in.channels);
    // Only output is filled, indexed by frame, channel and sample, which lets matchChannels treat
    // the reference decoder's PCM like a core's run.
    CoreRun decoded;
    for (const aactest::ReadFrame& f : st.frames) {
      ref.decode(f);
      std::vector<std::vector<int>> out;
      for (int ch = 0; ch < in.channels; ++ch) out.push_back(ref.pcm(ch));
      decoded.output.push_back(std::move(out));
    }
    // The file name is reused by the next input. That works because decode reads the PCM into
    // memory before it returns.
    const Decoded d = run.decode(run.save("lc.aac", enc.stream), in.channels);
    ASSERT_TRUE(d.faad.errorLines.empty()) << joined(d.faad.errorLines);
    const ChannelMatch m = matchChannels(decoded, d.faadPcm, in.channels, 1);
    for (int ch = 0; ch < in.channels; ++ch) {
      // For mono and stereo, faad's channel order must be the stream's own, so each channel has to
      // match itself and not merely some channel.
      EXPECT_EQ(m.decoderChannel[static_cast<size_t>(ch)], ch);
      EXPECT_LE(m.worst[static_cast<size_t>(ch)], 1) << "channel " << ch;
    }
  }
}

// LTP against LC at the same rate, both decoded by ffmpeg.
struct QualityFigures {
  double snrBelow5k = 0.0;
  double snr = 0.0;
  double rawBits = 0.0;  // mean raw bits per frame over the signal
  int ltpChannels = 0;    // channel frames with ltp_data
};

// Encodes, reads and decodes one signal with one object type. It returns a value, so it can use
// only the EXPECT forms: a failed check is recorded and the function goes on.
QualityFigures qualityOf(EncoderRun& run, const aactest::Pcm& pcm, int bitrate, int objectType) {
  QualityFigures q;
  aactest::EncoderSettings s;
  s.bitrate = bitrate;
  s.objectType = objectType;
  const aactest::Encoded enc = aactest::encodePcm(pcm, s);
  EXPECT_TRUE(enc.ok());
  const aactest::ReadStream read = run.reader().readAdts(enc.stream);
  EXPECT_TRUE(read.allFaults().empty()) << joined(read.allFaults());
  // Leaves the two flushing frames out of the mean, as they carry silence and would pull it down.
  // The stream must have more than two frames, since the subtraction is unsigned.
  const size_t frames = read.frames.size() - 2;
  double bits = 0.0;
  for (size_t i = 0; i < frames; ++i) bits += 8.0 * read.frames[i].bytes;
  // 72 bits are the nine bytes of ADTS header and CRC. Without them the mean can be compared with
  // frameBudget, which counts raw bits.
  q.rawBits = bits / frames - 72.0;
  for (const aactest::ReadFrame& f : read.frames) {
    // Unlike the mean above, this count takes in every frame and adds one for each predicted
    // channel, so a stereo frame can add two.
    for (const aactest::ReadChannel& ch : f.channels) q.ltpChannels += ch.ltp.dataPresent;
  }
  const Decoded d = run.decode(run.save("q" + std::to_string(objectType) + ".aac", enc.stream), pcm.channels, false);
  EXPECT_TRUE(d.ffmpeg.clean()) << d.ffmpeg.err;
  // The pair points into pcm and d, so both must live until the two ratios are computed. 2048 is
  // ffmpeg's delay in samples per channel.
  const aactest::AudioPair pair{&pcm.samples, &d.ffmpegPcm, pcm.channels, pcm.rate, 2048};
  q.snrBelow5k = aactest::snrBelowDb(pair, 5000.0);
  q.snr = aactest::snrDb(pair);
  return q;
}

TEST(AacEncoderLtpQuality, PredictionHelpsTonesAndCostsNothingElsewhere) {
  EncoderRun run;
  if (!run.have("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  struct Config {
    int channels, bitrate;
  };
  std::string notes;
  for (const Config& cfg : {Config{1, 32000}, Config{1, 64000}, Config{2, 96000}}) {
    // At 32 kbit/s mono, 1024 x 32000 / 48000 is 682.67, rounded down to 680, less 3 gives 677.
    // The other two configurations give 1357 and 2045.
    const double b = frameBudget(cfg.bitrate, 48000, cfg.channels);
    struct Input {
      std::string name;
      aactest::Pcm pcm;
      bool tonal;
      bool sawtooth;
    };
    std::vector<Input> inputs;
    for (Tonal t : aactest::tonalSignals()) {
      inputs.push_back({aactest::tonalName(t), aactest::makeTonal(t, 48000, cfg.channels, 3.0), true,
                        t == Tonal::Sawtooth200});
    }
    for (Signal sig : {Signal::WhiteNoise, Signal::Castanets}) {
      inputs.push_back({aactest::signalName(sig), aactest::makeSignal(sig, 48000, cfg.channels, 3.0), false, false});
    }
    for (const Input& in : inputs) {
      SCOPED_TRACE(in.name + " " + std::to_string(cfg.channels) + "ch " + std::to_string(cfg.bitrate));
      const QualityFigures ltp = qualityOf(run, in.pcm, cfg.bitrate, 4);
      const QualityFigures lc = qualityOf(run, in.pcm, cfg.bitrate, 2);
      if (in.tonal) {
        // Prediction may cost a tone at most 0.2 dB in the low band.
        EXPECT_GE(ltp.snrBelow5k, lc.snrBelow5k - 0.2);
      } else {
        // Noise takes the prediction seldom; where it does, the rate loop's
        // later choices move the low band's figure (stereo castanets: -1.6
        // dB below 5 kHz from two predicted channel frames), not the whole.
        EXPECT_NEAR(ltp.snr, lc.snr, 0.2);
      }
      // A real gain, at least 1 dB, is demanded only of the sawtooth in mono at 64 kbit/s.
      if (in.sawtooth && cfg.channels == 1 && cfg.bitrate == 64000) {
        EXPECT_GE(ltp.snrBelow5k, lc.snrBelow5k + 1.0);
      }
      // The rate as A4 bounds it; where LC fills less than 0.97 B, LTP
      // fills as much as LC.
      EXPECT_LE(ltp.rawBits, 1.02 * b);
      if (in.name == "white") {
        // With B at 677 the threshold is 656.69 bits. If LC fills 670, LTP needs 656.69; if LC
        // fills only 640, then 640 is enough.
        EXPECT_GE(ltp.rawBits, std::min(0.97 * b, lc.rawBits));
      }
      char line[200];
      std::snprintf(line, sizeof line, "%s %dch %dk: below 5 kHz LTP %.2f LC %.2f dB; full band LTP %.2f LC %.2f dB; LTP in %d\n",
                    in.name.c_str(), cfg.channels, cfg.bitrate / 1000, ltp.snrBelow5k, lc.snrBelow5k, ltp.snr, lc.snr,
                    ltp.ltpChannels);
      notes += line;
    }
  }
  RecordProperty("snr", notes);
  std::printf("%s", notes.c_str());
}

}  // namespace
}  // namespace aacinterop
