// The reader and the writer's stream against ffmpeg and ffprobe.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <utils/testing/Time.h>

#include "media/NorlaMP2TSWriter.h"
#include "media/SyncedClock.h"
#include "tests/support/ProcessState.h"
#include "tests/support/ScriptedSource.h"
#include "tests/support/Sysroot.h"
#include "tests/support/TsCapture.h"
#include "tests/support/TsReader.h"

namespace norla {
namespace qast {
namespace {

using android::sp;
using qast_test::ScriptedSource;
using qast_test::TsReport;

// The command's standard output; false when it fails.
bool run(const std::string& command, std::string* out) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return false;
  char chunk[4096];
  size_t n;
  out->clear();
  while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0) out->append(chunk, n);
  return pclose(pipe) == 0;
}

bool haveTool(const std::string& tool) {
  std::string out;
  return run(tool + " -version", &out);
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// ffprobe's "flat" output: section.index.key=value, values unquoted.
std::map<std::string, std::string> flat(const std::string& text) {
  std::map<std::string, std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    size_t eq = line.find('=');
    if (eq != std::string::npos) {
      std::string value = line.substr(eq + 1);
      if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
      out[line.substr(0, eq)] = value;
    }
    start = end + 1;
  }
  return out;
}

struct Probe {
  std::set<std::pair<uint16_t, std::string>> streams;  // PID, codec name
  std::map<uint16_t, std::vector<uint64_t>> pts;       // per PID, in order
};

Probe probe(const std::string& path) {
  Probe result;
  std::string out;
  EXPECT_TRUE(run("ffprobe -v error -show_entries stream=index,id,codec_name -of flat " + path,
                  &out));
  std::map<std::string, std::string> s = flat(out);
  std::map<int, uint16_t> pidOf;
  for (int i = 0; s.count("streams.stream." + std::to_string(i) + ".id"); i++) {
    std::string key = "streams.stream." + std::to_string(i);
    uint16_t pid = uint16_t(strtoul(s[key + ".id"].c_str(), nullptr, 16));
    pidOf[atoi(s[key + ".index"].c_str())] = pid;
    result.streams.insert({pid, s[key + ".codec_name"]});
  }
  EXPECT_TRUE(run("ffprobe -v error -show_entries packet=stream_index,pts -of flat " + path, &out));
  std::map<std::string, std::string> p = flat(out);
  for (int i = 0; p.count("packets.packet." + std::to_string(i) + ".pts"); i++) {
    std::string key = "packets.packet." + std::to_string(i);
    result.pts[pidOf[atoi(p[key + ".stream_index"].c_str())]].push_back(
        strtoull(p[key + ".pts"].c_str(), nullptr, 10));
  }
  return result;
}

std::string codecOf(uint8_t streamType) {
  switch (streamType) {
    case 0x01:
    case 0x02:
      return "mpeg2video";
    case 0x03:
    case 0x04:
      return "mp2";
    case 0x0F:
      return "aac";
    case 0x1B:
      return "h264";
    default:
      return "unknown";
  }
}

Probe fromReader(const TsReport& report) {
  Probe result;
  if (report.pmts.empty()) return result;
  for (const qast_test::TsPmtStream& s : report.pmts.back().streams) {
    result.streams.insert({s.pid, codecOf(s.streamType)});
    for (const qast_test::TsPes* pes : report.pesOf(s.pid)) result.pts[s.pid].push_back(pes->pts);
  }
  return result;
}

class TsInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveTool("ffmpeg") || !haveTool("ffprobe")) GTEST_SKIP() << "ffmpeg tools missing";
  }

  bool ffmpeg(const std::string& arguments) {
    std::string out;
    return run("ffmpeg -hide_banner -loglevel error -y " + arguments, &out);
  }

  qast_test::TempDir dir;
};

TEST_F(TsInteropTest, ReaderSeesWhatFfprobeSeesInAnFfmpegStream) {
  std::string path = dir.path() + "/ffmpeg.ts";
  // One PES per audio frame, so ffprobe's packets are the PES packets.
  ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=duration=1:size=160x120:rate=25 "
                     "-f lavfi -i sine=frequency=440:duration=1 -c:v mpeg2video -c:a mp2 "
                     "-pes_payload_size 0 -f mpegts " + path));
  TsReport report = qast_test::readTransportStream(readFile(path));
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  Probe expected = probe(path);
  Probe seen = fromReader(report);
  ASSERT_EQ(expected.streams.size(), 2u);
  EXPECT_EQ(seen.streams, expected.streams);
  EXPECT_EQ(seen.pts, expected.pts);
  EXPECT_FALSE(report.pcrs.empty());
}

