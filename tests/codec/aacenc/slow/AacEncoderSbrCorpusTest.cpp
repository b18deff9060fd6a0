// The HE-AAC corpus: ten seconds of each signal through each configuration,
// the stream reader and both decoders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/codec/aacenc/interop/AacEncoderSbrRun.h"

namespace aacinterop {
namespace {

struct CorpusCase {
  HeConfig config;
  aactest::Signal signal;
};

std::vector<CorpusCase> corpus() {
  using aactest::Signal;
  std::vector<CorpusCase> out;
  for (const HeConfig& c : heConfigs()) {
    for (Signal s : {Signal::PinkNoise, Signal::Music, Signal::Castanets, Signal::LogSweep, Signal::Tone1k,
                     Signal::Silence, Signal::SilenceBurst, Signal::Speech}) {
      out.push_back({c, s});
    }
  }
  return out;
}

class AacEncoderSbrCorpusTest : public ::testing::TestWithParam<CorpusCase> {
 protected:
  EncoderRun mRun;
};

TEST_P(AacEncoderSbrCorpusTest, ReaderAndDecodersAccept) {
  const CorpusCase& c = GetParam();
  // The decoders' SBR differs most on sharp bursts at the lowest rate: 27.3
  // dB for castanets at 16 kHz mono, 30 dB or more everywhere else.
  const bool lowBursts = c.config.rate == 16000 && c.signal == aactest::Signal::Castanets;
  checkHeRun(mRun, c.config, c.signal, 10.0, false, lowBursts ? 25.0 : 30.0);
}

INSTANTIATE_TEST_SUITE_P(He, AacEncoderSbrCorpusTest, ::testing::ValuesIn(corpus()),
                         [](const ::testing::TestParamInfo<CorpusCase>& i) {
                           std::string name = std::to_string(i.param.config.rate) + "_" +
                                              std::to_string(i.param.config.channels) + "ch_" +
                                              std::to_string(i.param.config.bitrate / 1000) + "k_" +
                                              aactest::signalName(i.param.signal);
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace aacinterop
