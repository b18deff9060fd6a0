// The demo streaming AAC end to end: a PCM file played by the recorder
// stand-in, the received transport stream through ffprobe, ffmpeg and faad,
// and the decoded audio against every byte the recorder delivered.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/AudioCompare.h"
#include "tests/support/PcmFixture.h"
#include "tests/support/PesExtractor.h"
#include "support/host/Sysroot.h"
#include "tests/support/aac/Decoders.h"

namespace {

const uint16_t kAudioPid = 0x1100;
const long kMaxLag = 8192;
const long kWindow = 24000;  // 0.5 s

// The demo's summary line when it passed; empty otherwise.
std::string passLine(const std::string& out) {
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("qast_demo: PASS ", 0) == 0) return line;
  }
  return "";
}

// The key=value lines of each [STREAM] block of ffprobe's default output.
std::vector<std::map<std::string, std::string>> probeStreams(const std::string& out) {
  std::vector<std::map<std::string, std::string>> streams;
  std::istringstream in(out);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line == "[STREAM]") {
      inside = true;
      streams.emplace_back();
    } else if (line == "[/STREAM]") {
      inside = false;
    } else if (inside) {
      size_t eq = line.find('=');
      if (eq != std::string::npos) streams.back()[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return streams;
}

TEST(DemoAacInteropTest, CapturedStreamDecodesToTheRecordedPcm) {
  qast_test::TempDir dir;
  const std::string& d = dir.path();
  for (const char* tool : {"ffmpeg", "ffprobe", "faad"}) {
    if (!aactest::toolPresent(tool, d)) GTEST_SKIP() << tool << " missing";
  }
  const std::string fixture = d + "/fixture.raw", src = d + "/src.raw", cap = d + "/cap.ts";
  ASSERT_TRUE(qast_test::writePcmFixture(fixture, 10 * 48000));

  const aactest::ToolResult run = aactest::runTool(
      QAST_DEMO_PROGRAM,
      {"--audio", "aac", "--aac-bitrate", "192000", "--seconds", "6", "--iface", "127.0.0.1:0", "--sink",
       "127.0.0.1:0", "--audio-file", fixture, "--pcm-out", src, "--capture", cap},
      d);
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string summary = passLine(run.out);
  ASSERT_FALSE(summary.empty()) << run.out;
  const size_t at = summary.find(" audio_pes=");
  ASSERT_NE(at, std::string::npos) << summary;
  const size_t audioPes = size_t(strtoul(summary.c_str() + at + 11, nullptr, 10));
  ASSERT_GT(audioPes, 0u);

  {
    SCOPED_TRACE("ffprobe");
    const aactest::ToolResult probe =
        aactest::ffprobeEntries(cap, "stream=codec_name,profile,sample_rate,channels,id", d);
    EXPECT_EQ(probe.exitStatus, 0);
    EXPECT_EQ(probe.err, "");
    std::vector<std::map<std::string, std::string>> streams = probeStreams(probe.out);
    bool audio = false, video = false;
    for (auto& s : streams) {
      if (s["codec_name"] == "h264") video = true;
      if (s["id"] != "0x1100") continue;
      audio = true;
      EXPECT_EQ(s["codec_name"], "aac");
      EXPECT_EQ(s["profile"], "LC");
      EXPECT_EQ(s["sample_rate"], "48000");
      EXPECT_EQ(s["channels"], "2");
    }
    EXPECT_TRUE(audio) << probe.out;
    EXPECT_TRUE(video) << probe.out;
  }

  const std::string ffRaw = d + "/dec_ff.raw";
  const aactest::ToolResult ff = aactest::ffmpegDecodeTsAudio(cap, ffRaw, d);
  EXPECT_EQ(ff.exitStatus, 0);
  EXPECT_EQ(ff.err, "");
  const std::vector<int16_t> ffPcm = aactest::readS16(ffRaw);
  EXPECT_EQ(ffPcm.size(), 1024 * audioPes * 2);

  // faad reads no transport stream: the PES payloads make its ADTS file.
  const std::string es = d + "/cap.aac", faadRaw = d + "/dec_faad.raw";
  qast_test::ExtractedStream extracted;
  ASSERT_TRUE(qast_test::extractPesPayloadsToFile(cap, kAudioPid, es, &extracted));
  EXPECT_EQ(extracted.pesCount, audioPes);
  const aactest::ToolResult fa = aactest::faadDecodeRaw(es, faadRaw, d);
  EXPECT_EQ(fa.exitStatus, 0);
  EXPECT_TRUE(fa.errorLines.empty()) << fa.err;
  const std::vector<int16_t> faadPcm = aactest::readS16(faadRaw);
  EXPECT_EQ(faadPcm.size(), 1024 * (audioPes - 1) * 2);

  // The recorder's own bytes, not the file: what was captured.
  const std::vector<int16_t> source = aactest::readS16(src);
  ASSERT_GE(source.size(), 1024 * audioPes * 2);
  const qast_test::AudioComparison ffc = qast_test::compareAudio(source, ffPcm, 2, kMaxLag, kWindow);
  const qast_test::AudioComparison fac = qast_test::compareAudio(source, faadPcm, 2, kMaxLag, kWindow);
  printf("audio_pes=%zu\nffmpeg:\n%sfaad:\n%s", audioPes, ffc.summary().c_str(), fac.summary().c_str());
  // One lag per decoder, both channels alike, and every 0.5 s window of
  // the overlap in each channel.
  EXPECT_GE(ffc.lag(), 0) << ffc.summary();
  EXPECT_GE(fac.lag(), 0) << fac.summary();
  EXPECT_EQ(fac.lag(), ffc.lag() - 1024);
  EXPECT_EQ(ffc.windowsBelow(0.95), "") << "ffmpeg";
  EXPECT_EQ(fac.windowsBelow(0.95), "") << "faad";
}

}  // namespace
