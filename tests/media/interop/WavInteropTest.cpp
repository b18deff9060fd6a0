// WAVE files written by ffmpeg and sox, read back through the extractor and
// compared with ffmpeg's own decode (PCM) or stream copy (G.711).
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include <mediafw/FileSource.h>
#include <mediafw/MediaErrors.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>

#include "media/MetaDataKeys.h"
#include "media/NorlaWAVExtractor.h"
#include "tests/support/Command.h"
#include "tests/support/MediaTestPeers.h"
#include "support/host/Sysroot.h"
#include "tests/support/media/SourceDrain.h"

namespace norla {
namespace qast {
namespace {

using android::MetaData;
using android::sp;
using qast_test::shellQuote;

// The choice fixes both how the expected bytes are produced and how wide one delivered sample is:
// two bytes for the decode, one for the G.711 copies. A rejected file has no expected bytes at
// all.
enum class Oracle {
  kS16Decode,  // ffmpeg's 16-bit decode
  kALawCopy,   // the G.711 bytes, copied out by ffmpeg
  kMuLawCopy,
  kRejected,   // ERROR_UNSUPPORTED
};

struct ToolFile {
  const char* name;
  // Writes the file named by %s.
  std::string command;
  // For a rejected file the test moves on before it reads channels and rate, so those two are
  // checked only for files that open.
  Oracle oracle;
  int32_t channels;
  int32_t rate;
};

// The generated sine is mono, and -ac 2 copies it to both channels. -nostdin keeps ffmpeg from
// consuming the test's own input.
const char kSine48k[] = "ffmpeg -nostdin -v error -y -f lavfi -i sine=f=1000:r=48000:d=1 -ac 2";
const char kSine8k[] =
    "ffmpeg -nostdin -v error -y -f lavfi -i sine=f=1000:r=48000:d=1 -ar 8000 -ac 1";

// ffmpeg applies options to the next file named, so the codec options must stand between the input
// and the output path.
std::string ffmpeg(const char* input, const std::string& options) {
  return std::string(input) + " " + options + " %s";
}

// -n is the empty input, so the options after it describe the output file; the synth effect has to
// follow the file name.
std::string sox(const std::string& options, uint32_t rate) {
  return "sox -n -r " + std::to_string(rate) + " -c 1 " + options + " %s synth 1 sine 1000";
}

// The expected width is 16 bits even for the 8-bit and 24-bit PCM rows, so the extractor must
// convert those samples. The two sox 24-bit rows differ in the header: wavpcm forces the plain PCM
// form, which is read, while the extensible form is refused. Float is refused in either form.
const ToolFile kFiles[] = {
    {"ffmpeg 16-bit stereo", ffmpeg(kSine48k, "-c:a pcm_s16le"), Oracle::kS16Decode, 2, 48000},
    {"ffmpeg unsigned 8-bit", ffmpeg(kSine48k, "-c:a pcm_u8"), Oracle::kS16Decode, 2, 48000},
    {"ffmpeg 16-bit with a title",
     ffmpeg(kSine48k, "-metadata title='A title of odd length' -c:a pcm_s16le"),
     Oracle::kS16Decode, 2, 48000},
    {"ffmpeg A-law", ffmpeg(kSine8k, "-c:a pcm_alaw"), Oracle::kALawCopy, 1, 8000},
    {"ffmpeg mu-law", ffmpeg(kSine8k, "-c:a pcm_mulaw"), Oracle::kMuLawCopy, 1, 8000},
    {"ffmpeg 24-bit (extensible)", ffmpeg(kSine48k, "-c:a pcm_s24le"), Oracle::kRejected, 2,
     48000},
    {"ffmpeg float (extensible)", ffmpeg(kSine48k, "-c:a pcm_f32le"), Oracle::kRejected, 2, 48000},
    {"sox 16-bit mono", sox("-b 16", 44100), Oracle::kS16Decode, 1, 44100},
    {"sox unsigned 8-bit", sox("-b 8 -e unsigned", 8000), Oracle::kS16Decode, 1, 8000},
    {"sox 24-bit wavpcm", sox("-b 24 -t wavpcm", 48000), Oracle::kS16Decode, 1, 48000},
    {"sox A-law", sox("-e a-law", 8000), Oracle::kALawCopy, 1, 8000},
    {"sox mu-law", sox("-e u-law", 8000), Oracle::kMuLawCopy, 1, 8000},
    {"sox 24-bit (extensible)", sox("-b 24", 48000), Oracle::kRejected, 1, 48000},
    {"sox float wavpcm", sox("-e floating-point -b 32 -t wavpcm", 48000), Oracle::kRejected, 1,
     48000},
};

// Each command must contain %s, since replace throws std::out_of_range when find comes back
// empty-handed. Quoting keeps the path one shell word.
std::string withPath(const std::string& command, const std::string& path) {
  std::string out = command;
  out.replace(out.find("%s"), 2, shellQuote(path));
  return out;
}

class WavInteropTest : public ::testing::Test {
 protected:
  // A skip raised in SetUp also keeps the test body from running.
  void SetUp() override {
    if (!qast_test::haveTool("ffmpeg") || !qast_test::haveTool("sox", "--version")) {
      GTEST_SKIP() << "ffmpeg or sox missing";
    }
  }
  qast_test::TempDir mDir;
};

TEST_F(WavInteropTest, ReadsWhatTheToolsWriteAsTheirOwnDecodeDoes) {
  int n = 0;
  for (const ToolFile& f : kFiles) {
    SCOPED_TRACE(f.name);
    // Files are numbered because the row names contain spaces and brackets.
    const std::string path = mDir.path() + "/file" + std::to_string(n++) + ".wav";
    std::string ignored;
    ASSERT_TRUE(qast_test::runCommand(withPath(f.command, path), &ignored));

    sp<WAVExtractor> extractor = new WAVExtractor(new android::FileSource(path.c_str()));
    if (f.oracle == Oracle::kRejected) {
      EXPECT_EQ(WAVExtractorTestPeer::initStatus(extractor), android::ERROR_UNSUPPORTED);
      EXPECT_EQ(extractor->countTracks(), 0u);
      continue;
    }
    ASSERT_EQ(WAVExtractorTestPeer::initStatus(extractor), android::OK);

    std::string expected;
    const std::string in = "ffmpeg -nostdin -v error -i " + shellQuote(path);
    // Raw output formats have no header, so standard output holds nothing but samples to compare.
    const char* out = f.oracle == Oracle::kS16Decode  ? " -f s16le -c:a pcm_s16le -"
                      : f.oracle == Oracle::kALawCopy ? " -f alaw -c copy -"
                                                      : " -f mulaw -c copy -";
    ASSERT_TRUE(qast_test::runCommand(in + out, &expected));
    // Without this check, an empty decode would match an extractor that delivers nothing.
    ASSERT_FALSE(expected.empty());
    const size_t frameBytes = size_t(f.channels) * (f.oracle == Oracle::kS16Decode ? 2 : 1);
    const int64_t frames = int64_t(expected.size() / frameBytes);

    sp<MetaData> meta = extractor->getTrackMetaData(0);
    int32_t channels = 0, rate = 0;
    int64_t durationUs = -1;
    EXPECT_TRUE(meta->findInt32(kKeyChannelCount, &channels));
    EXPECT_TRUE(meta->findInt32(kKeySampleRate, &rate));
    EXPECT_TRUE(meta->findInt64(kKeyDuration, &durationUs));
    EXPECT_EQ(channels, f.channels);
    EXPECT_EQ(rate, f.rate);
    // One second of 16-bit stereo at 48000 is 192000 bytes; at 4 bytes a frame that is 48000
    // frames, or 1000000 us.
    EXPECT_EQ(durationUs, frames * 1000000 / f.rate);

    sp<android::MediaSource> track = extractor->getTrack(0);
    ASSERT_EQ(track->start(), android::OK);
    qast_test::Drained d = qast_test::drainSource(track);
    track->stop();
    EXPECT_EQ(d.end, android::ERROR_END_OF_STREAM);
    const std::vector<uint8_t> got = d.concatenated();
    // Comparing inside EXPECT_TRUE reports the two sizes on a mismatch instead of printing both
    // strings.
    EXPECT_TRUE(std::string(got.begin(), got.end()) == expected)
        << got.size() << " bytes read, " << expected.size() << " decoded";
    int64_t delivered = 0;
    for (const qast_test::DrainedBuffer& b : d.buffers) {
      delivered += int64_t(b.bytes.size() / frameBytes);
      // A buffer is stamped with the time at its end: a first buffer of 480 frames at 48000 would
      // carry 10000 us, not 0. Dividing the running total keeps rounding errors from adding up.
      EXPECT_EQ(b.timeUs, delivered * 1000000 / f.rate);
    }
  }
}

}  // namespace
}  // namespace qast
}  // namespace norla
