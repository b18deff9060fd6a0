// The AAC-LTP corpus: every tonal signal and the noise, music-like,
// castanet and silence signals, mono, stereo modes 1 to 3 and 5.1, at 48
// and 44.1 kHz, through the reader, the reference decoder, faad and ffmpeg.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/codec/aacenc/interop/LtpInteropSupport.h"

namespace aacinterop {
namespace {

struct Case {
  LtpConfig config;
  int signal;  // 0..3 the tonal set, then noise, music, castanets, silence
};

// Indexed by signal - 4: 4 is the white noise and 7 the silence. The order has to match the
// numbering in Case.
constexpr aactest::Signal kOthers[] = {aactest::Signal::WhiteNoise, aactest::Signal::Music,
                                       aactest::Signal::Castanets, aactest::Signal::Silence};

// Numbers below 4 index tonalSignals(), which must have at least four entries. caseName splits the
// numbers in the same way, so a change to one needs the other.
aactest::Pcm pcmOf(const Case& c) {
  const std::vector<aactest::Tonal> tonal = aactest::tonalSignals();
  if (c.signal < 4) return aactest::makeTonal(tonal[static_cast<size_t>(c.signal)], c.config.rate, c.config.channels, 2.0);
  return aactest::makeSignal(kOthers[c.signal - 4], c.config.rate, c.config.channels, 2.0);
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  const std::vector<aactest::Tonal> tonal = aactest::tonalSignals();
  return ltpConfigName(c.config) + "_" +
         (c.signal < 4 ? aactest::tonalName(tonal[static_cast<size_t>(c.signal)])
                       : aactest::signalName(kOthers[c.signal - 4]));
}

// Two rates, five layouts and eight signals make 80 cases.
std::vector<Case> corpus() {
  std::vector<Case> all;
  const int rates[] = {48000, 44100};
  const int bitrates[] = {64000, 128000, 192000, 256000};
  struct Layout {
    int channels, stereoMode;
  };
  const Layout layouts[] = {{1, 1}, {2, 1}, {2, 2}, {2, 3}, {6, 3}};
  int turn = 0;
  for (int rate : rates) {
    for (const Layout& l : layouts) {
      for (int signal = 0; signal < 8; ++signal) {
        // The turn moves on only for mono and stereo, because the 5.1 branch doesn't evaluate it.
        // Each such layout takes eight turns, two full rounds of the four rates, so a signal keeps
        // its rate in all of them: signal 5 is always coded at 128000.
        const int bitrate = l.channels == 6 ? 256000 : bitrates[turn++ % 4];
        all.push_back({{rate, l.channels, bitrate, l.stereoMode}, signal});
      }
    }
  }
  return all;
}

// GoogleTest creates a new fixture for each case, so no two cases share an EncoderRun.
class AacEncoderLtpCorpusTest : public ::testing::TestWithParam<Case> {
 protected:
  EncoderRun mRun;
};

TEST_P(AacEncoderLtpCorpusTest, HistoriesAreTheDecodersOutput) {
  if (!mRun.have("ffmpeg") || !mRun.have("faad")) GTEST_SKIP() << "ffmpeg or faad missing";
  // The helper does all the checking; the figures it returns are only recorded with the test
  // result.
  const LtpFigures fig = checkLtpRun(mRun, pcmOf(GetParam()), GetParam().config, kDriftTolerance, kFfmpegTolerance);
  RecordProperty("figures", "ltp " + std::to_string(fig.framesWithLtp) + "/" + std::to_string(fig.longFrames) +
                                " after short " + std::to_string(fig.predictedAfterShort) + " drift " +
                                std::to_string(fig.faadDrift) + " ffmpeg-faad " + std::to_string(fig.ffmpegVsFaad));
}

INSTANTIATE_TEST_SUITE_P(Corpus, AacEncoderLtpCorpusTest, ::testing::ValuesIn(corpus()), caseName);

}  // namespace
}  // namespace aacinterop
