// The reader and the writer's stream against ffmpeg and ffprobe.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <utils/testing/Time.h>

#include "media/NorlaMP2TSWriter.h"
#include "media/SyncedClock.h"
#include "tests/support/Command.h"
#include "tests/support/EsFiles.h"
#include "support/host/ProcessState.h"
#include "tests/support/ScriptedSource.h"
#include "support/host/Sysroot.h"
#include "tests/support/TsCapture.h"
#include "support/streamcheck/TsReader.h"

namespace norla {
namespace qast {
namespace {

using android::sp;
using qast_test::ScriptedSource;
using qast_test::TsReport;

// The command's standard output, with its standard error when asked; false
// when it fails.
bool run(const std::string& command, std::string* out, bool withErrors = false) {
  // The standard error is either merged into the output or thrown away, so tool chatter never
  // mixes with output that is going to be parsed unless the caller wants it.
  FILE* pipe = popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (pipe == nullptr) return false;
  char chunk[4096];
  size_t n;
  // Callers use one string for several commands, so the earlier output has to go.
  out->clear();
  while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0) out->append(chunk, n);
  // The pipe has been read to its end by now, so the command isn't cut off while writing. A
  // non-zero exit gives false, though out still holds what was printed.
  return pclose(pipe) == 0;
}

// ffprobe's "flat" output: section.index.key=value, values unquoted.
std::map<std::string, std::string> flat(const std::string& text) {
  std::map<std::string, std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line counts even without a newline.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Splits at the first equals sign, so a value may contain more of them. Lines without one are
    // skipped.
    size_t eq = line.find('=');
    if (eq != std::string::npos) {
      std::string value = line.substr(eq + 1);
      // ffprobe quotes strings but not numbers: codec_name="h264" is stored as h264, index=0 as it
      // stands. Escapes inside a value are left alone.
      if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
      out[line.substr(0, eq)] = value;
    }
    start = end + 1;
  }
  return out;
}

// The common form for both views of a stream, ffprobe's and the reader's, so that a test can
// compare them with plain equality.
struct Probe {
  std::set<std::pair<uint16_t, std::string>> streams;  // PID, codec name
  std::map<uint16_t, std::vector<uint64_t>> pts;       // per PID, in order
};

// Asks ffprobe twice, first for the streams and then for the packets, because packets name their
// stream only by index and need the first answer to find their PID.
Probe probe(const std::string& path) {
  Probe result;
  std::string out;
  EXPECT_TRUE(run("ffprobe -v error -show_entries stream=index,id,codec_name -of flat " + path,
                  &out));
  std::map<std::string, std::string> s = flat(out);
  std::map<int, uint16_t> pidOf;
  // Entries are numbered without gaps, so the first missing number ends the loop. count() looks a
  // key up without inserting it, as operator[] would.
  for (int i = 0; s.count("streams.stream." + std::to_string(i) + ".id"); i++) {
    std::string key = "streams.stream." + std::to_string(i);
    // The id is hexadecimal text; with base 16 strtoul accepts the 0x prefix, so "0x1011" becomes
    // PID 0x1011.
    uint16_t pid = uint16_t(strtoul(s[key + ".id"].c_str(), nullptr, 16));
    pidOf[atoi(s[key + ".index"].c_str())] = pid;
    result.streams.insert({pid, s[key + ".codec_name"]});
  }
  EXPECT_TRUE(run("ffprobe -v error -show_entries packet=stream_index,pts -of flat " + path, &out));
  std::map<std::string, std::string> p = flat(out);
  for (int i = 0; p.count("packets.packet." + std::to_string(i) + ".pts"); i++) {
    std::string key = "packets.packet." + std::to_string(i);
    // Packets are listed in file order, so each PID's time stamps keep the order in which they
    // were sent.
    result.pts[pidOf[atoi(p[key + ".stream_index"].c_str())]].push_back(
        strtoull(p[key + ".pts"].c_str(), nullptr, 10));
  }
  return result;
}

// Turns the stream type from the PMT into the name ffprobe prints. A type not listed becomes
// "unknown" and shows up as a difference when the stream sets are compared.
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

// Uses the last PMT of the stream; without any PMT the result is empty. A PID that has no PES
// packets gets no entry in pts, just as in probe(), so the maps stay comparable.
Probe fromReader(const TsReport& report) {
  Probe result;
  if (report.pmts.empty()) return result;
  for (const qast_test::TsPmtStream& s : report.pmts.back().streams) {
    result.streams.insert({s.pid, codecOf(s.streamType)});
    for (const qast_test::TsPes* pes : report.pesOf(s.pid)) result.pts[s.pid].push_back(pes->pts);
  }
  return result;
}

// Each test gets its own directory and capture. A skip in SetUp keeps the test body from running
// when either tool is missing.
class TsInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qast_test::haveTool("ffmpeg") || !qast_test::haveTool("ffprobe")) {
      GTEST_SKIP() << "ffmpeg tools missing";
    }
  }

  // The -y matters because nobody is there to answer a question about overwriting. Messages are
  // dropped; only success or failure comes back.
  bool ffmpeg(const std::string& arguments) {
    std::string out;
    return run("ffmpeg -hide_banner -loglevel error -y " + arguments, &out);
  }

  // Sends the units through a writer with an AAC and an AVC source to the
  // capture, the session clock standing still; false when not all of them
  // came. Video units are 1/fps apart, audio units 1024 samples at 48 kHz.
  bool sendThroughWriter(const std::vector<std::vector<uint8_t>>& pictures, int fps,
                         const std::vector<std::vector<uint8_t>>& sounds) {
    // Frozen before the SyncedClock is created, so that the time stamps depend on the unit times
    // alone and can be computed in advance. The value is 1000 seconds in nanoseconds.
    android::testing::freezeMonotonicTime(1000000000000LL);
    sp<ScriptedSource> v = new ScriptedSource(ScriptedSource::avc());
    sp<ScriptedSource> a = new ScriptedSource(ScriptedSource::aac());
    sp<NorlaMP2TSWriter> writer = new NorlaMP2TSWriter(new SyncedClock, false, nullptr);
    // The chain stops at the first call that fails, so start is reached only with both sources
    // added.
    if (writer->addSource(a) != 0 || writer->addSource(v) != 0 ||
        writer->start(capture.sinkIp(), capture.rtpPort(), 0, 0) != 0) {
      return false;
    }
    // All video is queued before any audio; the time given with each unit, not the order of
    // pushing, says where it belongs.
    for (size_t i = 0; i < pictures.size(); i++) v->pushUnit(pictures[i], videoTimeUs(i, fps));
    for (size_t i = 0; i < sounds.size(); i++) a->pushUnit(sounds[i], audioTimeUs(i));
    const size_t total = pictures.size() + sounds.size();
    // The writer puts each unit into a PES packet of its own, so the count of packets tells when
    // everything has arrived. On a timeout the writer is still stopped before false is returned.
    const bool all = qast_test::eventually([&] { return capture.report().pes.size() == total; });
    writer->stop();
    return all;
  }
  // Multiplying before dividing keeps rounding from adding up: at 30 fps unit 1 is at 33333 us and
  // unit 3 at exactly 100000.
  static int64_t videoTimeUs(size_t i, int fps) { return int64_t(i) * 1000000 / fps; }
  // Unit 1 is at 21333 us and unit 3 at exactly 64000.
  static int64_t audioTimeUs(size_t i) { return int64_t(i) * 1024 * 1000000 / 48000; }

  qast_test::TempDir dir;
  qast_test::TsCapture capture;
};

