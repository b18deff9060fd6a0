// The encoder off the system's road through the reader and both decoders:
// stereo modes 2 and 3, the per-band scale factors, 5.1; the mends seen
// from outside (scale factors of digital noise, a saturated reservoir);
// full-scale input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "codec/aacenc/aacenc_core.h"
#include "tests/codec/aacenc/interop/AacEncoderInteropSupport.h"

namespace aacinterop {
namespace {

using aactest::Signal;

// Drives the encoder through settings and inputs at its limits, checks the bitstream with the
// reader and then, where the tools exist, the decoded sound. Most tests go through encodePcm and
// take ADTS units back. The reservoir test works on the core directly, because it has to set the
// bit count inside the encoder's state before the first frame. Reader checks come before decoding
// where a test does both, and outside the parameterised test they run even without ffmpeg or faad.
struct Mode {
  const char* name;
  int rate, channels, bitrate, stereoMode, nsMode;
  Signal signal;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Mode.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

// googletest builds a new fixture for each case, so every mode has its own EncoderRun and the
// fixed file name below cannot clash.
class AacEncoderModesTest : public ::testing::TestWithParam<Mode> {
 protected:
  EncoderRun mRun;
};

// Without noise substitution the two decoders agree within 1 LSB.
TEST_P(AacEncoderModesTest, DecodersAgreeWithTheReader) {
  const Mode m = GetParam();
  if (!mRun.have("ffmpeg") || !mRun.have("ffprobe") || !mRun.have("faad")) GTEST_SKIP() << "ffmpeg, ffprobe or faad missing";
  const aactest::Pcm pcm = aactest::makeSignal(m.signal, m.rate, m.channels, 5.0);
  aactest::EncoderSettings s;
  s.bitrate = m.bitrate;
  s.stereoMode = m.stereoMode;
  s.nsMode = m.nsMode;
  const aactest::Encoded enc = aactest::encodePcm(pcm, s);
  ASSERT_TRUE(enc.ok());
  // The PCM frames rounded up to whole blocks, plus two units that flush the 2048 samples of
  // delay. Five seconds at 48 kHz are 240000 frames, 234.4 blocks, so 235 + 2 = 237 units.
  const size_t units = (pcm.frames() + 1023) / 1024 + 2;
  ASSERT_EQ(enc.units.size(), units);
  const aactest::ReadStream read = mRun.reader().readAdts(enc.stream);
  expectSoundAdts(read, units, m.rate, m.channels);
  for (const aactest::ReadFrame& f : read.frames) {
    for (const aactest::ReadElement& e : f.elements) {
      // Only channel pairs carry the mask. The value 2 means mid/side in all bands, with no flags
      // sent per band, which is what stereo mode 2 must give.
      if (e.channels.size() == 2 && m.stereoMode == 2) {
        EXPECT_EQ(e.msMaskPresent, 2);
      }
    }
  }
  const int worst = expectDecodes(mRun, pcm, enc.stream, units, "mode.aac");
  // Tighter than the 2 LSB that expectDecodes allows. A return of -1 for wrong lengths would pass
  // here, but expectDecodes has already recorded that failure.
  EXPECT_LE(worst, 1);
  RecordProperty("faad_ffmpeg_worst_lsb", worst);
}

std::string modeName(const ::testing::TestParamInfo<Mode>& info) { return info.param.name; }

// The values follow the field order of Mode: name, rate, channels, bit rate, stereoMode, nsMode,
// signal. The names become test names, hence underscores and no dots.
INSTANTIATE_TEST_SUITE_P(Modes, AacEncoderModesTest,
                         ::testing::Values(Mode{"stereo_mode2", 48000, 2, 128000, 2, 0, Signal::Music},
                                           Mode{"stereo_mode3", 48000, 2, 128000, 3, 0, Signal::Music},
                                           Mode{"per_band_stereo", 48000, 2, 128000, 1, 1, Signal::Music},
                                           Mode{"per_band_mono_44k", 44100, 1, 128000, 0, 1, Signal::Speech},
                                           Mode{"surround_5_1", 48000, 6, 320000, 1, 0, Signal::Music}),
                         modeName);

// The negative scale factor mend from outside: +-1 LSB noise at 256 kbit/s
// mono with per-band scale factors keeps every scale factor in 0..255 and
// decodes cleanly.
TEST(AacEncoderMends, DigitalNoiseKeepsScaleFactorsInRange) {
  EncoderRun run;
  aactest::Pcm pcm;
  pcm.rate = 48000;
  pcm.channels = 1;
  // A fixed seed, so that a failure can be repeated with the same noise.
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> lsb(-1, 1);
  for (int i = 0; i < 48000 * 3; ++i) pcm.samples.push_back(static_cast<int16_t>(lsb(rng)));
  aactest::EncoderSettings s;
  s.bitrate = 256000;
  s.nsMode = 1;
  const aactest::Encoded enc = aactest::encodePcm(pcm, s);
  ASSERT_TRUE(enc.ok());
  const aactest::ReadStream read = run.reader().readAdts(enc.stream);
  const size_t units = (pcm.frames() + 1023) / 1024 + 2;
  expectSoundAdts(read, units, 48000, 1);
  int coded = 0;
  for (const aactest::ReadFrame& f : read.frames) {
    for (const aactest::ReadChannel& ch : f.channels) {
      EXPECT_GE(ch.globalGain, 0);
      EXPECT_LE(ch.globalGain, 255);
      for (size_t i = 0; i < ch.bandCodebook.size(); ++i) {
        // Codebook 0 marks a band with no coded spectrum. No scale factor is sent for it, so there
        // is none to check.
        if (ch.bandCodebook[i] == 0) continue;
        ++coded;
        EXPECT_GE(ch.scaleFactor[i], 0);
        EXPECT_LE(ch.scaleFactor[i], 255);
      }
    }
  }
  // Guards the loop above, which would pass without checking a scale factor if every band were
  // empty.
  EXPECT_GT(coded, 0);
  // The skip stands after the bitstream checks, so these run and can fail without any decoder
  // installed.
  if (!run.have("ffmpeg") || !run.have("ffprobe") || !run.have("faad")) GTEST_SKIP() << "ffmpeg, ffprobe or faad missing";
  expectDecodes(run, pcm, enc.stream, units, "lsb.aac");
}

// Castanets at 576 kbit/s in stereo mode 3 into rooms of exactly the
// suggested size (vectors of that size, so ASan sees any write past them):
// each call delivers an access unit the reader accepts, or -999.
TEST(AacEncoderMends, HighRateFramesStayInTheirRoom) {
  EncoderRun run;
  for (int ns : {0, 1}) {
    SCOPED_TRACE(ns);
    const aactest::Pcm pcm = aactest::makeSignal(Signal::Castanets, 48000, 2, 1.0);
    aactest::EncoderSettings s;
    // 576000 x 1024 / 48000 is 12288 bits a frame, exactly the ceiling of 6144 bits for each of
    // two channels.
    s.bitrate = 576000;
    s.stereoMode = 3;
    s.nsMode = ns;
    const aactest::Encoded enc = aactest::encodePcm(pcm, s);
    // Only the initialisation is asserted for the whole run, since single frames may return -999.
    // The loop judges each frame by its own status.
    ASSERT_EQ(enc.initStatus, 0);
    int lost = 0;
    for (size_t i = 0; i < enc.units.size(); ++i) {
      ASSERT_TRUE(enc.frameStatus[i] == 0 || enc.frameStatus[i] == -999) << i;
      if (enc.frameStatus[i] != 0) {
        ++lost;
        continue;
      }
      ASSERT_LE(enc.units[i].size(), enc.outputSize);
      // Each unit is read by itself, so a lost frame before it has no influence on the result.
      const aactest::ReadStream one = run.reader().readAdts(enc.units[i]);
      ASSERT_TRUE(one.allFaults().empty()) << i << "\n" << joined(one.allFaults());
      EXPECT_EQ(one.frames.at(0).computedCrc, one.frames.at(0).adts.crc);
    }
    RecordProperty("frames_lost_ns" + std::to_string(ns), lost);
  }
}

// The core on a block of its own, its raw blocks wrapped in ADTS.
struct Core {
  // Holds the bytes that state points into. It must not be resized, nor the object copied, while
  // the state is in use.
  std::vector<uint8_t> memory;
  aacencState* state = nullptr;
  std::vector<std::vector<uint8_t>> units;
  Core(int rate, int channels, int bitrate) {
    int size = 0;
    // The call with a null state asks only for the size. The second call, with the same settings,
    // initialises the aligned block.
    EXPECT_EQ(aacencInit(nullptr, rate, channels, bitrate, 2, -1, 1, 0, &size), 0);
    memory.assign(static_cast<size_t>(size) + 64, 0);
    // Moves up to the next multiple of 64. An address ending in 16 (mod 64) gets 48 added, and one
    // already aligned gets (64 - 0) & 63 = 0. The 64 spare bytes above pay for the shift.
    uint8_t* p = memory.data() + ((64 - (reinterpret_cast<uintptr_t>(memory.data()) & 63)) & 63);
    state = reinterpret_cast<aacencState*>(p);
    EXPECT_EQ(aacencInit(state, rate, channels, bitrate, 2, -1, 1, 0, &size), 0);
  }
  // The destructor's body runs before the members are destroyed, so the state's memory still
  // exists during the close.
  ~Core() { aacencClose(state); }
  // Encodes one block of 1024 samples per channel, interleaved. The output room is 3072 bytes for
  // stereo and is cut to the bytes written before the unit is kept.
  void frame(const std::vector<int16_t>& pcm) {
    std::vector<uint8_t> out(static_cast<size_t>(1024 * state->channels + 1024), 0);
    int bytes = 0;
    EXPECT_EQ(aacencGetFrame(pcm.data(), &bytes, out.data(), state), 0);
    out.resize(static_cast<size_t>(bytes));
    units.push_back(std::move(out));
  }
};

// The reservoir at its bounds: 100 silent frames from 2^30 - 100 stop at
// 2^30; at 1 bit/s (every frame overspends) 100 frames of loud noise from
// -2^30 + 100 stop at -2^30. The frames of both decode.
TEST(AacEncoderMends, SaturatedReservoirStillDecodes) {
  EncoderRun run;
  const bool decoders = run.have("ffmpeg") && run.have("faad");
  struct Case {
    int bitrate;
    int start;
    int end;
    bool noise;
  };
  for (const Case& c : {Case{128000, (1 << 30) - 100, 1 << 30, false}, Case{1, -(1 << 30) + 100, -(1 << 30), true}}) {
    SCOPED_TRACE(c.bitrate);
    Core core(48000, 2, c.bitrate);
    // A reference into the core's own state: writing bitsUsed sets the reservoir's start, and
    // later reads show it after each frame. Unspent bits raise it and overspending lowers it.
    aacencElementRecord& e = core.state->elementMap[0];
    e.bitsUsed = c.start;
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> n(-30000, 30000);
    std::vector<int16_t> pcm(2048, 0);
    for (int f = 0; f < 100; ++f) {
      if (c.noise) {
        for (auto& v : pcm) v = static_cast<int16_t>(n(rng));
      }
      core.frame(pcm);
      // Checked after every frame, because a count that left the range and came back would not
      // show in the final value.
      ASSERT_GE(e.bitsUsed, -(1 << 30));
      ASSERT_LE(e.bitsUsed, 1 << 30);
    }
    EXPECT_EQ(e.bitsUsed, c.end);
    const std::vector<uint8_t> adts = aactest::wrapRawInAdts(core.units, 48000, 2);
    const aactest::ReadStream read = run.reader().readAdts(adts);
    EXPECT_TRUE(read.allFaults().empty()) << joined(read.allFaults());
    EXPECT_EQ(read.frames.size(), 100u);
    if (!decoders) continue;
    const Decoded d = run.decode(run.save("reservoir" + std::to_string(c.bitrate) + ".aac", adts), 2);
    EXPECT_TRUE(d.ffmpeg.clean()) << d.ffmpeg.err;
    EXPECT_TRUE(d.faad.errorLines.empty()) << joined(d.faad.errorLines);
    EXPECT_EQ(d.ffmpegPcm.size(), 100u * 2048);
  }
}

// Full-scale signals: no quantised value above 8191, clean decodes, no NaN
// in ffmpeg's float output; on the road and with mode 3 and per-band
// scale factors.
TEST(AacEncoderFullScale, FullScaleSignalsDecodeCleanly) {
  EncoderRun run;
  const bool decoders = run.have("ffmpeg") && run.have("faad");
  struct Setting {
    int bitrate, stereoMode, nsMode;
  };
  // Keeps the file names apart across signals and settings.
  int serial = 0;
  for (Signal sig : {Signal::Square, Signal::Alternating, Signal::DcMin, Signal::Clicks, Signal::SilenceBurst}) {
    const aactest::Pcm pcm = aactest::makeSignal(sig, 48000, 2, 1.0);
    for (const Setting& st : {Setting{192000, 1, 0}, Setting{256000, 3, 1}}) {
      SCOPED_TRACE(std::string(aactest::signalName(sig)) + " " + std::to_string(st.bitrate));
      aactest::EncoderSettings s;
      s.bitrate = st.bitrate;
      s.stereoMode = st.stereoMode;
      s.nsMode = st.nsMode;
      const aactest::Encoded enc = aactest::encodePcm(pcm, s);
      ASSERT_TRUE(enc.ok());
      const aactest::ReadStream read = run.reader().readAdts(enc.stream);
      expectSoundAdts(read, (pcm.frames() + 1023) / 1024 + 2, 48000, 2);
      for (const aactest::ReadFrame& f : read.frames) {
        for (const aactest::ReadChannel& ch : f.channels) {
          // 8191 is the largest quantised magnitude that AAC's escape code may carry.
          for (int v : ch.spectrum) ASSERT_LE(std::abs(v), 8191);
        }
      }
      if (!decoders) continue;
      const std::string path = run.save("full" + std::to_string(serial++) + ".aac", enc.stream);
      const Decoded d = run.decode(path, 2);
      EXPECT_TRUE(d.ffmpeg.clean()) << d.ffmpeg.err;
      EXPECT_TRUE(d.faad.errorLines.empty()) << joined(d.faad.errorLines);
      // A second decode to float, because 16-bit output cannot represent NaN or infinity and would
      // hide them.
      const aactest::ToolResult f32 = aactest::ffmpegDecodeFile(path, "f32le", path + ".f32", run.dir());
      EXPECT_TRUE(f32.clean()) << f32.err;
      // The float file is read as 16-bit words, two to a float, and the copy below puts the bytes
      // back together without reading one type through a pointer to the other.
      const std::vector<int16_t> words = aactest::readS16(path + ".f32");
      std::vector<float> floats(words.size() / 2);
      std::memcpy(floats.data(), words.data(), floats.size() * sizeof(float));
      // With no samples the loop below would prove nothing.
      ASSERT_FALSE(floats.empty());
      for (float v : floats) ASSERT_TRUE(std::isfinite(v));
    }
  }
}

}  // namespace
}  // namespace aacinterop
