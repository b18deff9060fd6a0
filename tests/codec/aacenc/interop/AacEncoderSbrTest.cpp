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

#include "tests/codec/aacenc/interop/AacEncoderSbrRun.h"

namespace aacinterop {
namespace {

// Checks HE-AAC output in three ways: acceptance by the reader and decoders, band levels after
// decoding, and the timing of the high band against the core band. Acceptance is handed to the
// shared run for each configuration. The level tests go through one helper that encodes, decodes
// with ffmpeg, removes the delay and measures input and output over the same stretch, so its
// success flag has to be checked before the levels are used. The timing test builds its own
// signal, splits the decoded output with two filters and compares where each half starts.
class AacEncoderSbrTest : public ::testing::TestWithParam<HeConfig> {
 protected:
  EncoderRun mRun;
};

TEST_P(AacEncoderSbrTest, ReaderAndDecodersAccept) {
  const HeConfig c = GetParam();
  checkHeRun(mRun, c, c.signal, 4.0, true);
  // The skip comes after the run so that the encoder and reader checks still happen on a machine
  // without the decoders; the run itself returns early in that case.
  if (!mRun.have("ffmpeg") || !mRun.have("ffprobe") || !mRun.have("faad")) GTEST_SKIP() << "ffmpeg, ffprobe or faad missing";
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
  // Stays false on every early return, and also when the two level lists differ in length. The
  // callers index dec with positions from ref, so they must assert this first.
  bool ok = false;
};

// With object type 5 the SBR range is worked out from the stream's own header; with any other type
// sbrLow and sbrHigh stay 0, and only the levels are meaningful.
Heard hear(EncoderRun& run, const aactest::Pcm& pcm, int bitrate, int objectType) {
  Heard h;
  aactest::EncoderSettings s;
  s.bitrate = bitrate;
  s.objectType = objectType;
  const aactest::Encoded enc = aactest::encodePcm(pcm, s);
  if (!enc.ok()) return h;
  if (objectType == 5) {
    const aactest::SbrStreamRead read = aactest::readSbrAdts(tables(), enc.stream, rateIndex(pcm.rate), true);
    // The frequency tables below are built from the first element of the first frame, so that
    // payload has to carry a header.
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
    // The factors 1.2 and 0.9 keep the compared bands clear of both edges of the range. With kx 22
    // at 48000 Hz the crossover is 8250 Hz, and the comparison starts at 9900 Hz.
    h.sbrLow = 1.2 * t.kx * pcm.rate / 128.0;
    h.sbrHigh = 0.9 * t.k2 * pcm.rate / 128.0;
  }
  const Decoded d = run.decode(run.save("q.aac", enc.stream), pcm.channels, false);
  std::vector<int16_t> dec = d.ffmpegPcm;
  // ffmpeg decodes mono HE-AAC to two channels, so one of them is taken out below to match the
  // input's layout before the delay search.
  const int decChannels = pcm.channels == 1 && objectType == 5 ? 2 : pcm.channels;
  if (decChannels != pcm.channels) {
    std::vector<int16_t> mono(dec.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = dec[2 * i];
    dec.swap(mono);
  }
  const long delay = aactest::findDelay(pcm.samples, dec, pcm.channels, 8192);
  const long frames = static_cast<long>(pcm.frames());
  // Leaves out 8192 frames at each end, where the codec starts up and runs out. A 6 s input at
  // 48000 Hz is measured from frame 8192 to 279808; an input must be longer than 16384 frames to
  // leave a stretch at all.
  h.levels.ref = aactest::thirdOctaveLevels(pcm.samples, pcm.channels, pcm.rate, 8192, frames - 8192);
  // The delay counts frames and the vector holds interleaved samples, hence the factor: 5089
  // frames of stereo are 10178 samples.
  std::vector<int16_t> shifted(dec.begin() + delay * pcm.channels, dec.end());
  h.levels.dec = aactest::thirdOctaveLevels(shifted, pcm.channels, pcm.rate, 8192, frames - 8192);
  h.ok = h.levels.ref.size() == h.levels.dec.size() && delay >= 0;
  return h;
}

// Writes one entry per band, the centre in Hz and the output level minus the input level in dB, so
// 1000:+0.5 means the output is half a decibel louder.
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
    // A band counts only when both of its edges lie inside a range. Bands that straddle a limit,
    // and those between 2 kHz and the start of the SBR range, are recorded but not judged.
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
  // Signal and bitrate are the same in both runs, so the object type alone accounts for the
  // difference.
  const Heard he = hear(run, pcm, 48000, 5);
  const Heard lc = hear(run, pcm, 48000, 2);
  ASSERT_TRUE(he.ok);
  ASSERT_TRUE(lc.ok);
  RecordProperty("he_above_10k_db", std::to_string(highBandDb(he.levels)));
  RecordProperty("lc_above_10k_db", std::to_string(highBandDb(lc.levels)));
  // At -6 dB about a quarter of the input's energy above 10 kHz remains; at -30 dB it is a
  // thousandth.
  EXPECT_GT(highBandDb(he.levels), -6.0);
  EXPECT_LT(highBandDb(lc.levels), -30.0);
}

// ---- Timing ----------------------------------------------------------------

// Second-order sections (RBJ) for splitting the decoded signal.
struct Biquad {
  double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  static Biquad make(bool high, double hz, double rate) {
    // This q gives a Butterworth section, 3 dB down at hz.
    const double w = 2.0 * M_PI * hz / rate, q = std::sqrt(0.5), alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    // All coefficients are divided by a0 here, so run() needs no term for it.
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
    // The older value must be moved before the newer one is overwritten, or both delays would hold
    // the same sample.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Averages the channels to mono and runs two equal sections in series, which doubles the slope and
// gives 6 dB of loss at the cut-off. The sections keep state, so samples must go through in order.
// Clipping comes before the cast because converting an out-of-range double to int16_t is
// undefined.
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
  // Starting at 1 rather than 0 keeps the threshold at 30 or more, so faint rounding noise after
  // digital silence does not count as an onset.
  double floor = 1.0;
  for (int i = 0; i < 16; ++i) floor += e[static_cast<size_t>(i)] / 16.0;
  for (size_t i = 16; i < e.size(); ++i) {
    // The result counts blocks from `from`, with 0 for the block that starts there; -1 means
    // nothing rose above the threshold.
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
  // Events start at frame 12000 and repeat every 24000, the last at 156000, which makes seven.
  // Each burst lasts 2400 frames, so a long silence precedes the next and gives onset() a quiet
  // floor.
  for (long t = rate / 4; t + rate / 4 < 4 * rate; t += rate / 2) {
    events.push_back(t);
    double smooth = 0.0;
    for (long i = 0; i < 2400; ++i) {
      // Smoothing narrows the noise around 0 Hz, and the cosine then shifts it to 16 kHz. The sum
      // with the click stays within 8000 + 12000 = 20000, so the cast below cannot overflow.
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
  // The two cut-offs lie on either side of the crossover, so the low signal shows the core coder's
  // click and the high one the SBR burst.
  const std::vector<int16_t> low = filtered(d.ffmpegPcm, 2, false, 3000.0, rate);
  const std::vector<int16_t> high = filtered(d.ffmpegPcm, 2, true, 11000.0, rate);
  std::string offsets;
  for (long t : events) {
    // Both searches start 1024 frames, or 16 blocks, ahead of the expected position, so that an
    // early onset is found too. Sharing the start makes the difference independent of a small
    // error in the delay.
    const long lo = onset(low, t + delay - 1024);
    const long hi = onset(high, t + delay - 1024);
    ASSERT_GE(lo, 0) << t;
    ASSERT_GE(hi, 0) << t;
    offsets += std::to_string(hi - lo) + " ";
    // 32 blocks of 64 frames are 2048 output frames, the length of one HE-AAC unit, about 43 ms at
    // this rate.
    EXPECT_LE(std::abs(hi - lo), 32) << "event at " << t;
  }
  RecordProperty("high_minus_low_onset_blocks", offsets);
}

}  // namespace
}  // namespace aacinterop