TEST_F(TsInteropTest, ReaderSeesWhatFfprobeSeesInAnFfmpegStream) {
  std::string path = dir.path() + "/ffmpeg.ts";
  // One PES per audio frame, so ffprobe's packets are the PES packets.
  ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=duration=1:size=160x120:rate=25 "
                     "-f lavfi -i sine=frequency=440:duration=1 -c:v mpeg2video -c:a mp2 "
                     "-pes_payload_size 0 -f mpegts " + path));
  TsReport report = qast_test::readTransportStream(qast_test::readBytes(path));
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  Probe expected = probe(path);
  Probe seen = fromReader(report);
  // Makes sure ffprobe found both streams, so that the comparisons below can't succeed on two
  // empty results.
  ASSERT_EQ(expected.streams.size(), 2u);
  EXPECT_EQ(seen.streams, expected.streams);
  EXPECT_EQ(seen.pts, expected.pts);
  EXPECT_FALSE(report.pcrs.empty());
}

TEST_F(TsInteropTest, FfprobeReadsTheWriterStream) {
  std::string video = dir.path() + "/video.h264";
  std::string audioPath = dir.path() + "/audio.aac";
  // Without B-frames (-bf 0) pictures are coded in the order they are shown, so time stamps that
  // simply rise with the index fit the stream. A missing libx264 skips the test, as ffmpeg may be
  // built without it.
  if (!ffmpeg("-f lavfi -i testsrc=duration=1:size=160x120:rate=25 -pix_fmt yuv420p "
              "-c:v libx264 -bf 0 -g 25 -x264-params aud=1 -f h264 " + video)) {
    GTEST_SKIP() << "no H.264 encoder in ffmpeg";
  }
  ASSERT_TRUE(ffmpeg("-f lavfi -i sine=frequency=440:duration=1:sample_rate=48000 -c:a aac "
                     "-f adts " + audioPath));
  // The writer adds delimiters of its own.
  std::vector<std::vector<uint8_t>> pictures =
      qast_test::h264AccessUnits(qast_test::readBytes(video), true);
  std::vector<std::vector<uint8_t>> sounds = qast_test::adtsFrames(qast_test::readBytes(audioPath));
  ASSERT_EQ(pictures.size(), 25u);
  // One second at 48 kHz is about 47 frames of 1024 samples; the bound leaves room for the
  // encoder.
  ASSERT_GT(sounds.size(), 40u);

  ASSERT_TRUE(sendThroughWriter(pictures, 25, sounds));
  std::map<uint16_t, std::vector<uint64_t>> expected;
  for (size_t i = 0; i < pictures.size(); i++) {
    // The expected stamp is the unit time plus 50000 us, turned into 90 kHz ticks by 9/100 and
    // rounded to the nearest by the added 50. Unit 0 gives 4500 and unit 1, at 40000 us, gives
    // 8100.
    expected[0x1011].push_back(uint64_t(((videoTimeUs(i, 25) + 50000) * 9 + 50) / 100));
  }
  for (size_t i = 0; i < sounds.size(); i++) {
    // Here the rounding shows: unit 1 at 21333 us gives 642047 / 100 = 6420, where plain
    // truncation would give 6419.
    expected[0x1100].push_back(uint64_t(((audioTimeUs(i) + 50000) * 9 + 50) / 100));
  }

  std::string path = dir.path() + "/writer.ts";
  qast_test::writeBytes(path, capture.bytes());
  TsReport report = capture.report();
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  Probe seen = probe(path);
  std::set<std::pair<uint16_t, std::string>> streams = {{0x1011, "h264"}, {0x1100, "aac"}};
  EXPECT_EQ(seen.streams, streams);
  // The same expected values are held against ffprobe and against the reader, so an error common
  // to writer and reader would still be noticed.
  EXPECT_EQ(seen.pts, expected);
  EXPECT_EQ(fromReader(report).pts, expected);
}

