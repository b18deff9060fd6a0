// What the whole encoder writes, read back by the stream reader: the
// element order and tags for 1 to 8 channels, the LFE channel's layout and
// the grouping of short windows around an attack.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/aac/AacEncodeHarness.h"
#include "tests/support/aac/AacStreamReader.h"
#include "support/aac/TestSignals.h"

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

}  // namespace
