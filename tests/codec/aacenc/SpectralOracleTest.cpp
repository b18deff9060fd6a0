// Every coded line of whole streams against the double-precision spectral
// model: the quantised value is the nearest integer to y - 0.0946 of the
// model's line at the band's scale factor, lines above the bandwidth are
// zero. One signal per configuration here; the slow tests run the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/aac/AacEncodeHarness.h"
#include "tests/support/aac/AacStreamReader.h"
#include "tests/support/aac/FilterbankModel.h"
#include "tests/support/aac/SpectralModel.h"
#include "support/aac/TestSignals.h"

namespace {

// One shared instance, loaded on first use and kept for all parameterised cases.
const aactest::AacTables& tables() {
  static const aactest::AacTables t(QAST_SHARED_DATA_DIR);
  return t;
}

// Puts each message on its own line for a failure report; an empty list gives an empty string.
std::string listed(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The model's transform against the long-double definition, every window
// sequence and shape pair, on a block of noise.
TEST(SpectralModel, TransformMatchesTheDefinition) {
  aactest::Pcm pcm;
  pcm.rate = 48000;
  pcm.channels = 1;
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> d(-20000, 20000);
  // 4096 samples are enough for block 3, which spans samples 1024 to 3071, so the transform sees
  // noise throughout and no zero padding.
  for (int i = 0; i < 4096; ++i) pcm.samples.push_back(static_cast<int16_t>(d(rng)));
  const aactest::SpectralModel model(pcm, 64000);
  const nrxtest::aac::FilterbankModel reference;
  const std::vector<float> x = model.block(3, 0);
  for (int seq = 0; seq < 4; ++seq) {
    for (int shape : {0, 1}) {
      for (int prev : {0, 1}) {
        SCOPED_TRACE(std::to_string(seq) + " " + std::to_string(shape) + " " + std::to_string(prev));
        const std::vector<double> got = model.lines(3, 0, seq, shape, prev);
        const nrxtest::aac::Samples want = reference.analyse(x.data(), seq, shape, prev);
        ASSERT_EQ(got.size(), want.size());
        long double largest = 0;
        for (long double v : want) largest = std::max(largest, std::fabs(v));
        for (size_t k = 0; k < got.size(); ++k) {
          // The tolerance is relative to the block's largest line, not to each line, since a line
          // close to zero would otherwise fail on harmless rounding.
          ASSERT_NEAR(got[k], static_cast<double>(want[k]), 1e-6 * static_cast<double>(largest)) << k;
        }
      }
    }
  }
}

// Sample i has the value i in the first channel and -i in the second, so a block's contents reveal
// their position and channel. Block n starts at sample (n - 2) * 1024, and whatever lies outside
// the signal reads as zero.
TEST(SpectralModel, BlocksFollowTheEncoderDelay) {
  aactest::Pcm pcm;
  pcm.channels = 2;
  for (int i = 0; i < 3000; ++i) {
    pcm.samples.push_back(static_cast<int16_t>(i));
    pcm.samples.push_back(static_cast<int16_t>(-i));
  }
  const aactest::SpectralModel model(pcm, 128000);
  EXPECT_EQ(model.block(0, 0), std::vector<float>(2048, 0.0f));
  // Block 1 starts at sample -1024: index 1023 is still padding, index 1024 is sample 0, which is
  // itself 0, and index 1025 is sample 1, negated in the second channel.
  const std::vector<float> b1 = model.block(1, 1);
  EXPECT_EQ(b1[1023], 0.0f);
  EXPECT_EQ(b1[1024], 0.0f);
  EXPECT_EQ(b1[1025], -1.0f);
  const std::vector<float> b3 = model.block(3, 0);
  // Block 3 starts at sample 1024, so index 1975 is the last sample, 2999, and index 1976 is
  // already past the end.
  EXPECT_EQ(b3[0], 1024.0f);
  EXPECT_EQ(b3[1975], 2999.0f);
  EXPECT_EQ(b3[1976], 0.0f);
}

// Lines are 1024 to half the sample rate, and the limit is rounded down: 20000 Hz at 21.53 Hz per
// line is 928.8, hence 928; 10287 Hz at 23.44 Hz per line is 438.9, hence 438.
TEST(SpectralModel, BandLimitsOfTheSetUp) {
  // 128 kbit/s stereo at 44.1 kHz: W is limited to 20 kHz, the line 928.
  EXPECT_EQ(aactest::bandLimitsOf(44100, 2, 128000).longLine, 928);
  // 64 kbit/s stereo at 48 kHz: about 10287 Hz, the line 438.
  const aactest::BandLimits l = aactest::bandLimitsOf(48000, 2, 64000);
  EXPECT_NEAR(l.bandwidthHz, 10287.0, 2.0);
  EXPECT_EQ(l.longLine, 438);
  EXPECT_EQ(l.lowLongLine, 25);
  EXPECT_EQ(l.lowShortLine, 3);
}

struct OracleCase {
  aactest::Signal signal;
  int rate;
  int channels;
  int stereoMode;
  int nsMode;
  int bitrate;
};

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// hyphens are removed. A case's name ends like _48000_2ch_mode3_ns0_192k. The bitrate is cut to
// whole thousands, so cases that differ by less than that could clash.
std::string oracleName(const ::testing::TestParamInfo<OracleCase>& info) {
  const OracleCase& c = info.param;
  std::string n = aactest::signalName(c.signal);
  n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
  return n + "_" + std::to_string(c.rate) + "_" + std::to_string(c.channels) + "ch_mode" +
         std::to_string(c.stereoMode) + "_ns" + std::to_string(c.nsMode) + "_" + std::to_string(c.bitrate / 1000) + "k";
}

class SpectralOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(SpectralOracle, EveryCodedLineFollowsTheModel) {
  const OracleCase c = GetParam();
  const aactest::Pcm pcm = aactest::makeSignal(c.signal, c.rate, c.channels, 1.0);
  aactest::EncoderSettings s;
  s.bitrate = c.bitrate;
  s.stereoMode = c.stereoMode;
  s.nsMode = c.nsMode;
  const aactest::ModelRun run = aactest::encodeAndCheck(pcm, s, tables());
  // A failed encode or a stream the reader faults stops the test here, as the line comparison
  // below would mean nothing.
  ASSERT_TRUE(run.encoded);
  ASSERT_TRUE(run.readerFaults.empty()) << listed(run.readerFaults);
  const aactest::LineCheck& r = run.check;
  EXPECT_EQ(r.failures, 0u) << listed(r.firstFailures);
  // Zero failures would also result from comparing nothing, so a minimum number of checked lines
  // is required.
  EXPECT_GT(r.lines, 10000u);
  // Castanets have sharp attacks, so a run without short frames would leave the short-block path
  // unchecked.
  if (c.signal == aactest::Signal::Castanets) {
    EXPECT_GT(r.shortFrames, 0u);
  }
  // Only mode 2 has to show mid/side bands; mode 3 may pass without them.
  if (c.channels == 2 && c.stereoMode == 2) {
    EXPECT_GT(r.msBands, 0u);
  }
}

// The loops give 16 cases: two rates, two nsMode values, and for each one mono and three stereo
// modes. Three more are added by hand, which makes 19.
std::vector<OracleCase> oracleCases() {
  using aactest::Signal;
  std::vector<OracleCase> r;
  for (int rate : {48000, 44100}) {
    for (int ns : {0, 1}) {
      r.push_back({Signal::Music, rate, 1, 0, ns, 96000});
      for (int mode : {1, 2, 3}) {
        // Each stereo mode is tied to one signal: castanets for 1, music for 2, pink noise for 3.
        r.push_back({mode == 1 ? Signal::Castanets : mode == 2 ? Signal::Music : Signal::PinkNoise, rate, 2, mode, ns,
                     128000});
      }
    }
  }
  // A transient stereo case in every mode, and the LFE of 5.1.
  r.push_back({Signal::Castanets, 48000, 2, 3, 0, 192000});
  r.push_back({Signal::Castanets, 48000, 2, 2, 1, 192000});
  r.push_back({Signal::Music, 48000, 6, 1, 0, 320000});
  return r;
}

// Each case becomes a test of its own, so a failing configuration can be selected by name.
INSTANTIATE_TEST_SUITE_P(Streams, SpectralOracle, ::testing::ValuesIn(oracleCases()), oracleName);

}  // namespace
