// What the whole encoder writes, read back by the stream reader: the
// element order and tags for 1 to 8 channels, the LFE channel's layout and
// the grouping of short windows around an attack.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/aac/AacEncodeHarness.h"
#include "tests/support/aac/AacStreamReader.h"
#include "support/aac/TestSignals.h"
#include "tests/support/aac/SpectralModel.h"

namespace {

const aactest::AacTables& tables() {
  static const aactest::AacTables t(QAST_SHARED_DATA_DIR);
  return t;
}

std::string faultsOf(const aactest::ReadStream& s) {
  std::string out;
  for (const std::string& f : s.allFaults()) out += f + "\n";
  return out;
}

// Raw streams (ADTS carries no 7-channel layout), read with the channel count.
aactest::ReadStream encodeRaw(const aactest::Pcm& pcm, int bitrate, int stereoMode = 1) {
  aactest::EncoderSettings s;
  s.bitrate = bitrate;
  s.format = 2;
  s.stereoMode = stereoMode;
  const aactest::Encoded enc = aactest::encodePcm(pcm, s);
  EXPECT_TRUE(enc.ok());
  aactest::RawConfig config;
  config.samplingFrequencyIndex = aactest::samplingFrequencyIndex(pcm.rate);
  config.channels = pcm.channels;
  const aactest::AacStreamReader reader(tables());
  return reader.readRaw(enc.stream, config);
}

// The reader lists the elements before END (and checks what follows it).
constexpr int kSce = 0, kCpe = 1, kLfe = 3;

TEST(EncoderLayout, ElementOrderAndTagsForOneToEightChannels) {
  using Map = std::vector<std::pair<int, int>>;  // (id, tag)
  const std::vector<Map> expected = {
      {{kSce, 0}},
      {{kCpe, 0}},
      {{kSce, 0}, {kCpe, 0}},
      {{kSce, 0}, {kCpe, 0}, {kSce, 1}},
      {{kSce, 0}, {kCpe, 0}, {kCpe, 1}},
      {{kSce, 0}, {kCpe, 0}, {kCpe, 1}, {kLfe, 0}},
      {{kSce, 0}, {kCpe, 0}, {kCpe, 1}, {kCpe, 2}},
      {{kSce, 0}, {kCpe, 0}, {kCpe, 1}, {kCpe, 2}, {kLfe, 0}},
  };
  for (int channels = 1; channels <= 8; ++channels) {
    SCOPED_TRACE(channels);
    const aactest::Pcm pcm = aactest::makeSignal(aactest::Signal::Music, 48000, channels, 0.2);
    const aactest::ReadStream s = encodeRaw(pcm, 64000 * channels);
    EXPECT_TRUE(s.allFaults().empty()) << faultsOf(s);
    ASSERT_FALSE(s.frames.empty());
    for (const aactest::ReadFrame& f : s.frames) {
      Map got;
      for (const aactest::ReadElement& e : f.elements) {
        got.emplace_back(e.type, e.tag);
      }
      ASSERT_EQ(got, expected[channels - 1]);
      EXPECT_EQ(f.channels.size(), static_cast<size_t>(channels));
    }
  }
}

// In 5.1 at 48 kHz the LFE is long-only with the KBD shape, codes bands up
// to line 28 (max_sfb 7) and nothing from line 25 on, even under attacks.
TEST(EncoderLayout, LfeChannelIsLongNarrowAndKbd) {
  const aactest::Pcm pcm = aactest::makeSignal(aactest::Signal::Castanets, 48000, 6, 1.0);
  const aactest::ReadStream s = encodeRaw(pcm, 320000);
  EXPECT_TRUE(s.allFaults().empty()) << faultsOf(s);
  int shortFramesElsewhere = 0;
  for (const aactest::ReadFrame& f : s.frames) {
    ASSERT_EQ(f.elements.size(), 4u);
    const aactest::ReadElement& lfe = f.elements[3];
    ASSERT_EQ(lfe.type, kLfe);
    ASSERT_EQ(lfe.channels.size(), 1u);
    const aactest::ReadChannel& ch = f.channels[lfe.channels[0]];
    EXPECT_EQ(ch.windowSequence, 0);
    EXPECT_EQ(ch.windowShape, 1);
    EXPECT_EQ(ch.maxSfb, 7);
    for (size_t k = 25; k < ch.spectrum.size(); ++k) ASSERT_EQ(ch.spectrum[k], 0) << k;
    if (f.channels[0].windowSequence == 2) ++shortFramesElsewhere;
  }
  EXPECT_GT(shortFramesElsewhere, 0);
}

// An attack window stands alone in its group: clicks at positions that
// sweep the frame give groupings that begin with {0} and ones that end
// with {7}; in a pair under stereo modes 2 and 3 both channels share one
// grouping.
TEST(EncoderLayout, AttackWindowIsGroupedAlone) {
  for (int stereoMode : {1, 2, 3}) {
    SCOPED_TRACE(stereoMode);
    bool first = false, last = false;
    int shortFrames = 0;
    for (int offset = 0; offset < 1024; offset += 32) {
      aactest::Pcm pcm = aactest::makeSignal(aactest::Signal::PinkNoise, 48000, 2, 0.2);
      for (auto& v : pcm.samples) v = static_cast<int16_t>(v / 16);
      const size_t at = 4096 + static_cast<size_t>(offset);
      for (size_t i = at; i < at + 64 && i < pcm.frames(); ++i) {
        pcm.samples[2 * i] = static_cast<int16_t>(i & 1 ? -30000 : 30000);
        pcm.samples[2 * i + 1] = static_cast<int16_t>(i & 1 ? 28000 : -28000);
      }
      const aactest::ReadStream s = encodeRaw(pcm, 128000, stereoMode);
      ASSERT_TRUE(s.allFaults().empty()) << faultsOf(s);
      for (const aactest::ReadFrame& f : s.frames) {
        ASSERT_EQ(f.channels.size(), 2u);
        const aactest::ReadChannel& l = f.channels[0];
        const aactest::ReadChannel& r = f.channels[1];
        if (stereoMode != 1 && l.windowSequence == 2 && r.windowSequence == 2) {
          EXPECT_EQ(l.groupLengths, r.groupLengths);
        }
        for (const aactest::ReadChannel* ch : {&l, &r}) {
          if (ch->windowSequence != 2) continue;
          ++shortFrames;
          int total = 0;
          bool alone = false;
          for (int g : ch->groupLengths) {
            total += g;
            alone = alone || g == 1;
          }
          EXPECT_EQ(total, 8);
          EXPECT_TRUE(alone);
          first = first || ch->groupLengths.front() == 1;
          last = last || ch->groupLengths.back() == 1;
        }
      }
    }
    EXPECT_GT(shortFrames, 0);
    EXPECT_TRUE(first);
    EXPECT_TRUE(last);
  }
}

// The grouping rule over the model's window energies e[w] (lines 32 to
// 127, those below the bandwidth line, the rest being zeroed): the attack window a alone, the windows before and after it each
// grouped from their first window r, window w joining while r / t <= e[w]
// <= t r, t = 0.5 x 2530 / sqrt(rate per channel). Ambiguous is set when a
// ratio lies within 1 % of a limit (the encoder's energies are floats).
std::vector<int> groupingOf(const std::vector<double>& e, int a, double t, bool* ambiguous) {
  std::vector<int> lengths;
  const auto from = [&](int first, int end) {
    double r = 0.0;
    for (int w = first; w < end; ++w) {
      if (w != first) {
        const double q = e[static_cast<size_t>(w)] / r;
        if (std::fabs(q * t - 1.0) < 0.01 || std::fabs(q / t - 1.0) < 0.01) *ambiguous = true;
      }
      if (w == first || !(e[static_cast<size_t>(w)] * t >= r && t * r >= e[static_cast<size_t>(w)])) {
        lengths.push_back(1);
        r = e[static_cast<size_t>(w)];
      } else {
        ++lengths.back();
      }
    }
  };
  from(0, a);
  lengths.push_back(1);
  from(a + 1, 8);
  return lengths;
}

// A step from quiet to loud noise swept over a frame, then a rise of 4 dB: every short-window
// frame groups by the rule above for its attack window; an attack in
// window 0 gives {0} and one group from window 1 on, an attack in window 7
// one group of windows 0 to 6 and {7}.
TEST(EncoderLayout, AttackGroupingFollowsTheEnergyRule) {
  const int bitrate = 128000;
  const double t = 0.5 * 2530.0 / std::sqrt(static_cast<double>(bitrate));
  bool sawFirst = false, sawLast = false;
  int checked = 0;
  for (int step = 0; step < 1024; step += 32) {
    aactest::Pcm pcm;
    pcm.rate = 48000;
    pcm.channels = 1;
    std::mt19937 rng(static_cast<unsigned>(step) + 1);
    std::normal_distribution<double> n(0.0, 1.0);
    const int at = 8192 + step;
    // A rise of 4 dB (energy x 2.5) 384 samples after the step stays within t.
    for (int i = 0; i < 16384; ++i) {
      const double level = i < at ? 30.0 : (i < at + 384 ? 5000.0 : 7900.0);
      pcm.samples.push_back(static_cast<int16_t>(std::lrint(n(rng) * level)));
    }
    const aactest::ReadStream s = encodeRaw(pcm, bitrate);
    ASSERT_TRUE(s.allFaults().empty()) << faultsOf(s);
    const aactest::SpectralModel model(pcm, bitrate);
    int prevShape = 1;
    for (size_t f = 0; f < s.frames.size(); ++f) {
      const aactest::ReadChannel& ch = s.frames[f].channels[0];
      if (ch.windowSequence == 2) {
        const std::vector<double> x = model.lines(f, 0, 2, ch.windowShape, prevShape);
        std::vector<double> e(8, 0.0);
        for (int w = 0; w < 8; ++w) {
          for (int k = 32; k < model.limits().shortLine; ++k) e[static_cast<size_t>(w)] += x[static_cast<size_t>(128 * w + k)] * x[static_cast<size_t>(128 * w + k)];
        }
        bool matched = false, ambiguous = false;
        for (int a = 0; a < 8 && !matched; ++a) {
          const std::vector<int> want = groupingOf(e, a, t, &ambiguous);
          if (want == ch.groupLengths) {
            matched = true;
            sawFirst = sawFirst || (a == 0 && want.size() == 2);
            sawLast = sawLast || (a == 7 && want.size() == 2);
          }
        }
        if (!ambiguous) {
          ++checked;
          std::string detail;
          for (double v : e) detail += " " + std::to_string(v / e[0]);
          detail += " got";
          for (int g : ch.groupLengths) detail += " " + std::to_string(g);
          EXPECT_TRUE(matched) << "step " << step << " frame " << f << " energies" << detail;
        }
      }
      prevShape = ch.windowShape;
    }
  }
  EXPECT_GT(checked, 10);
  EXPECT_TRUE(sawFirst);
  EXPECT_TRUE(sawLast);
}

// Mode 1 never writes M/S, mode 2 always ms_mask_present 2, mode 3 gives 2
// on identical broadband channels (the music-like signal in both), mostly
// 0 or 1 on independent ones.
TEST(EncoderLayout, StereoModesInTheStream) {
  struct Case {
    int mode;
    aactest::Channels relation;
  };
  for (const Case& c : {Case{1, aactest::Channels::Identical}, Case{1, aactest::Channels::Independent},
                        Case{2, aactest::Channels::Independent}, Case{3, aactest::Channels::Identical},
                        Case{3, aactest::Channels::Independent}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.relation == aactest::Channels::Identical ? " identical" : " independent"));
    const aactest::Pcm pcm = aactest::makeSignal(aactest::Signal::Music, 48000, 2, 2.0, c.relation);
    const aactest::ReadStream s = encodeRaw(pcm, 128000, c.mode);
    ASSERT_TRUE(s.allFaults().empty()) << faultsOf(s);
    int counts[3] = {0, 0, 0};
    // The first two frames code the zero history.
    for (size_t f = 2; f + 2 < s.frames.size(); ++f) {
      const int m = s.frames[f].elements.at(0).msMaskPresent;
      ASSERT_GE(m, 0);
      ASSERT_LE(m, 2);
      ++counts[m];
    }
    const int frames = counts[0] + counts[1] + counts[2];
    if (c.mode == 1) {
      EXPECT_EQ(counts[0], frames);
    } else if (c.mode == 2 || c.relation == aactest::Channels::Identical) {
      EXPECT_EQ(counts[2], frames);
    } else {
      EXPECT_GE(counts[0] + counts[1], frames * 8 / 10);
      RecordProperty("mode3_independent_mask_0_1_2",
                     std::to_string(counts[0]) + "/" + std::to_string(counts[1]) + "/" + std::to_string(counts[2]));
    }
  }
}

}  // namespace
