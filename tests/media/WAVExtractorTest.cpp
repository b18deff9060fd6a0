// The WAVE header walk: what it accepts, the track it describes, and the
// status and log line of every rejection.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <mediafw/MemorySource.h>
#include <mediafw/MetaData.h>
#include <utils/String8.h>
#include <utils/testing/LogCapture.h>

#include "media/MetaDataKeys.h"
#include "media/NorlaWAVExtractor.h"
#include "tests/support/MediaTestPeers.h"
#include "tests/support/WavBuilder.h"
#include "tests/support/media/SourceDrain.h"

namespace norla {
namespace qast {
namespace {

using android::MemorySource;
using android::MetaData;
using android::sp;
using android::status_t;
using android::testing::LogCapture;
using qast_test::WavBuilder;
using qast_test::WavBytes;
using qast_test::WavChunk;
using qast_test::wavRamp;

// The tag a rejection's log line must carry; it is compared with the captured line, so renaming
// the extractor's tag fails the whole rejection table.
const char kTag[] = "NorlaWAVExtractor";

// Builds the extractor over an in-memory file. Callers that check the log open their LogCapture
// before calling this, because a line written during construction would otherwise be missed.
sp<WAVExtractor> extract(const WavBytes& file) {
  return new WAVExtractor(new MemorySource(file.data(), file.size()));
}

// A null record and a record without a MIME type both give "", so comparing with "" proves that no
// type was set. Callers that must tell the two apart check for null first. The text is returned as
// a string of its own and doesn't depend on the record staying alive.
std::string mimeOf(const sp<MetaData>& meta) {
  const char* mime = nullptr;
  return meta != nullptr && meta->findCString(kKeyMIMEType, &mime) ? mime : "";
}

// The samples of the extractor's one track.
WavBytes samplesOf(const sp<WAVExtractor>& extractor) {
  // The track needs start() before the first read and stop() after the last, and the drain runs
  // between the two until a read returns something other than a buffer.
  sp<android::MediaSource> track = extractor->getTrack(0);
  // Without a track the result is empty, so the caller's comparison with its expected bytes fails
  // instead of a null pointer being used.
  if (track == nullptr) return {};
  track->start();
  qast_test::Drained d = qast_test::drainSource(track);
  track->stop();
  // An EXPECT, since gtest's ASSERT macros return without a value and can't stand in a function
  // that returns bytes.
  EXPECT_EQ(d.end, android::ERROR_END_OF_STREAM);
  return d.concatenated();
}

WavBytes repeat(size_t n, uint8_t byte) { return WavBytes(n, byte); }

// One bad header with the exact status and the exact log text it must produce.
struct Rejection {
  const char* name;
  WavBytes file;
  status_t status;
  std::string line;
};

// The status tells the kind of failure: ERROR_UNSUPPORTED for a format, channel count or sample
// width that isn't handled, ERROR_MALFORMED for a sample rate of 0 or above 2^31 - 1, and NO_INIT
// when the RIFF or chunk structure itself can't be followed to a usable "data" chunk.
std::vector<Rejection> rejections() {
  // 400 bytes make the RIFF size 4 + (8 + 16) + (8 + 400) = 436, the number the chunk limits below
  // start from. Changing this length changes the expected text of the "chunk above remaining"
  // case.
  const WavBytes pcm = wavRamp(400);
  // The RIFF size of 100 is large enough to pass the size check, so the 12-byte case gets as far
  // as the first chunk header and fails there, at offset 12. Dropping the last byte gives the
  // 11-byte case, which fails on the signature.
  const WavBytes header12 = {'R', 'I', 'F', 'F', 100, 0, 0, 0, 'W', 'A', 'V', 'E'};
  WavBytes riffx = WavBuilder().fmt(1, 2, 48000, 16).data(pcm).bytes();
  riffx[3] = 'X';
  // The -1 leaves the declared size at the payload's own length, 14, and the true asks for padding
  // where the length is odd. The expected line names the size, so the length must be tested before
  // the zeroed fields are judged.
  WavChunk fmt14{"fmt ", WavBytes(14, 0), -1, true};
  // The "remaining" figure in the expected lines is the RIFF size less 8 for each chunk header
  // read so far; payload bytes aren't taken off. The streamed header shows it: 4294967295 - 2 * 8
  // = 4294967279. In the missing-pad case the RIFF size is 2047, three headers leave 2023, and the
  // misread size bytes 07 00 00 07 give 117440519. Offsets in the lines are those of the chunk
  // header, counted from the start of the file.
  return {
      {"format 3", WavBuilder().fmt(3, 2, 48000, 32).data(pcm).bytes(), android::ERROR_UNSUPPORTED,
       "Unsupported wave format 0x0003"},
      {"format 0xFFFE", WavBuilder().fmt(0xFFFE, 2, 48000, 24, 40).data(pcm).bytes(),
       android::ERROR_UNSUPPORTED, "Unsupported wave format 0xfffe"},
      {"3 channels", WavBuilder().fmt(1, 3, 48000, 16).data(pcm).bytes(),
       android::ERROR_UNSUPPORTED, "Unsupported channel count 3"},
      {"0 channels", WavBuilder().fmt(1, 0, 48000, 16).data(pcm).bytes(),
       android::ERROR_UNSUPPORTED, "Unsupported channel count 0"},
      {"rate 0", WavBuilder().fmt(1, 2, 0, 16).data(pcm).bytes(), android::ERROR_MALFORMED,
       "Invalid sample rate 0"},
      {"rate 2^31", WavBuilder().fmt(1, 2, 0x80000000u, 16).data(pcm).bytes(),
       android::ERROR_MALFORMED, "Invalid sample rate 2147483648"},
      {"rate 2^32-1", WavBuilder().fmt(1, 2, 0xFFFFFFFFu, 16).data(pcm).bytes(),
       android::ERROR_MALFORMED, "Invalid sample rate 4294967295"},
      {"A-law 16-bit", WavBuilder().fmt(6, 1, 8000, 16, 18).data(pcm).bytes(),
       android::ERROR_UNSUPPORTED, "Unsupported 16 bits per sample for wave format 6"},
      {"mu-law 4-bit", WavBuilder().fmt(7, 1, 8000, 4, 18).data(pcm).bytes(),
       android::ERROR_UNSUPPORTED, "Unsupported 4 bits per sample for wave format 7"},
      {"PCM 12-bit", WavBuilder().fmt(1, 2, 48000, 12).data(pcm).bytes(),
       android::ERROR_UNSUPPORTED, "Unsupported 12 bits per sample for wave format 1"},
      {"PCM 32-bit", WavBuilder().fmt(1, 2, 48000, 32).data(pcm).bytes(),
       android::ERROR_UNSUPPORTED, "Unsupported 32 bits per sample for wave format 1"},
      {"11 bytes", WavBytes(header12.begin(), header12.end() - 1), android::NO_INIT,
       "Not a RIFF/WAVE file"},
      {"empty", WavBytes(), android::NO_INIT, "Not a RIFF/WAVE file"},
      {"RIFX", riffx, android::NO_INIT, "Not a RIFF/WAVE file"},
      {"WAVX", WavBuilder().waveId("WAVX").fmt(1, 2, 48000, 16).data(pcm).bytes(),
       android::NO_INIT, "Not a RIFF/WAVE file"},
      {"RIFF size 4", WavBuilder().riffSize(4).fmt(1, 2, 48000, 16).data(pcm).bytes(),
       android::NO_INIT, "RIFF size 4 is too small"},
      {"RIFF size 7", WavBuilder().riffSize(7).fmt(1, 2, 48000, 16).data(pcm).bytes(),
       android::NO_INIT, "RIFF size 7 is too small"},
      // RIFF size 436: 428 left after the "fmt " header, 420 after "data"'s.
      {"chunk above remaining", WavBuilder().fmt(1, 2, 48000, 16).data(pcm, 421).bytes(),
       android::NO_INIT, "Chunk size 421 at offset 36 exceeds the remaining 420 bytes"},
      {"fmt of 14 bytes", WavBuilder().chunk(fmt14).data(pcm).bytes(), android::NO_INIT,
       "Invalid fmt chunk of 14 bytes at offset 12"},
      {"fmt cut short", WavBuilder().fmt(1, 2, 48000, 16).data(pcm).truncateAt(30).bytes(),
       android::NO_INIT, "Invalid fmt chunk of 16 bytes at offset 12"},
      {"invalid second fmt", WavBuilder().fmt(1, 2, 48000, 16).fmt(1, 2, 0, 16).data(pcm).bytes(),
       android::ERROR_MALFORMED, "Invalid sample rate 0"},
      {"ends before data", WavBuilder().fmt(1, 2, 48000, 16).riffSize(1000).bytes(),
       android::NO_INIT, "Truncated chunk header at offset 36"},
      {"ends inside a chunk header",
       WavBuilder().fmt(1, 2, 48000, 16).chunk("LIST", repeat(6, 'x')).data(pcm).truncateAt(54)
           .bytes(),
       android::NO_INIT, "Truncated chunk header at offset 50"},
      {"12 bytes", header12, android::NO_INIT, "Truncated chunk header at offset 12"},
      // 24 bytes of RIFF size hold three chunk headers and no more.
      {"walk ends before data",
       WavBuilder().riffSize(24).fmt(1, 2, 48000, 16).chunk("LIST", {}).chunk("junk", {})
           .data(pcm).bytes(),
       android::NO_INIT, "No data chunk after a valid fmt chunk"},
      {"data but no fmt", WavBuilder().riffSize(20).data(repeat(4, 0)).chunk("junk", {}).bytes(),
       android::NO_INIT, "No data chunk after a valid fmt chunk"},
      // A writer that left out the pad byte after "junk": the next header
      // is read one byte late, as "ata\xD0" with a size made of the real
      // size's upper bytes and the first sample.
      {"pad byte missing",
       WavBuilder().fmt(1, 1, 8000, 8).chunk(WavChunk{"junk", repeat(3, 'j'), -1, false})
           .data(wavRamp(2000, 7)).bytes(),
       android::NO_INIT, "Chunk size 117440519 at offset 48 exceeds the remaining 2023 bytes"},
      {"streamed header",
       WavBuilder().riffSize(0xFFFFFFFFu).fmt(1, 2, 48000, 16).data(pcm, 0xFFFFFFFFu).bytes(),
       android::NO_INIT, "Chunk size 4294967295 at offset 36 exceeds the remaining 4294967279 bytes"},
  };
}

// Also pins what a rejected extractor still offers: it can be queried without crashing, has no
// tracks, and hands out a file record that lacks a MIME type.
TEST(WAVExtractorTest, RejectsEachMalformedOrUnsupportedHeaderWithItsStatusAndLine) {
  for (const Rejection& r : rejections()) {
    SCOPED_TRACE(r.name);
    // A fresh capture for each case, so the count of lines below can't include those of an earlier
    // case.
    LogCapture log;
    sp<WAVExtractor> extractor = extract(r.file);
    EXPECT_EQ(WAVExtractorTestPeer::initStatus(extractor), r.status);
    EXPECT_EQ(extractor->countTracks(), 0u);
    EXPECT_EQ(extractor->getTrack(0), nullptr);
    EXPECT_EQ(extractor->getTrackMetaData(0), nullptr);
    sp<MetaData> fileMeta = extractor->getMetaData();
    // The file record must exist even after a rejection. mimeOf alone wouldn't show this, as it
    // gives "" for a null record too.
    ASSERT_NE(fileMeta, nullptr);
    EXPECT_EQ(mimeOf(fileMeta), "");
    std::vector<android::testing::LogLine> lines = log.lines();
    // Exactly one line: a second message for the same failure is as wrong as none. It is an ASSERT
    // because lines[0] is read next; a failure here leaves the test, and the remaining cases don't
    // run.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, android::ANDROID_LOG_ERROR);
    EXPECT_EQ(lines[0].tag, kTag);
    EXPECT_EQ(lines[0].text, r.line);
  }
}

// A good file and the track record it must yield. The duration is the whole frames of the declared
// data size times 1,000,000, divided by the rate and rounded down.
struct Accepted {
  const char* name;
  WavBytes file;
  const char* mime;
  int32_t channels;
  int32_t rate;
  int64_t durationUs;
};

TEST(WAVExtractorTest, DescribesTheTrackOfEachAcceptedFormat) {
  // Two cases guard the arithmetic at its ends. At the highest rate, 4 bytes are 2 frames and last
  // less than a microsecond, hence 0. For the largest data, 2147483520 frames give 268435440000 us
  // although only 16 sample bytes are present, so the duration follows the declared size and not
  // the length of the file.
  const Accepted cases[] = {
      {"44-byte header", qast_test::wavPcmFile(2, 48000, 16, wavRamp(192000)),
       android::MEDIA_MIMETYPE_AUDIO_RAW, 2, 48000, 1000000},
      {"8-bit mono", qast_test::wavPcmFile(1, 8000, 8, wavRamp(4001)),
       android::MEDIA_MIMETYPE_AUDIO_RAW, 1, 8000, 500125},
      // 1,000 frames at 44.1 kHz: 22,675.73 us, cut to whole microseconds.
      {"24-bit stereo", qast_test::wavPcmFile(2, 44100, 24, wavRamp(6000)),
       android::MEDIA_MIMETYPE_AUDIO_RAW, 2, 44100, 22675},
      // A trailing part of a frame counts for nothing.
      {"odd data size", qast_test::wavPcmFile(2, 48000, 16, wavRamp(962)),
       android::MEDIA_MIMETYPE_AUDIO_RAW, 2, 48000, 5000},
      {"A-law", WavBuilder().fmt(6, 1, 8000, 8, 18).chunk("fact", {0x20, 3, 0, 0})
                    .data(wavRamp(800)).bytes(),
       android::MEDIA_MIMETYPE_AUDIO_G711_ALAW, 1, 8000, 100000},
      {"mu-law stereo", WavBuilder().fmt(7, 2, 8000, 8, 18).data(wavRamp(800)).bytes(),
       android::MEDIA_MIMETYPE_AUDIO_G711_MLAW, 2, 8000, 50000},
      {"highest rate", qast_test::wavPcmFile(1, 0x7FFFFFFF, 16, wavRamp(4)),
       android::MEDIA_MIMETYPE_AUDIO_RAW, 1, 0x7FFFFFFF, 0},
      // 2^31 - 128 frames of 16-bit mono at 8 kHz: 64 bits hold the product.
      {"largest data", WavBuilder().riffSize(0xFFFFFFFFu).fmt(1, 1, 8000, 16)
                           .data(wavRamp(16), 0xFFFFFF00u).bytes(),
       android::MEDIA_MIMETYPE_AUDIO_RAW, 1, 8000, int64_t(0x7FFFFF80) * 1000000 / 8000},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    sp<WAVExtractor> extractor = extract(c.file);
    // An ASSERT, since the checks that follow ask for a track that a rejected file doesn't have.
    ASSERT_EQ(WAVExtractorTestPeer::initStatus(extractor), android::OK);
    EXPECT_EQ(extractor->countTracks(), 1u);
    EXPECT_EQ(extractor->getTrack(1), nullptr);
    EXPECT_EQ(extractor->getTrackMetaData(1), nullptr);
    // The file record names the container, while the track record below names the coding of the
    // samples; the two types differ even for plain PCM.
    EXPECT_EQ(mimeOf(extractor->getMetaData()), "audio/x-wav");
    sp<MetaData> meta = extractor->getTrackMetaData(0);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(mimeOf(meta), c.mime);
    int32_t channels = 0, rate = 0;
    // Starts at -1 because 0 is a real expectation here, that of the highest-rate case; a key that
    // was never written must not pass for it.
    int64_t durationUs = -1;
    EXPECT_TRUE(meta->findInt32(kKeyChannelCount, &channels));
    EXPECT_TRUE(meta->findInt32(kKeySampleRate, &rate));
    EXPECT_TRUE(meta->findInt64(kKeyDuration, &durationUs));
    EXPECT_EQ(channels, c.channels);
    EXPECT_EQ(rate, c.rate);
    EXPECT_EQ(durationUs, c.durationUs);
    sp<android::MediaSource> track = extractor->getTrack(0);
    ASSERT_NE(track, nullptr);
    // Compares pointers, not contents: the track and the extractor must share one record, and an
    // equal copy would fail.
    EXPECT_EQ(track->getFormat(), meta);
    EXPECT_TRUE(log.lines().empty());
  }
}

// A chunk layout and the bytes its track must deliver.
struct Layout {
  const char* name;
  WavBytes file;
  WavBytes samples;
};

// Where the walk finds the samples: each file holds ramp as its one used
// "data" chunk, among chunks that must be passed over.
TEST(WAVExtractorTest, FindsTheSamplesPastEveryOtherChunk) {
  // 2,000 bytes are a whole number of frames in every layout below, whose frames take 1, 2 or 4
  // bytes, so nothing is cut off at the end. The layouts use 16-bit PCM or A-law, which come out
  // unchanged, so the output can be compared with the file's bytes directly.
  const WavBytes ramp = wavRamp(2000, 7);
  // A run of one repeated value, so that delivering an early "data" chunk in place of the ramp
  // can't go unnoticed.
  const WavBytes decoy = repeat(1000, 0xEE);
  // A "data" chunk counts only once a "fmt " chunk has been read, so the early ones are stepped
  // over like unknown chunks. The odd-sized chunks test the pad byte: after 3 bytes of "junk" the
  // walk must move on by 4, or the next header is read from the wrong place.
  const Layout cases[] = {
      {"44-byte header", qast_test::wavPcmFile(2, 48000, 16, ramp), ramp},
      {"LIST between fmt and data",
       WavBuilder().fmt(1, 2, 48000, 16).chunk("LIST", WavBytes(26, 'L')).data(ramp).bytes(),
       ramp},
      {"data before fmt, then fmt, then data",
       WavBuilder().data(decoy).fmt(1, 2, 48000, 16).data(ramp).bytes(), ramp},
      {"odd-sized data before fmt",
       WavBuilder().data(repeat(999, 0xEE)).fmt(1, 2, 48000, 16).data(ramp).bytes(), ramp},
      {"odd-sized chunk with its pad byte",
       WavBuilder().fmt(1, 2, 48000, 16).chunk("junk", repeat(3, 'j')).data(ramp).bytes(), ramp},
      {"odd-sized fmt with its pad byte", WavBuilder().fmt(1, 2, 48000, 16, 17).data(ramp).bytes(),
       ramp},
      {"A-law fmt of 18 bytes and fact",
       WavBuilder().fmt(6, 1, 8000, 8, 18).chunk("fact", {0xD0, 7, 0, 0}).data(ramp).bytes(),
       ramp},
      {"unknown chunks first",
       WavBuilder().chunk("bext", WavBytes(602, 'b')).chunk("JUNK", WavBytes(28, 0))
           .fmt(1, 1, 44100, 16).data(ramp).bytes(),
       ramp},
  };
  for (const Layout& c : cases) {
    SCOPED_TRACE(c.name);
    sp<WAVExtractor> extractor = extract(c.file);
    ASSERT_EQ(WAVExtractorTestPeer::initStatus(extractor), android::OK);
    WavBytes got = samplesOf(extractor);
    EXPECT_EQ(got, c.samples);
  }
}

// Sniffing looks at the two four-byte signatures alone. It must not judge the size field, need any
// chunk, or log, since a file of another type is an ordinary answer.
TEST(SniffWAVTest, RecognisesRiffWaveWhateverFollows) {
  struct Case {
    const char* name;
    WavBytes bytes;
    bool recognised;
  };
  // The four bytes between the signatures are arbitrary and don't match the file's length, so a
  // sniffer that checked the size would fail the first case.
  const WavBytes any = {'R', 'I', 'F', 'F', 0xDE, 0xAD, 0xBE, 0xEF, 'W', 'A', 'V', 'E'};
  WavBytes withTail = any;
  withTail.insert(withTail.end(), {0xFF, 0x00, 'x'});
  WavBytes riffx = any;
  riffx[3] = 'X';
  WavBytes wavx = any;
  wavx[11] = 'X';
  const Case cases[] = {
      {"12 bytes", any, true},
      {"anything after", withTail, true},
      {"a whole file", qast_test::wavPcmFile(2, 48000, 16, wavRamp(100)), true},
      {"11 bytes", WavBytes(any.begin(), any.end() - 1), false},
      {"empty", WavBytes(), false},
      {"RIFX", riffx, false},
      {"WAVX", wavx, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // The text and the confidence start at values a match never gives, which shows that a failed
    // sniff leaves both outputs untouched.
    android::String8 mime("unchanged");
    float confidence = -1.0f;
    sp<android::AMessage> meta;
    bool got = SniffWAV(new MemorySource(c.bytes.data(), c.bytes.size()), &mime, &confidence,
                        &meta);
    EXPECT_EQ(got, c.recognised);
    EXPECT_EQ(std::string(mime.c_str()), c.recognised ? "audio/x-wav" : "unchanged");
    // Exact comparison of floats works here because the value is expected to be this same
    // constant, not the result of a calculation.
    EXPECT_EQ(confidence, c.recognised ? 0.3f : -1.0f);
    // The message output stays null on a match as well as on a miss.
    EXPECT_EQ(meta, nullptr);
    EXPECT_TRUE(log.lines().empty());
  }
}

// A sniff match is no promise that the file will open: the size of 4 covers "WAVE" and leaves no
// room for a chunk header, which the extractor refuses and the sniffer doesn't look at.
TEST(SniffWAVTest, SniffsATwelveByteFileTheExtractorRejects) {
  const WavBytes header = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  sp<android::DataSource> source = new MemorySource(header.data(), header.size());
  android::String8 mime;
  float confidence = 0;
  // The last argument may be null, here even on a match.
  EXPECT_TRUE(SniffWAV(source, &mime, &confidence, nullptr));
  // Uses the same source object as the sniff, so sniffing must leave it fit for the extractor to
  // read from the start.
  sp<WAVExtractor> extractor = new WAVExtractor(source);
  EXPECT_EQ(WAVExtractorTestPeer::initStatus(extractor), android::NO_INIT);
  EXPECT_EQ(extractor->countTracks(), 0u);
}

}  // namespace
}  // namespace qast
}  // namespace norla