// The lines of ffmpeg's framemd5 output without their time stamps: the
// stream index, the size and the hash of each decoded frame, and the header
// lines but the time base.
std::vector<std::string> frameHashes(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // These headers can differ between a transport stream and a bare elementary stream although
    // the decoded frames are the same.
    if (line.empty() || line.compare(0, 4, "#tb ") == 0 || line.compare(0, 9, "#format: ") == 0 ||
        line.compare(0, 9, "#version:") == 0) {
      continue;
    }
    // Other header lines, such as the picture dimensions, stay in and take part in the comparison.
    if (line[0] == '#') {
      out.push_back(line);
      continue;
    }
    // stream, dts, pts, duration, size, hash
    std::vector<std::string> fields;
    size_t from = 0;
    // Cuts at commas and skips the blanks that framemd5 pads its columns with, so that padding
    // can't cause a difference.
    for (;;) {
      size_t comma = line.find(',', from);
      fields.push_back(line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
      while (from < line.size() && line[from] == ' ') from++;
    }
    // Keeps stream, size and hash: "0, 12, 12, 1, 115200, abcd" becomes "0,115200,abcd". A line
    // with another number of fields is dropped.
    if (fields.size() == 6) out.push_back(fields[0] + "," + fields[4] + "," + fields[5]);
  }
  return out;
}

