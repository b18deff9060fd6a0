// The writers' streams through outside decoders: ffprobe sees what the
// headers say, ffmpeg and faad decode without an error line, and a tone
// decodes at the frequency and amplitude its coefficient and gain give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/host/Sysroot.h"
#include "tests/support/aac/AacStreamReader.h"
#include "tests/support/aac/Decoders.h"

namespace {

// Loaded from the data folder at the first call and kept until the process ends, so the reader in
// each test is built from the same tables.
const aactest::AacTables& tables() {
  static const aactest::AacTables t(QAST_SHARED_DATA_DIR);
  return t;
}

// Each entry is closed with a newline, for use in failure messages; an empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

class AacWritersInteropTest : public ::testing::Test {
 protected:
  // The named stream written into the temporary folder; its path.
  std::string fixture(const std::string& name) {
    // rfind from position 0 can match only at the start, so this is a prefix test:
    // adif-stereo-44100 gets .adif, silence-mono-44100 gets .aac.
    const std::string path = mDir.path() + "/" + name + (name.rfind("adif", 0) == 0 ? ".adif" : ".aac");
    const aactest::ToolResult r = aactest::runTool(AAC_FIXTURE_WRITER, {name, path}, mDir.path());
    // EXPECT rather than ASSERT, whose bare return does not compile in a function that returns a
    // value. After a failed write the path is still returned and the test goes on.
    EXPECT_EQ(r.exitStatus, 0) << name << ": " << r.err;
    return path;
  }
  std::vector<uint8_t> bytesOf(const std::string& path) {
    // readFile is given a name relative to the folder, so the folder and its slash are cut off.
    // The path must be one that fixture() returned.
    const std::string s = mDir.readFile(path.substr(mDir.path().size() + 1));
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  void need(const char* tool) {
    if (!aactest::toolPresent(tool, mDir.path())) GTEST_SKIP() << tool << " missing";
  }
  // GoogleTest builds a new fixture object for each test, so each test writes through its own
  // TempDir.
  qast_test::TempDir mDir;
};

TEST_F(AacWritersInteropTest, SilenceProbesAndDecodesToZeros) {
  need("ffprobe");
  need("ffmpeg");
  const aactest::AacStreamReader reader(tables());
  // What ffprobe should report for one stream. The rate is text because ffprobe's values are
  // compared as strings.
  struct Case {
    const char* name;
    const char* rate;
    int channels;
    const char* layout;
  };
  for (const Case& c : {Case{"silence-mono-44100", "44100", 1, "mono"}, Case{"silence-stereo-48000", "48000", 2, "stereo"},
                        Case{"silence-5.1-48000", "48000", 6, "5.1"}, Case{"silence-7.1-48000", "48000", 8, "7.1"}}) {
    SCOPED_TRACE(c.name);
    const std::string path = fixture(c.name);
    const aactest::ReadStream read = reader.readAdts(bytesOf(path));
    // An ASSERT here leaves the whole test, not just this round, so the layouts after a faulty one
    // are not tried.
    ASSERT_TRUE(read.allFaults().empty()) << joined(read.allFaults());
    ASSERT_EQ(read.frames.size(), 10u);

    const aactest::ToolResult probe = aactest::ffprobeStreams(path, mDir.path());
    ASSERT_TRUE(probe.clean()) << probe.err;
    EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "codec_name"), std::vector<std::string>{"aac"});
    EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "profile"), std::vector<std::string>{"LC"});
    EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "sample_rate"), std::vector<std::string>{c.rate});
    EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "channels"),
              std::vector<std::string>{std::to_string(c.channels)});
    EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "channel_layout"), std::vector<std::string>{c.layout});
    std::vector<std::string> sizes;
    // ffprobe's packet sizes must equal the reader's frame sizes in order, so both have to split
    // the stream at the same places.
    for (const aactest::ReadFrame& f : read.frames) sizes.push_back(std::to_string(f.bytes));
    EXPECT_EQ(aactest::ffprobeValues(probe.out, "PACKET", "size"), sizes);

    const aactest::ToolResult pcm = aactest::ffmpegDecode(path, "s16le", mDir.path());
    ASSERT_TRUE(pcm.clean()) << pcm.err;
    // 10 frames of 1024 samples, 2 bytes a sample and channel: stereo gives 10 * 1024 * 2 * 2 =
    // 40960 bytes. An empty output would pass the zero check below, so the size is needed too.
    EXPECT_EQ(pcm.out.size(), 10u * 1024 * static_cast<size_t>(c.channels) * 2);
    EXPECT_EQ(pcm.out.find_first_not_of('\0'), std::string::npos);
  }
}

