// The encoder over whole corpora: every signal through the spectral model
// in every stereo and scale-factor mode, every signal through both decoders
// on the system's road, every sampling rate of the table, 7.1, and the
// output bound at high rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/codec/aacenc/interop/AacEncoderInteropSupport.h"
#include "tests/support/aac/SpectralModel.h"

namespace aacinterop {
namespace {

using aactest::Signal;

// Built on the first call and kept for the whole run. It serves the output bound test, which has
// no EncoderRun to take a reader from.
const aactest::AacStreamReader& tablesReader() {
  static const aactest::AacStreamReader r(tables());
  return r;
}

// Works on its own copy of the name and drops every hyphen, so "a-b" becomes "ab". The result is
// used as the stem of a stream's file name.
std::string cleanName(std::string n) {
  n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
  return n;
}

// --- Every signal against the spectral model. ---

struct ModelCase {
  // All members are int and the cases are written as bare lists, so a swapped order still
  // compiles. The bit rate comes last here, after both modes.
  int rate, channels, stereoMode, nsMode, bitrate;
};

class CorpusSpectralOracle : public ::testing::TestWithParam<ModelCase> {};

// Encodes two seconds of each signal and has the spectral model check the coded lines. A failed
// encode or a reader fault ends the test, since line figures mean little after that. Failed lines
// are only recorded, so the remaining signals still run.
TEST_P(CorpusSpectralOracle, EveryCodedLineOfEverySignal) {
  const ModelCase c = GetParam();
  for (Signal sig : aactest::allSignals()) {
    SCOPED_TRACE(aactest::signalName(sig));
    const aactest::Pcm pcm = aactest::makeSignal(sig, c.rate, c.channels, 2.0);
    aactest::EncoderSettings s;
    s.bitrate = c.bitrate;
    s.stereoMode = c.stereoMode;
    s.nsMode = c.nsMode;
    const aactest::ModelRun run = aactest::encodeAndCheck(pcm, s, tables());
    ASSERT_TRUE(run.encoded);
    ASSERT_TRUE(run.readerFaults.empty()) << joined(run.readerFaults);
    const aactest::LineCheck& r = run.check;
    EXPECT_EQ(r.failures, 0u) << joined(r.firstFailures);
  }
}

// Two rates and two nsMode values, each with mono and three stereo modes, make 16 cases; the two
// added at the end make 18. Mono takes stereo mode 0.
std::vector<ModelCase> modelCases() {
  std::vector<ModelCase> r;
  for (int rate : {48000, 44100}) {
    for (int ns : {0, 1}) {
      r.push_back({rate, 1, 0, ns, 64000});
      for (int mode : {1, 2, 3}) r.push_back({rate, 2, mode, ns, 128000});
    }
  }
  r.push_back({48000, 2, 3, 0, 256000});
  r.push_back({48000, 6, 1, 0, 320000});
  return r;
}

// GoogleTest needs names that are unique and made of letters, digits and underscores. {48000, 2,
// 3, 0, 256000} becomes 48000_2ch_mode3_ns0_256k, and only the bit rate sets it apart from the
// 128k case.
std::string modelName(const ::testing::TestParamInfo<ModelCase>& info) {
  const ModelCase& c = info.param;
  return std::to_string(c.rate) + "_" + std::to_string(c.channels) + "ch_mode" + std::to_string(c.stereoMode) + "_ns" +
         std::to_string(c.nsMode) + "_" + std::to_string(c.bitrate / 1000) + "k";
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusSpectralOracle, ::testing::ValuesIn(modelCases()), modelName);

// --- Every signal through both decoders. ---

// The reader's checks and the decoders' of one stream of pcm.
void expectEncodingDecodes(EncoderRun& run, const aactest::Pcm& pcm, const aactest::Encoded& enc,
                           const std::string& name) {
  // The expected count is the number of 1024-sample frames, rounded up, plus two. For 192000
  // samples per channel that is 187.5, so 188, and 190 units in all.
  const size_t units = (pcm.frames() + 1023) / 1024 + 2;
  // A wrong count leaves this helper only, because a fatal assertion returns from the function it
  // stands in. The caller's loop goes on with the next signal.
  ASSERT_EQ(enc.units.size(), units);
  expectSoundAdts(run.reader().readAdts(enc.stream), units, pcm.rate, pcm.channels);
  expectDecodes(run, pcm, enc.stream, units, name);
}

// All three programs are needed. The tests skip rather than fail where one is missing.
bool haveDecoders(EncoderRun& run) { return run.have("ffmpeg") && run.have("ffprobe") && run.have("faad"); }

struct RoadCase {
  int rate, channels, bitrate;
};

class CorpusRoad : public ::testing::TestWithParam<RoadCase> {};

// Sets the bit rate alone and leaves the modes at the defaults of EncoderSettings. Each signal
// lasts four seconds.
TEST_P(CorpusRoad, EverySignalDecodes) {
  const RoadCase c = GetParam();
  EncoderRun run;
  if (!haveDecoders(run)) GTEST_SKIP() << "ffmpeg, ffprobe or faad missing";
  for (Signal sig : aactest::allSignals()) {
    SCOPED_TRACE(aactest::signalName(sig));
    const aactest::Pcm pcm = aactest::makeSignal(sig, c.rate, c.channels, 4.0);
    aactest::EncoderSettings s;
    s.bitrate = c.bitrate;
    const aactest::Encoded enc = aactest::encodePcm(pcm, s);
    ASSERT_TRUE(enc.ok());
    expectEncodingDecodes(run, pcm, enc, cleanName(aactest::signalName(sig)) + ".aac");
  }
}

// Two rates, mono and stereo, and four bit rates make 16 cases.
std::vector<RoadCase> roadCases() {
  std::vector<RoadCase> r;
  for (int rate : {48000, 44100}) {
    for (int ch : {1, 2}) {
      for (int bitrate : {64000, 128000, 192000, 256000}) r.push_back({rate, ch, bitrate});
    }
  }
  return r;
}

std::string roadName(const ::testing::TestParamInfo<RoadCase>& info) {
  return std::to_string(info.param.rate) + "_" + std::to_string(info.param.channels) + "ch_" +
         std::to_string(info.param.bitrate / 1000) + "k";
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRoad, ::testing::ValuesIn(roadCases()), roadName);

// Off the road: stereo modes 2 and 3 and per-band scale factors at 128
// kbit/s, 5.1 at 320 and 7.1 at 448 kbit/s, every signal.
struct OffRoadCase {
  // The name is also the test's name, so it has to be unique and hold only letters, digits and
  // underscores.
  const char* name;
  int channels, bitrate, stereoMode, nsMode;
};

// GoogleTest finds this by the type's namespace and prints the name when a case fails. Without it
// the parameter would be shown as raw bytes.
void PrintTo(const OffRoadCase& c, std::ostream* os) { *os << c.name; }

class CorpusOffRoad : public ::testing::TestWithParam<OffRoadCase> {};

TEST_P(CorpusOffRoad, EverySignalDecodes) {
  const OffRoadCase c = GetParam();
  EncoderRun run;
  if (!haveDecoders(run)) GTEST_SKIP() << "ffmpeg, ffprobe or faad missing";
  for (Signal sig : aactest::allSignals()) {
    SCOPED_TRACE(aactest::signalName(sig));
    // More than two channels get two seconds instead of five, which keeps the number of coded
    // samples down.
    const aactest::Pcm pcm = aactest::makeSignal(sig, 48000, c.channels, c.channels > 2 ? 2.0 : 5.0);
    aactest::EncoderSettings s;
    s.bitrate = c.bitrate;
    s.stereoMode = c.stereoMode;
    s.nsMode = c.nsMode;
    const aactest::Encoded enc = aactest::encodePcm(pcm, s);
    ASSERT_TRUE(enc.ok());
    expectEncodingDecodes(run, pcm, enc, cleanName(aactest::signalName(sig)) + ".aac");
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusOffRoad,
                         ::testing::Values(OffRoadCase{"mode2", 2, 128000, 2, 0}, OffRoadCase{"mode3", 2, 128000, 3, 0},
                                           OffRoadCase{"per_band", 2, 128000, 1, 1},
                                           OffRoadCase{"surround_5_1", 6, 320000, 1, 0},
                                           OffRoadCase{"surround_7_1", 8, 448000, 1, 0}),
                         [](const ::testing::TestParamInfo<OffRoadCase>& i) { return std::string(i.param.name); });

// Every sampling rate of the table, mono at 64 kbit/s.
class EverySampleRate : public ::testing::TestWithParam<int> {};

// The bit rate is fixed, so the bits for each frame vary widely over the rates: 64000 * 1024 /
// 8000 is 8192 bits at the lowest rate, and about 683 at 96000.
TEST_P(EverySampleRate, MonoDecodes) {
  const int rate = GetParam();
  EncoderRun run;
  if (!haveDecoders(run)) GTEST_SKIP() << "ffmpeg, ffprobe or faad missing";
  for (Signal sig : {Signal::Music, Signal::Speech, Signal::Castanets, Signal::Tone1k}) {
    SCOPED_TRACE(aactest::signalName(sig));
    const aactest::Pcm pcm = aactest::makeSignal(sig, rate, 1, 5.0);
    aactest::EncoderSettings s;
    s.bitrate = 64000;
    const aactest::Encoded enc = aactest::encodePcm(pcm, s);
    ASSERT_TRUE(enc.ok());
    expectEncodingDecodes(run, pcm, enc, cleanName(aactest::signalName(sig)) + ".aac");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EverySampleRate,
                         ::testing::Values(8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200,
                                           96000));

// --- The output bound. ---

// Castanets at 576 kbit/s in stereo mode 3 into rooms of exactly the
// suggested size: every call delivers an access unit the reader accepts, or
// loses the frame with -999 (never more than the room).
TEST(OutputBound, CastanetsAtTheHighestRate) {
  // Counted over all eight runs, two nsMode values by four seeds.
  int lost = 0, delivered = 0;
  for (int ns : {0, 1}) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE("ns " + std::to_string(ns) + " seed " + std::to_string(seed));
      const aactest::Pcm pcm =
          aactest::makeSignal(Signal::Castanets, 48000, 2, 5.0, aactest::Channels::Independent, seed);
      aactest::EncoderSettings s;
      s.bitrate = 576000;
      s.stereoMode = 3;
      s.nsMode = ns;
      const aactest::Encoded enc = aactest::encodePcm(pcm, s);
      // Only the status of the initialisation is required here, as single frames are allowed to
      // fail below.
      ASSERT_EQ(enc.initStatus, 0);
      for (size_t i = 0; i < enc.units.size(); ++i) {
        // Statuses and units share one index: a lost frame keeps its place as an empty unit, so
        // later units are still matched with their own status.
        const int status = enc.frameStatus[i];
        ASSERT_TRUE(status == 0 || status == -999) << i << " " << status;
        if (status != 0) {
          ++lost;
          EXPECT_TRUE(enc.units[i].empty());
          continue;
        }
        ++delivered;
        ASSERT_LE(enc.units[i].size(), enc.outputSize);
        // Each unit is read by itself, so it must be complete: one ADTS frame, no faults, and a
        // stored CRC equal to the one worked out from its bits.
        const aactest::ReadStream one = tablesReader().readAdts(enc.units[i]);
        ASSERT_TRUE(one.allFaults().empty()) << i << "\n" << joined(one.allFaults());
        ASSERT_EQ(one.frames.size(), 1u);
        EXPECT_EQ(one.frames[0].computedCrc, one.frames[0].adts.crc);
      }
    }
  }
  // The loss count has no limit and is only reported, but a run that lost every frame would prove
  // nothing about the units, so at least one must arrive.
  EXPECT_GT(delivered, 0);
  RecordProperty("frames_lost", lost);
  RecordProperty("frames_delivered", delivered);
}

// In the system's configuration no frame reaches the bound: every signal
// at every rate up to 576 kbit/s.
TEST(OutputBound, SystemConfigurationNeverLosesAFrame) {
  // Nine rates from 64000 to 576000. The highest averages 576000 * 1024 / 48000 = 12288 bits a
  // frame, or 1536 bytes for the two channels.
  for (int bitrate = 64000; bitrate <= 576000; bitrate += 64000) {
    for (Signal sig : aactest::allSignals()) {
      SCOPED_TRACE(std::string(aactest::signalName(sig)) + " " + std::to_string(bitrate));
      const aactest::Pcm pcm = aactest::makeSignal(sig, 48000, 2, 2.0);
      aactest::EncoderSettings s;
      s.bitrate = bitrate;
      const aactest::Encoded enc = aactest::encodePcm(pcm, s);
      ASSERT_TRUE(enc.ok());
    }
  }
}

}  // namespace
}  // namespace aacinterop