TEST_F(TsInteropTest, EncodedFixtureSentOverLoopbackDecodesToTheSameFrames) {
  const std::string video = dir.path() + "/fixture.h264";
  const std::string audioPath = dir.path() + "/fixture.aac";
  if (!ffmpeg("-f lavfi -i testsrc=duration=2:size=320x240:rate=30 -pix_fmt yuv420p "
              "-c:v libx264 -profile:v baseline -bf 0 -g 30 -f h264 " + video)) {
    GTEST_SKIP() << "no H.264 encoder in ffmpeg";
  }
  ASSERT_TRUE(ffmpeg("-f lavfi -i sine=frequency=440:duration=2:sample_rate=48000 -c:a aac "
                     "-f adts " + audioPath));
  const std::vector<uint8_t> es = qast_test::readBytes(video);
  std::vector<std::vector<uint8_t>> pictures = qast_test::h264AccessUnits(es, false);
  std::vector<std::vector<uint8_t>> sounds = qast_test::adtsFrames(qast_test::readBytes(audioPath));
  ASSERT_EQ(pictures.size(), 60u);
  ASSERT_GT(sounds.size(), 90u);
  for (const std::vector<uint8_t>& unit : pictures) {
    // Looks for a start code followed by NAL type 9, the access unit delimiter, in the low five
    // bits of the next byte. The source units must be free of them, so this test covers input to
    // which the writer has to add its own.
    for (size_t i = 0; i + 4 < unit.size(); i++) {
      ASSERT_FALSE(unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1 && (unit[i + 3] & 0x1F) == 9)
          << "the fixture has delimiters";
    }
  }

  ASSERT_TRUE(sendThroughWriter(pictures, 30, sounds));

  TsReport report = capture.report();
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  const std::string ts = dir.path() + "/capture.ts";
  ASSERT_TRUE(capture.writeFiles(dir.path() + "/capture.pcap", ts));

  std::string out;
  // At level "error" ffprobe prints only problems, and with the standard error merged in, empty
  // output means it had none to report.
  EXPECT_TRUE(run("ffprobe -v error -i " + ts, &out, true));
  EXPECT_EQ(out, "");
  // The debug level prints a lot that is harmless, so only the message about continuity counters
  // is searched for.
  EXPECT_TRUE(run("ffprobe -v debug -i " + ts, &out, true));
  EXPECT_EQ(out.find("Continuity check failed"), std::string::npos);

  ASSERT_TRUE(run("ffprobe -v error -show_streams -of flat " + video, &out));
  std::map<std::string, std::string> fixture = flat(out);
  ASSERT_TRUE(run("ffprobe -v error -show_streams -of flat " + ts, &out));
  std::map<std::string, std::string> sent = flat(out);
  // Slot 0 is for video and slot 1 for audio, so the checks below don't depend on the order in
  // which ffprobe lists the streams.
  std::map<std::string, std::string> byCodec[2];
  for (int i = 0; i < 2; i++) {
    const std::string key = "streams.stream." + std::to_string(i) + ".";
    const std::string codec = sent[key + "codec_name"];
    EXPECT_TRUE(codec == "h264" || codec == "aac") << codec;
    for (const char* field : {"id", "width", "height", "profile"}) {
      byCodec[codec == "h264" ? 0 : 1][field] = sent[key + field];
    }
  }
  EXPECT_EQ(byCodec[0]["id"], "0x1011");
  EXPECT_EQ(byCodec[0]["width"], fixture["streams.stream.0.width"]);
  EXPECT_EQ(byCodec[0]["height"], fixture["streams.stream.0.height"]);
  EXPECT_EQ(byCodec[0]["profile"], fixture["streams.stream.0.profile"]);
  // Pins the width to a literal as well, because the comparison with the fixture would also hold
  // if both lookups came back empty.
  EXPECT_EQ(byCodec[0]["width"], "320");
  EXPECT_EQ(byCodec[1]["id"], "0x1100");

  // The decoded pictures and sound of the capture are those of the fixture.
  std::string fromCapture;
  std::string fromFixture;
  // The -map picks one stream, which becomes stream 0 of the output, so the index column agrees
  // with that of the single-stream fixture.
  ASSERT_TRUE(run("ffmpeg -v error -i " + ts + " -map 0:v -f framemd5 -", &fromCapture));
  ASSERT_TRUE(run("ffmpeg -v error -i " + video + " -f framemd5 -", &fromFixture));
  std::vector<std::string> captured = frameHashes(fromCapture);
  // Counts the frame lines, those that aren't headers: 2 seconds at 30 fps. This also rules out
  // that two lists without frames pass as equal. frameHashes returns no empty lines, so line[0]
  // exists.
  EXPECT_EQ(std::count_if(captured.begin(), captured.end(),
                          [](const std::string& line) { return line[0] != '#'; }),
            60);
  EXPECT_EQ(captured, frameHashes(fromFixture));
  ASSERT_TRUE(run("ffmpeg -v error -i " + ts + " -map 0:a -f framemd5 -", &fromCapture));
  ASSERT_TRUE(run("ffmpeg -v error -i " + audioPath + " -f framemd5 -", &fromFixture));
  EXPECT_EQ(frameHashes(fromCapture), frameHashes(fromFixture));
}

}  // namespace
}  // namespace qast
}  // namespace norla