TEST_F(AacWritersInteropTest, RandomStreamsDecodeWithoutErrors) {
  need("ffmpeg");
  // faad is optional here: without it the loop still puts both streams through the reader and
  // ffmpeg.
  const bool faad = aactest::toolPresent("faad", mDir.path());
  const aactest::AacStreamReader reader(tables());
  for (const char* name : {"random-mono-48000", "random-stereo-48000"}) {
    SCOPED_TRACE(name);
    const std::string path = fixture(name);
    const aactest::ReadStream read = reader.readAdts(bytesOf(path));
    EXPECT_TRUE(read.allFaults().empty()) << joined(read.allFaults());
    EXPECT_EQ(read.frames.size(), 100u);
    const aactest::ToolResult pcm = aactest::ffmpegDecode(path, "s16le", mDir.path());
    EXPECT_TRUE(pcm.clean()) << pcm.exitStatus << " " << pcm.err;
    if (faad) {
      const aactest::ToolResult f = aactest::faadDecode(path, mDir.path());
      EXPECT_TRUE(f.clean()) << f.exitStatus << " " << joined(f.errorLines);
    }
  }
  // Comes after the loop, so ffmpeg's results are already in when the test is marked as skipped.
  if (!faad) GTEST_SKIP() << "faad missing; ffmpeg alone decoded the streams";
}