// Splits an Annex B stream before each access unit delimiter and drops the
// delimiter; the writer adds its own.
std::vector<std::vector<uint8_t>> h264Units(const std::vector<uint8_t>& es) {
  std::vector<size_t> starts;
  for (size_t i = 0; i + 5 <= es.size(); i++) {
    if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 0 && es[i + 3] == 1 && (es[i + 4] & 0x1F) == 9) {
      starts.push_back(i);
    }
  }
  std::vector<std::vector<uint8_t>> units;
  for (size_t k = 0; k < starts.size(); k++) {
    size_t end = k + 1 < starts.size() ? starts[k + 1] : es.size();
    units.emplace_back(es.begin() + long(starts[k] + 6), es.begin() + long(end));
  }
  return units;
}

std::vector<std::vector<uint8_t>> adtsFrames(const std::vector<uint8_t>& es) {
  std::vector<std::vector<uint8_t>> frames;
  size_t i = 0;
  while (i + 7 <= es.size() && es[i] == 0xFF && (es[i + 1] & 0xF0) == 0xF0) {
    size_t length = size_t(es[i + 3] & 3) << 11 | size_t(es[i + 4]) << 3 | es[i + 5] >> 5;
    if (length < 7 || i + length > es.size()) break;
    frames.emplace_back(es.begin() + long(i), es.begin() + long(i + length));
    i += length;
  }
  return frames;
}

TEST_F(TsInteropTest, FfprobeReadsTheWriterStream) {
  std::string video = dir.path() + "/video.h264";
  std::string audioPath = dir.path() + "/audio.aac";
  if (!ffmpeg("-f lavfi -i testsrc=duration=1:size=160x120:rate=25 -pix_fmt yuv420p "
              "-c:v libx264 -bf 0 -g 25 -x264-params aud=1 -f h264 " + video)) {
    GTEST_SKIP() << "no H.264 encoder in ffmpeg";
  }
  ASSERT_TRUE(ffmpeg("-f lavfi -i sine=frequency=440:duration=1:sample_rate=48000 -c:a aac "
                     "-f adts " + audioPath));
  std::vector<std::vector<uint8_t>> pictures = h264Units(readFile(video));
  std::vector<std::vector<uint8_t>> sounds = adtsFrames(readFile(audioPath));
  ASSERT_EQ(pictures.size(), 25u);
  ASSERT_GT(sounds.size(), 40u);

  android::testing::freezeMonotonicTime(1000000000000LL);
  sp<ScriptedSource> v = new ScriptedSource(ScriptedSource::avc());
  sp<ScriptedSource> a = new ScriptedSource(ScriptedSource::aac());
  qast_test::TsCapture capture;
  sp<NorlaMP2TSWriter> writer = new NorlaMP2TSWriter(new SyncedClock, false, nullptr);
  ASSERT_EQ(writer->addSource(a), 0);
  ASSERT_EQ(writer->addSource(v), 0);
  ASSERT_EQ(writer->start(capture.sinkIp(), capture.rtpPort(), 0, 0), 0);
  std::map<uint16_t, std::vector<uint64_t>> expected;
  for (size_t i = 0; i < pictures.size(); i++) {
    int64_t t = int64_t(i) * 40000;
    v->pushUnit(pictures[i], t);
    expected[0x1011].push_back(uint64_t(((t + 50000) * 9 + 50) / 100));
  }
  for (size_t i = 0; i < sounds.size(); i++) {
    int64_t t = int64_t(i) * 1024 * 1000000 / 48000;
    a->pushUnit(sounds[i], t);
    expected[0x1100].push_back(uint64_t(((t + 50000) * 9 + 50) / 100));
  }
  size_t total = pictures.size() + sounds.size();
  ASSERT_TRUE(qast_test::eventually([&] { return capture.report().pes.size() == total; }));
  writer->stop();

  std::string path = dir.path() + "/writer.ts";
  writeFile(path, capture.bytes());
  TsReport report = capture.report();
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  Probe seen = probe(path);
  std::set<std::pair<uint16_t, std::string>> streams = {{0x1011, "h264"}, {0x1100, "aac"}};
  EXPECT_EQ(seen.streams, streams);
  EXPECT_EQ(seen.pts, expected);
  EXPECT_EQ(fromReader(report).pts, expected);
}

}  // namespace
}  // namespace qast
}  // namespace norla
