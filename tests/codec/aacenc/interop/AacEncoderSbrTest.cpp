// HE-AAC output (object type 5: the core codes the down-sampled input as LC
// and each SCE and CPE carries its SBR data in a fill element) through the
// stream reader with its SBR payload reader, ffprobe, ffmpeg and faad, which
// decode at twice the core rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/codec/aacenc/interop/AacEncoderInteropSupport.h"
#include "tests/support/aac/SbrPayloadReader.h"

namespace aacinterop {
namespace {

struct HeConfig {
  int rate;  // input (output) rate
  int channels;
  int bitrate;
  int row;  // the SBR tuning row it selects (recorded)
  aactest::Signal signal;
  bool emptyBand;  // tables with a band of width 0, recorded per decoder
};

std::string heName(const ::testing::TestParamInfo<HeConfig>& info) {
  return std::to_string(info.param.rate) + "_" + std::to_string(info.param.channels) + "ch_" +
         std::to_string(info.param.bitrate / 1000) + "k";
}

std::vector<HeConfig> heConfigs() {
  using aactest::Signal;
  return {
      {48000, 2, 48000, 59, Signal::Music, false},      // the main case
      {44100, 2, 32000, 48, Signal::PinkNoise, false},  // crossover 5512 Hz
      {48000, 1, 24000, 14, Signal::Castanets, false},  // mono, one slot
      {32000, 1, 20000, 4, Signal::Music, false},       // header extra 1
      {16000, 1, 24000, 0, Signal::Speech, false},      // header period 3
      {44100, 2, 17000, 45, Signal::Music, true},       // an empty band
      {44100, 6, 160000, 8, Signal::Music, false},      // LFE, two CPEs, header period 10
  };
}

int rateIndex(int rate) { return aactest::samplingFrequencyIndex(rate); }

class AacEncoderSbrTest : public ::testing::TestWithParam<HeConfig> {
 protected:
  EncoderRun mRun;
};

TEST_P(AacEncoderSbrTest, ReaderAndDecodersAccept) {
  const HeConfig c = GetParam();
  const int core = c.rate / 2;
  const aactest::Pcm pcm = aactest::makeSignal(c.signal, c.rate, c.channels, 4.0);
  aactest::EncoderSettings s;
  s.bitrate = c.bitrate;
  s.objectType = 5;
  const aactest::Encoded enc = aactest::encodePcm(pcm, s);
  ASSERT_TRUE(enc.ok()) << enc.initStatus;
  EXPECT_EQ(enc.inputSize, 4096u * c.channels);
  EXPECT_EQ(enc.outputSize, 768u * c.channels + 12);
  const size_t units = (pcm.frames() + 2047) / 2048 + 2;
  ASSERT_EQ(enc.units.size(), units);
  for (const auto& u : enc.units) EXPECT_LE(u.size(), enc.outputSize);

  // The core stream: profile LC at the core rate; every fill element parses.
  const aactest::SbrStreamRead read = aactest::readSbrAdts(tables(), enc.stream, rateIndex(c.rate), true);
  EXPECT_TRUE(read.faults.empty()) << joined(read.faults);
  expectSoundAdts(read.stream, units, core, c.channels);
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

  if (!mRun.have("ffmpeg") || !mRun.have("ffprobe") || !mRun.have("faad")) GTEST_SKIP() << "ffmpeg, ffprobe or faad missing";
  const std::string path = mRun.save("he.aac", enc.stream);
  const aactest::ToolResult probe = aactest::ffprobeCountFrames(path, mRun.dir());
  Decoded d = mRun.decode(path, c.channels);
  if (c.emptyBand) {
    // ffmpeg refuses the empty band ("Invalid vDk0[1]: 0") and falls back to
    // plain up-sampling; faad decodes it without a word.
    RecordProperty("ffmpeg_accepts_empty_band", probe.clean() ? "yes" : "no");
    RecordProperty("faad_accepts_empty_band", d.faad.errorLines.empty() ? "yes" : "no");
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
      if (HasFailure()) return;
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
  RecordProperty("ffmpeg_delay", static_cast<int>(ffDelay));
  RecordProperty("faad_delay", static_cast<int>(faDelay));
  EXPECT_NEAR(ffDelay, 5089, 1);
  EXPECT_NEAR(faDelay, 3041, 1);

  // The two decoders agree once aligned (faad lacks the first unit).
  std::vector<int16_t> a(d.ffmpegPcm.begin() + static_cast<long>(perUnit), d.ffmpegPcm.end());
  aactest::AudioPair agree{&a, &d.faadPcm, c.channels, c.rate, 0};
  const double snr = aactest::snrDb(agree);
  RecordProperty("decoders_snr_db", std::to_string(snr));
  EXPECT_GE(snr, 30.0);
}

INSTANTIATE_TEST_SUITE_P(He, AacEncoderSbrTest, ::testing::ValuesIn(heConfigs()), heName);

// ---- Quality ---------------------------------------------------------------

struct Levels {
  std::vector<aactest::BandLevel> ref, dec;
};

// The encode of pcm decoded by ffmpeg, with the 1/3-octave levels of input
// and output (delay aligned) and the SBR range kx..k2 in Hz.
struct Heard {
  Levels levels;
  double sbrLow = 0.0, sbrHigh = 0.0;  // 1.2 kx fs / 128 and 0.9 k2 fs / 128
  bool ok = false;
};

Heard hear(EncoderRun& run, const aactest::Pcm& pcm, int bitrate, int objectType) {
  Heard h;
  aactest::EncoderSettings s;
  s.bitrate = bitrate;
  s.objectType = objectType;
  const aactest::Encoded enc = aactest::encodePcm(pcm, s);
  if (!enc.ok()) return h;
  if (objectType == 5) {
    const aactest::SbrStreamRead read = aactest::readSbrAdts(tables(), enc.stream, rateIndex(pcm.rate), true);
    if (read.payloads.empty() || read.payloads[0].empty() || !read.payloads[0][0].hasHeader) return h;
    const aactest::SbrHeaderFields& f = read.payloads[0][0].header;
    nrxtest::aac::SbrModelHeader m;
    m.rateIndex = rateIndex(pcm.rate);
    m.startFreq = f.startFreq;
    m.stopFreq = f.stopFreq;
    m.freqScale = f.freqScale;
    m.alterScale = f.alterScale;
    m.noiseBands = f.noiseBands;
    const nrxtest::aac::SbrModelTables t = nrxtest::aac::sbrModelTables(m);
    h.sbrLow = 1.2 * t.kx * pcm.rate / 128.0;
    h.sbrHigh = 0.9 * t.k2 * pcm.rate / 128.0;
  }
  const Decoded d = run.decode(run.save("q.aac", enc.stream), pcm.channels, false);
  std::vector<int16_t> dec = d.ffmpegPcm;
  const int decChannels = pcm.channels == 1 && objectType == 5 ? 2 : pcm.channels;
  if (decChannels != pcm.channels) {
    std::vector<int16_t> mono(dec.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = dec[2 * i];
    dec.swap(mono);
  }
  const long delay = aactest::findDelay(pcm.samples, dec, pcm.channels, 8192);
  const long frames = static_cast<long>(pcm.frames());
  h.levels.ref = aactest::thirdOctaveLevels(pcm.samples, pcm.channels, pcm.rate, 8192, frames - 8192);
  std::vector<int16_t> shifted(dec.begin() + delay * pcm.channels, dec.end());
  h.levels.dec = aactest::thirdOctaveLevels(shifted, pcm.channels, pcm.rate, 8192, frames - 8192);
  h.ok = h.levels.ref.size() == h.levels.dec.size() && delay >= 0;
  return h;
}

std::string levelLine(const Levels& l) {
  std::string s;
  for (size_t i = 0; i < l.ref.size(); ++i) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.0f:%+.1f ", l.ref[i].centre, l.dec[i].db - l.ref[i].db);
    s += buf;
  }
  return s;
}

struct QualityCase {
  int rate, channels, bitrate;
};

class AacEncoderSbrQualityTest : public ::testing::TestWithParam<QualityCase> {
 protected:
  EncoderRun mRun;
};

TEST_P(AacEncoderSbrQualityTest, BandLevels) {
  const QualityCase c = GetParam();
  if (!mRun.have("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  // Pink noise: within 3 dB in every band inside the SBR range and from
  // 100 Hz to 2 kHz.
  const Heard pink = hear(mRun, aactest::makeSignal(aactest::Signal::PinkNoise, c.rate, c.channels, 6.0), c.bitrate, 5);
  ASSERT_TRUE(pink.ok);
  RecordProperty("pink_levels", levelLine(pink.levels));
  for (size_t i = 0; i < pink.levels.ref.size(); ++i) {
    const aactest::BandLevel& b = pink.levels.ref[i];
    const double diff = pink.levels.dec[i].db - b.db;
    const bool core = b.low >= 100.0 && b.high <= 2000.0;
    const bool sbr = b.low >= pink.sbrLow && b.high <= pink.sbrHigh;
    if (core || sbr) {
      EXPECT_NEAR(diff, 0.0, 3.0) << "pink noise, band at " << b.centre << " Hz";
    }
  }
  // Music: within 6 dB in the SBR range.
  const Heard music = hear(mRun, aactest::makeSignal(aactest::Signal::Music, c.rate, c.channels, 6.0), c.bitrate, 5);
  ASSERT_TRUE(music.ok);
  RecordProperty("music_levels", levelLine(music.levels));
  for (size_t i = 0; i < music.levels.ref.size(); ++i) {
    const aactest::BandLevel& b = music.levels.ref[i];
    if (b.low >= music.sbrLow && b.high <= music.sbrHigh) {
      EXPECT_NEAR(music.levels.dec[i].db - b.db, 0.0, 6.0) << "music, band at " << b.centre << " Hz";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(He, AacEncoderSbrQualityTest,
                         ::testing::Values(QualityCase{48000, 2, 48000}, QualityCase{44100, 2, 32000}),
                         [](const ::testing::TestParamInfo<QualityCase>& i) {
                           return std::to_string(i.param.rate) + "_" + std::to_string(i.param.bitrate / 1000) + "k";
                         });

// Energy above 10 kHz relative to the input's, in dB.
double highBandDb(const Levels& l) {
  double ref = 0.0, dec = 0.0;
  for (size_t i = 0; i < l.ref.size(); ++i) {
    if (l.ref[i].low < 10000.0) continue;
    ref += std::pow(10.0, l.ref[i].db / 10.0);
    dec += std::pow(10.0, l.dec[i].db / 10.0);
  }
  return 10.0 * std::log10((dec + 1e-9) / (ref + 1e-9));
}

TEST(AacEncoderSbr, HighBandWhereLcHasNone) {
  EncoderRun run;
  if (!run.have("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  const aactest::Pcm pcm = aactest::makeSignal(aactest::Signal::PinkNoise, 48000, 2, 4.0);
  const Heard he = hear(run, pcm, 48000, 5);
  const Heard lc = hear(run, pcm, 48000, 2);
  ASSERT_TRUE(he.ok);
  ASSERT_TRUE(lc.ok);
  RecordProperty("he_above_10k_db", std::to_string(highBandDb(he.levels)));
  RecordProperty("lc_above_10k_db", std::to_string(highBandDb(lc.levels)));
  EXPECT_GT(highBandDb(he.levels), -6.0);
  EXPECT_LT(highBandDb(lc.levels), -30.0);
}

// ---- Timing ----------------------------------------------------------------

// Second-order sections (RBJ) for splitting the decoded signal.
struct Biquad {
  double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  static Biquad make(bool high, double hz, double rate) {
    const double w = 2.0 * M_PI * hz / rate, q = std::sqrt(0.5), alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    Biquad f{};
    if (high) {
      f.b0 = (1.0 + c) / 2.0 / a0;
      f.b1 = -(1.0 + c) / a0;
    } else {
      f.b0 = (1.0 - c) / 2.0 / a0;
      f.b1 = (1.0 - c) / a0;
    }
    f.b2 = f.b0;
    f.a1 = -2.0 * c / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
  }
  double run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

std::vector<int16_t> filtered(const std::vector<int16_t>& s, int channels, bool high, double hz, double rate) {
  std::vector<int16_t> out(s.size() / static_cast<size_t>(channels));
  Biquad a = Biquad::make(high, hz, rate), b = Biquad::make(high, hz, rate);
  for (size_t i = 0; i < out.size(); ++i) {
    double x = 0.0;
    for (int c = 0; c < channels; ++c) x += s[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
    out[i] = static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, b.run(a.run(x / channels)))));
  }
  return out;
}

// The first 64-frame block from `from` whose energy exceeds 30 times the
// mean of the 16 blocks before from.
long onset(const std::vector<int16_t>& mono, long from) {
  const std::vector<double> e = aactest::blockEnergies(mono, 1, from - 16 * 64, from + 64 * 64);
  double floor = 1.0;
  for (int i = 0; i < 16; ++i) floor += e[static_cast<size_t>(i)] / 16.0;
  for (size_t i = 16; i < e.size(); ++i) {
    if (e[i] > 30.0 * floor) return static_cast<long>(i) - 16;
  }
  return -1;
}

TEST(AacEncoderSbr, HighBandOnsetFollowsTheCoreBand) {
  EncoderRun run;
  if (!run.have("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  // Every 0.5 s: a 1 kHz click of 2 ms and a burst of noise around 16 kHz
  // (above the 8250 Hz crossover) starting together.
  const int rate = 48000;
  aactest::Pcm pcm;
  pcm.rate = rate;
  pcm.channels = 2;
  pcm.samples.assign(static_cast<size_t>(rate) * 4 * 2, 0);
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<long> events;
  for (long t = rate / 4; t + rate / 4 < 4 * rate; t += rate / 2) {
    events.push_back(t);
    double smooth = 0.0;
    for (long i = 0; i < 2400; ++i) {
      smooth = 0.7 * smooth + 0.3 * u(rng);
      double v = 8000.0 * smooth * std::cos(2.0 * M_PI * 16000.0 * static_cast<double>(i) / rate);
      if (i < 96) v += 12000.0 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / rate);
      for (int c = 0; c < 2; ++c) pcm.samples[static_cast<size_t>(t + i) * 2 + static_cast<size_t>(c)] = static_cast<int16_t>(v);
    }
  }
  aactest::EncoderSettings s;
  s.bitrate = 48000;
  s.objectType = 5;
  const aactest::Encoded enc = aactest::encodePcm(pcm, s);
  ASSERT_TRUE(enc.ok());
  const Decoded d = run.decode(run.save("onset.aac", enc.stream), 2, false);
  const long delay = 5089;  // ffmpeg's, measured above
  const std::vector<int16_t> low = filtered(d.ffmpegPcm, 2, false, 3000.0, rate);
  const std::vector<int16_t> high = filtered(d.ffmpegPcm, 2, true, 11000.0, rate);
  std::string offsets;
  for (long t : events) {
    const long lo = onset(low, t + delay - 1024);
    const long hi = onset(high, t + delay - 1024);
    ASSERT_GE(lo, 0) << t;
    ASSERT_GE(hi, 0) << t;
    offsets += std::to_string(hi - lo) + " ";
    EXPECT_LE(std::abs(hi - lo), 32) << "event at " << t;
  }
  RecordProperty("high_minus_low_onset_blocks", offsets);
}

}  // namespace
}  // namespace aacinterop