// The peak bin and its magnitude of an 8192-point Hann-windowed DFT.
std::pair<int, double> peakOf(const std::vector<float>& x) {
  constexpr int kN = 8192;
  const double pi = std::acos(-1.0);
  std::vector<double> w(kN);
  for (int n = 0; n < kN; ++n) w[static_cast<size_t>(n)] = x[static_cast<size_t>(n)] * (0.5 - 0.5 * std::cos(2 * pi * n / kN));
  int best = 0;
  double bestMag = -1;
  for (int k = 1; k < kN / 2; ++k) {
    // Goertzel: the bin's power by a two-term recurrence.
    const double c = 2 * std::cos(2 * pi * k / kN);
    double s1 = 0;
    double s2 = 0;
    for (int n = 0; n < kN; ++n) {
      const double s0 = w[static_cast<size_t>(n)] + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    // The squared magnitude of the bin from the last two states alone. Rounding can bring it just
    // under zero for an almost empty bin, and the square root would then be NaN, hence the clamp
    // below.
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    const double mag = std::sqrt(std::max(power, 0.0));
    // The strict comparison keeps the lowest bin when two are equal.
    if (mag > bestMag) {
      bestMag = mag;
      best = k;
    }
  }
  return {best, bestMag};
}

TEST_F(AacWritersInteropTest, TonesDecodeAtTheirLineAndGain) {
  need("ffmpeg");
  // Writes the tone for one global gain and one quantised value, decodes it to floats, so no
  // 16-bit rounding enters the ratios, and measures samples 4096 to 12287. Leaving out the first
  // four frames keeps the start of the stream out of the window.
  const auto decode = [this](int gain, int q) {
    const std::string path = fixture("tone-mono-48000-" + std::to_string(gain) + "-" + std::to_string(q));
    const aactest::ToolResult pcm = aactest::ffmpegDecode(path, "f32le", mDir.path());
    EXPECT_TRUE(pcm.clean()) << pcm.err;
    std::vector<float> x(pcm.out.size() / 4);
    std::memcpy(x.data(), pcm.out.data(), x.size() * 4);
    EXPECT_GE(x.size(), 12288u);
    // The EXPECT above does not stop a short decode, so zeros fill it up to keep the range below
    // inside the vector.
    x.resize(std::max<size_t>(x.size(), 12288));
    return peakOf(std::vector<float>(x.begin() + 4096, x.begin() + 12288));
  };
  const auto base = decode(180, 1);
  const double expectedBin = 100.5 * 48000.0 / 2048.0 * 8192.0 / 48000.0;
  EXPECT_NEAR(base.first, expectedBin, 2.0);
  const auto louder = decode(184, 1);
  const auto twice = decode(180, 2);
  EXPECT_EQ(louder.first, base.first);
  EXPECT_EQ(twice.first, base.first);
  // AAC scales a coefficient by 2^(gain / 4), so going from 180 to 184 doubles the amplitude.
  EXPECT_NEAR(louder.second / base.second, 2.0, 0.02);
  // AAC restores a quantised value q as |q|^(4/3), so 2 in place of 1 gives 2^(4/3), about 2.52
  // times the amplitude, here within 1%.
  EXPECT_NEAR(twice.second / base.second, std::pow(2.0, 4.0 / 3.0), 0.01 * std::pow(2.0, 4.0 / 3.0));
}

TEST_F(AacWritersInteropTest, LtpStreamProbesAsLtpAndDecodes) {
  need("ffprobe");
  need("ffmpeg");
  const std::string path = fixture("ltp-stereo-48000");
  const aactest::AacStreamReader reader(tables());
  const aactest::ReadStream read = reader.readAdts(bytesOf(path));
  EXPECT_TRUE(read.allFaults().empty()) << joined(read.allFaults());
  int withLtp = 0;
  for (const aactest::ReadFrame& f : read.frames) {
    // Counted per channel, so one stereo frame can add 2.
    for (const aactest::ReadChannel& ch : f.channels) withLtp += ch.ltp.dataPresent;
  }
  EXPECT_GT(withLtp, 0);
  EXPECT_LT(withLtp, 200);
  const aactest::ToolResult probe = aactest::ffprobeStreams(path, mDir.path());
  ASSERT_TRUE(probe.clean()) << probe.err;
  EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "profile"), std::vector<std::string>{"LTP"});
  const aactest::ToolResult pcm = aactest::ffmpegDecode(path, "s16le", mDir.path());
  EXPECT_TRUE(pcm.clean()) << pcm.err;
}

TEST_F(AacWritersInteropTest, AdifStreamReadsInFaad) {
  const std::string path = fixture("adif-stereo-44100");
  const aactest::AacStreamReader reader(tables());
  // An ADIF stream has one header in front and none per frame, so it takes its own reader call.
  // These checks do not use faad.
  const aactest::ReadStream read = reader.readAdif(bytesOf(path));
  EXPECT_TRUE(read.allFaults().empty()) << joined(read.allFaults());
  EXPECT_EQ(read.frames.size(), 50u);
  EXPECT_EQ(read.adif.bitrate, 128000);
  need("faad");
  const aactest::ToolResult info = aactest::faadInfo(path, mDir.path());
  // Both output streams are searched, so it does not matter on which of them faad prints its
  // report.
  const std::string text = info.out + info.err;
  EXPECT_NE(text.find("ADIF"), std::string::npos) << text;
  EXPECT_NE(text.find("44100 Hz"), std::string::npos) << text;
  const aactest::ToolResult decoded = aactest::faadDecode(path, mDir.path());
  EXPECT_TRUE(decoded.clean()) << joined(decoded.errorLines);
  const std::string all = decoded.out + decoded.err;
  EXPECT_NE(all.find("Config:  2 Ch"), std::string::npos) << all;
}

}  // namespace
