// The WAVE source: samples, time stamps, seeks, partial frames and short
// reads, against references computed here from the file's bytes.
#include <gtest/gtest.h>

#include <stdint.h>

#include <limits>
#include <string>
#include <vector>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaErrors.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MemorySource.h>
#include <mediafw/MetaData.h>
#include <mediafw/testing/MediaBufferCount.h>

#include "media/MetaDataKeys.h"
#include "media/NorlaWAVExtractor.h"
#include "media/WAVSource.h"
#include "tests/support/MediaTestPeers.h"
#include "tests/support/WavBuilder.h"
#include "tests/support/media/ShortReadSource.h"
#include "tests/support/media/SourceDrain.h"

namespace norla {
namespace qast {
namespace {

using android::MediaBuffer;
using android::MediaSource;
using android::MetaData;
using android::sp;
using qast_test::Drained;
using qast_test::ShortReadSource;
using qast_test::WavBuilder;
using qast_test::WavBytes;
using qast_test::wavRamp;

// The format codes of the "fmt " chunk. They also steer the references below: PCM samples come out
// as 16-bit values, while A-law and mu-law bytes pass through unchanged.
const uint16_t kPcm = 1;
const uint16_t kALaw = 6;
const uint16_t kMuLaw = 7;

// The extractor is released when this returns, so the tests that use it also require a track to
// keep working without its extractor. A rejected file is reported here, and the caller gets
// whatever getTrack(0) returns, possibly null.
sp<MediaSource> trackOf(const sp<android::DataSource>& source) {
  sp<WAVExtractor> extractor = new WAVExtractor(source);
  EXPECT_EQ(WAVExtractorTestPeer::initStatus(extractor), android::OK);
  return extractor->getTrack(0);
}

sp<MediaSource> trackOf(const WavBytes& file) {
  return trackOf(new android::MemorySource(file.data(), file.size()));
}

// Opens, starts, drains and stops in the order the source demands. The options go to the drain, so
// a seek can be part of the run. Without a track the result is an empty Drained, and the caller's
// checks then fail.
Drained drainFile(const sp<android::DataSource>& source,
                  const MediaSource::ReadOptions* options = nullptr) {
  sp<MediaSource> track = trackOf(source);
  if (track == nullptr) return Drained();
  track->start();
  Drained d = qast_test::drainSource(track, options);
  track->stop();
  return d;
}

Drained drainFile(const WavBytes& file, const MediaSource::ReadOptions* options = nullptr) {
  return drainFile(new android::MemorySource(file.data(), file.size()), options);
}

// Appends the low 16 bits in two's complement, low byte first: -1 becomes FF FF and -0x8000
// becomes 00 80. Higher bits are dropped silently, so callers pass values already in the 16-bit
// range.
void putLe16(WavBytes* out, int32_t v) {
  out->push_back(uint8_t(v & 0xFF));
  out->push_back(uint8_t((v >> 8) & 0xFF));
}

// The 16-bit little-endian output a PCM file's bytes call for, formed by
// arithmetic rather than by moving bytes.
WavBytes expectedPcm(uint16_t bits, const WavBytes& data) {
  // Serves as the reference for expectWholeRun. Any width other than 8 or 16 is taken as 24.
  WavBytes out;
  if (bits == 8) {
    // 8-bit WAVE samples are unsigned with silence at 128. Removing that bias and scaling by 256
    // turns 0x80 into 0, 0xFF into 0x7F00 and 0x00 into -0x8000.
    for (uint8_t u : data) putLe16(&out, (int32_t(u) - 128) * 256);
  } else if (bits == 16) {
    // 16-bit samples are little-endian in the file as well, so they are copied; dividing and
    // multiplying by 2 drops an odd last byte.
    out.assign(data.begin(), data.begin() + data.size() / 2 * 2);
  } else {
    // Written as i + 3 <= size, since size - 3 would wrap around for fewer than 3 bytes. Leftover
    // bytes are ignored.
    for (size_t i = 0; i + 3 <= data.size(); i += 3) {
      int32_t s = int32_t(data[i]) | (int32_t(data[i + 1]) << 8) | (int32_t(data[i + 2]) << 16);
      // Bit 23 is the sign: 0x800000 becomes -0x800000, which the shift below turns into -0x8000.
      if (s & 0x800000) s -= 0x1000000;
      // The lowest byte is cut off, not rounded: 0x332211 gives 0x3322, and -1 stays -1.
      putLe16(&out, s >> 8);
    }
  }
  return out;
}

// The parameters of one test stream, used both to build its file and to work out what must come
// back.
struct Stream {
  const char* name;
  uint16_t format;
  uint16_t channels;
  uint32_t rate;
  uint16_t bits;
  // Used by the tests that generate their samples from it; those that pass their own bytes leave
  // it 0.
  size_t dataSize;
};

// One sample for every channel, so 24-bit stereo takes 6 bytes. Bits are divided first, which is
// exact for the widths of 8, 16 and 24 used here.
size_t frameBytes(const Stream& s) { return size_t(s.bits / 8) * s.channels; }

// A 16-byte "fmt " chunk puts the PCM samples at offset 44. The 18-byte one used for A-law and
// mu-law moves them to 46, which matters to any test that counts file offsets.
WavBytes fileOf(const Stream& s, const WavBytes& data) {
  return WavBuilder().fmt(s.format, s.channels, s.rate, s.bits, s.format == kPcm ? 16 : 18)
      .data(data)
      .bytes();
}

// Checks a whole run: each buffer's size, its stamp (the frames delivered
// so far over the rate, from exact integers), 'sync', the samples and the
// end of the stream.
void expectWholeRun(const Stream& s, const WavBytes& data, const Drained& d) {
  // 'data' is the sample bytes present in the file, including a partial last frame, which this
  // drops before comparing.
  const size_t frame = frameBytes(s);
  // The file bytes behind one full buffer: 480 for 8-bit samples of any format, 960 otherwise.
  // Both are multiples of the frame sizes used here, so no frame is split between two buffers.
  const size_t readBytes = s.bits == 8 ? 480 : 960;
  const size_t usable = data.size() / frame * frame;
  const WavBytes in(data.begin(), data.begin() + usable);
  EXPECT_EQ(d.end, android::ERROR_END_OF_STREAM);
  // Rounds up, as the last buffer may be short: 10,000 bytes in steps of 960 make 11 buffers, and
  // 0 bytes make none. A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_EQ(d.buffers.size(), (usable + readBytes - 1) / readBytes);
  uint64_t consumed = 0;
  for (size_t i = 0; i < d.buffers.size(); ++i) {
    const size_t n = std::min(readBytes, usable - size_t(consumed));
    // Widening doubles 8-bit PCM, 480 bytes to 960, and narrowing 24-bit PCM leaves two bytes of
    // every three, 960 to 640. The other formats keep their size.
    const size_t outBytes = s.format != kPcm ? n : s.bits == 8 ? 2 * n : s.bits == 24 ? n / 3 * 2 : n;
    EXPECT_EQ(d.buffers[i].bytes.size(), outBytes) << "buffer " << i;
    consumed += n;
    // Counted after n is added, so a stamp marks the end of its buffer and the first one isn't 0:
    // 240 frames at 48 kHz give 5,000 us. Dividing the running total, not adding up per-buffer
    // durations, keeps rounding errors from building up.
    const uint64_t frames = consumed / frame;
    EXPECT_EQ(d.buffers[i].timeUs, int64_t(frames * 1000000 / s.rate)) << "buffer " << i;
    EXPECT_EQ(d.buffers[i].sync, 1);
  }
  // Joins all the buffers, which catches samples lost or repeated between them even when every
  // size is right.
  EXPECT_EQ(d.concatenated(), s.format == kPcm ? expectedPcm(s.bits, in) : in);
}

// Several sizes end inside a frame: 4,000 bytes of 24-bit stereo hold 666 frames, so the last 4
// bytes must not appear. Others end in a short buffer, as 1,000 bytes of 8-bit mono do with 480,
// 480 and 40.
const Stream kStreams[] = {
    {"16-bit stereo 48 kHz", kPcm, 2, 48000, 16, 192000},
    {"16-bit mono 44.1 kHz", kPcm, 1, 44100, 16, 10001},
    {"8-bit mono 8 kHz", kPcm, 1, 8000, 8, 1000},
    {"8-bit stereo 22.05 kHz", kPcm, 2, 22050, 8, 2049},
    {"24-bit mono 96 kHz", kPcm, 1, 96000, 24, 3000},
    {"24-bit stereo 48 kHz", kPcm, 2, 48000, 24, 4000},
    {"A-law mono 8 kHz", kALaw, 1, 8000, 8, 2000},
    {"mu-law stereo 8 kHz", kMuLaw, 2, 8000, 8, 1001},
};

TEST(WAVSourceTest, DeliversEveryFormatAsWholeFramesWithExactStamps) {
  for (const Stream& s : kStreams) {
    SCOPED_TRACE(s.name);
    const WavBytes data = wavRamp(s.dataSize, 3);
    expectWholeRun(s, data, drainFile(fileOf(s, data)));
  }
}

// States its numbers outright, so it still catches an error that expectWholeRun might share with
// the source.
TEST(WAVSourceTest, TheFortyFourByteHeaderFileGivesTwoHundredStampedBuffers) {
  const WavBytes data = wavRamp(192000);
  Drained d = drainFile(qast_test::wavPcmFile(2, 48000, 16, data));
  ASSERT_EQ(d.buffers.size(), 200u);
  for (size_t i = 0; i < 200; ++i) {
    EXPECT_EQ(d.buffers[i].bytes.size(), 960u);
    // Runs from 5,000 to 1,000,000 us, so the last stamp equals the length of the file.
    EXPECT_EQ(d.buffers[i].timeUs, int64_t(5000 * (i + 1)));
  }
  EXPECT_EQ(d.end, android::ERROR_END_OF_STREAM);
  EXPECT_EQ(d.concatenated(), data);
}

TEST(WAVSourceTest, WidensEightAndTwentyFourBitSamples) {
  struct Case {
    const char* name;
    uint16_t bits;
    WavBytes data;
    std::vector<int32_t> samples;
  };
  // Samples worked out by hand, independent of expectedPcm, with the extremes of both widths. In 8
  // bits 0x7F is one step below silence, hence -0x100; in 24 bits the bytes FF FF 7F are the
  // highest value and 00 00 80 the lowest.
  const Case cases[] = {
      {"8-bit", 8, {0x80, 0xFF, 0x00, 0x01, 0x7F}, {0, 0x7F00, -0x8000, -0x7F00, -0x100}},
      {"24-bit", 24, {0x11, 0x22, 0x33, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF},
       {0x3322, 0x7FFF, -0x8000, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drained d = drainFile(qast_test::wavPcmFile(1, 8000, c.bits, c.data));
    ASSERT_EQ(d.buffers.size(), 1u);
    WavBytes want;
    for (int32_t v : c.samples) putLe16(&want, v);
    EXPECT_EQ(d.buffers[0].bytes, want);
  }
}

TEST(WAVSourceTest, ShortReadsGiveTheSameBuffersAndStampsAsWholeReads) {
  for (const Stream& s : kStreams) {
    const WavBytes data = wavRamp(s.dataSize, 11);
    const WavBytes file = fileOf(s, data);
    Drained whole = drainFile(file);
    // Reads of 1 byte split every sample wider than that. Reads of 7 bytes don't fit a whole
    // number of 2-, 3-, 4- or 6-byte frames, so they end at shifting places inside a frame and the
    // source has to go on from there.
    for (size_t limit : {1, 7}) {
      SCOPED_TRACE(std::string(s.name) + ", at most " + std::to_string(limit) + " per read");
      sp<ShortReadSource> source = new ShortReadSource(file, limit);
      sp<MediaSource> track = trackOf(source);
      ASSERT_NE(track, nullptr);
      track->start();
      Drained capped;
      // Drained by hand instead of with drainSource, because the readAt calls must be counted for
      // each single read.
      for (;;) {
        const size_t before = source->readAtCalls();
        MediaBuffer* buffer = nullptr;
        capped.end = track->read(&buffer);
        const size_t calls = source->readAtCalls() - before;
        if (capped.end != android::OK) {
          // Finding the end may cost one attempt at reading, not a series of retries.
          EXPECT_LE(calls, 1u);
          break;
        }
        // At most one readAt per byte of the file delivered, plus one.
        const size_t out = buffer->range_length();
        // Turns the output size back into file bytes, the reverse of outBytes in expectWholeRun:
        // 640 bytes of 24-bit output stand for 640 / 2 * 3 = 960 in the file.
        const size_t fileBytes =
            s.format != kPcm ? out : s.bits == 8 ? out / 2 : s.bits == 24 ? out / 2 * 3 : out;
        EXPECT_LE(calls, fileBytes + 1);
        qast_test::DrainedBuffer b;
        // The valid bytes begin at the range offset, which need not be the start of the buffer's
        // memory.
        const uint8_t* p = static_cast<const uint8_t*>(buffer->data()) + buffer->range_offset();
        b.bytes.assign(p, p + buffer->range_length());
        buffer->meta_data()->findInt64(kKeyTime, &b.timeUs);
        buffer->meta_data()->findInt32(kKeyIsSyncFrame, &b.sync);
        // Bytes and stamps are copied out before this, since the buffer may be reused afterwards.
        // It must come before the next read: the death test below shows that a read can abort
        // while the previous buffer is still held.
        buffer->release();
        capped.buffers.push_back(b);
      }
      track->stop();
      EXPECT_EQ(capped.end, whole.end);
      ASSERT_EQ(capped.buffers.size(), whole.buffers.size());
      for (size_t i = 0; i < whole.buffers.size(); ++i) {
        EXPECT_EQ(capped.buffers[i].bytes, whole.buffers[i].bytes) << "buffer " << i;
        EXPECT_EQ(capped.buffers[i].timeUs, whole.buffers[i].timeUs) << "buffer " << i;
      }
    }
  }
}

TEST(WAVSourceTest, EndsOnTheLastWholeFrame) {
  struct Case {
    const char* name;
    Stream stream;
    WavBytes file;
    size_t dataBytes;  // present in the file
  };
  const Stream stereo16 = {"", kPcm, 2, 48000, 16, 0};
  const Stream stereo24 = {"", kPcm, 2, 48000, 24, 0};
  // 1,001 bytes of 16-bit stereo leave 1,000 usable, 1,000 bytes of 24-bit stereo leave 166 frames
  // or 996 bytes, and 3 bytes leave no frame, so that run has no buffers at all. In the cut files
  // the "data" header still claims the full size, and the file's end has to stop the stream.
  const Case cases[] = {
      {"data of 962 bytes", stereo16, qast_test::wavPcmFile(2, 48000, 16, wavRamp(962)), 962},
      {"16-bit file cut mid-frame", stereo16,
       WavBuilder().fmt(1, 2, 48000, 16).data(wavRamp(2000)).truncateAt(44 + 1001).bytes(), 1001},
      {"24-bit file cut mid-frame", stereo24,
       WavBuilder().fmt(1, 2, 48000, 24).data(wavRamp(6000)).truncateAt(44 + 1000).bytes(), 1000},
      {"16-bit file cut within the first frame", stereo16,
       WavBuilder().fmt(1, 2, 48000, 16).data(wavRamp(2000)).truncateAt(44 + 3).bytes(), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Relies on a shorter ramp being the beginning of a longer one, as the cut files were built
    // from the longer.
    expectWholeRun(c.stream, wavRamp(c.dataBytes), drainFile(c.file));
  }
}

TEST(WAVSourceTest, EndsTheStreamOnAReadError) {
  const WavBytes data = wavRamp(4000);
  const WavBytes file = qast_test::wavPcmFile(2, 48000, 16, data);
  struct Case {
    const char* name;
    size_t limit;
    // An offset in the file, header included; the samples start at 44.
    off64_t failFrom;
    size_t delivered;  // bytes before the error ends the stream
  };
  const Case cases[] = {
      {"at a buffer boundary", 0, 44 + 960, 960},
      // 7-byte reads reach past the failing offset: 105 bytes, 104 of them
      // whole frames.
      {"inside a buffer, after short reads", 7, 44 + 100, 104},
      {"at the first byte", 0, 44, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sp<ShortReadSource> source = new ShortReadSource(file, c.limit);
    // Set before the extractor reads the header. That still succeeds, because every failing offset
    // is 44 or above and the header ends there.
    source->failFrom(c.failFrom, android::UNKNOWN_ERROR);
    Drained d = drainFile(source);
    // The source's own error code isn't passed on: a read error looks like the normal end, after
    // the whole frames read before it.
    EXPECT_EQ(d.end, android::ERROR_END_OF_STREAM);
    EXPECT_EQ(d.concatenated(), WavBytes(data.begin(), data.begin() + c.delivered));
  }
}

// A seek goes to frame time * rate / 1,000,000, rounded down. Times below 0 count as 0, and a
// frame at or past the end of the data ends the stream.
TEST(WAVSourceTest, SeeksToTheFrameOfTheTimeWithinTheData) {
  struct Case {
    const char* name;
    Stream stream;
    int64_t seekUs;
    off64_t readFrom;  // past the data offset; -1 when the stream ends
    int64_t stampUs;
  };
  // Each of these three streams lasts exactly one second, so 1,000,000 us is the end for all of
  // them.
  const Stream stereo16 = {"", kPcm, 2, 48000, 16, 192000};
  const Stream mono8 = {"", kPcm, 1, 8000, 8, 8000};
  const Stream stereo24 = {"", kPcm, 2, 44100, 24, 264600};
  // Multiplying this by a sample rate doesn't fit in 64 bits, and a wrapped product could land
  // inside the data; the cases at both limits demand a correct result all the same.
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  // The stamp is again that of the buffer's end. For 0.5 s in 16-bit stereo the frame is 24,000,
  // at byte 96,000; 240 frames later, 24,240 / 48,000 s is 505,000 us. The seek to 995,000 us
  // leaves exactly one full buffer.
  const Case cases[] = {
      {"16-bit stereo to 0.5 s", stereo16, 500000, 96000, 505000},
      {"8-bit mono to 0.5 s", mono8, 500000, 4000, 560000},
      // 44.1 frames per ms: the seek lands on frame 44, the frame it is in.
      {"24-bit stereo to 1 ms", stereo24, 1000, 44 * 6, (44 + 160) * 1000000LL / 44100},
      {"to the start", stereo16, 0, 0, 5000},
      {"within the first frame", stereo16, 20, 0, 5000},
      {"to -1 us", stereo16, -1, 0, 5000},
      {"to -1 s", stereo16, -1000000, 0, 5000},
      {"to the lowest time", stereo16, kMin, 0, 5000},
      {"to the last buffer", stereo16, 995000, 191040, 1000000},
      {"to the end", stereo16, 1000000, -1, 0},
      {"past the end", stereo16, 1000001, -1, 0},
      {"to the highest time", stereo16, kMax, -1, 0},
      {"8-bit to the highest time", mono8, kMax, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WavBytes data = wavRamp(c.stream.dataSize, 5);
    const WavBytes file = fileOf(c.stream, data);
    sp<ShortReadSource> source = new ShortReadSource(file);
    sp<MediaSource> track = trackOf(source);
    ASSERT_NE(track, nullptr);
    track->start();
    // Read a little first, so the seek moves from somewhere.
    Drained first = qast_test::drainSource(track, nullptr, 3);
    ASSERT_EQ(first.buffers.size(), 3u);
    // The number of calls so far is also the index at which the next call's offset will be
    // recorded.
    const size_t before = source->readAtCalls();
    MediaSource::ReadOptions options;
    options.setSeekTo(c.seekUs);
    MediaBuffer* buffer = nullptr;
    android::status_t err = track->read(&buffer, &options);
    if (c.readFrom < 0) {
      EXPECT_EQ(err, android::ERROR_END_OF_STREAM);
      EXPECT_EQ(buffer, nullptr);
      // A seek beyond the data must be settled from the sizes alone, without touching the source.
      EXPECT_EQ(source->readAtCalls(), before);
    } else {
      ASSERT_EQ(err, android::OK);
      // Holds because these streams are all PCM, whose "fmt " chunk takes 16 bytes.
      const off64_t dataOffset = 36 + 8;
      ASSERT_GT(source->readAtCalls(), before);
      // Checks where the first read after the seek began, which the stamp alone wouldn't prove.
      EXPECT_EQ(source->readOffsets()[before], dataOffset + c.readFrom);
      int64_t timeUs = -1;
      EXPECT_TRUE(buffer->meta_data()->findInt64(kKeyTime, &timeUs));
      EXPECT_EQ(timeUs, c.stampUs);
      buffer->release();
    }
    // A seek back to the start reads the whole stream again.
    options.setSeekTo(0);
    // In the cases that ran off the end this also shows that the end isn't final: a seek brings
    // the track back to life. The complete run demands that the seek take effect once and not
    // before every buffer.
    Drained again = qast_test::drainSource(track, &options);
    track->stop();
    expectWholeRun(c.stream, data, again);
  }
}

TEST(WAVSourceTest, ReadsOnlyTheBytesPresentOfAHugeDataChunk) {
  // 100 bytes of file, 56 of them samples, under a "data" chunk that claims
  // 0xFFFFFF00 bytes.
  const WavBytes data = wavRamp(56);
  // Both sizes go far beyond the file, so the walk must accept the chunk on its declared size and
  // leave it to the reads to find the end.
  const WavBytes file = WavBuilder().riffSize(0xFFFFFFFFu).fmt(1, 1, 8000, 16)
                            .data(data, 0xFFFFFF00u).bytes();
  ASSERT_EQ(file.size(), 100u);
  const Stream s = {"", kPcm, 1, 8000, 16, 0};
  // The 56 bytes make a single buffer of 28 frames, stamped 3,500 us.
  expectWholeRun(s, data, drainFile(file));
}

TEST(WAVSourceTest, BoundsTheWalkOverAMegabyteOfEmptyChunks) {
  // 131,070 zero-sized chunks fill the file up to 4 bytes short of 1 MiB.
  WavBuilder builder;
  // 12 + 131,070 * 8 = 1,048,572 bytes. Empty chunks are the slowest case for the walk, as each
  // header moves it on by just 8 bytes.
  for (int i = 0; i < 131070; ++i) builder.chunk("junk", {});
  // 0 stands for leaving the builder's own RIFF size in place. It has to come first, because a
  // size set on the builder stays for the next round.
  for (uint32_t riffSize : {0u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(riffSize);
    if (riffSize != 0) builder.riffSize(riffSize);
    const WavBytes file = builder.bytes();
    ASSERT_EQ(file.size(), (1u << 20) - 4);
    sp<ShortReadSource> source = new ShortReadSource(file);
    sp<WAVExtractor> extractor = new WAVExtractor(source);
    EXPECT_EQ(WAVExtractorTestPeer::initStatus(extractor), android::NO_INIT);
    // One call for each of the 131,070 chunk headers and two to spare. With the RIFF size at its
    // maximum, the walk must stop at the end of the file and not go on until the claimed size is
    // used up.
    EXPECT_LE(source->readAtCalls(), 131072u);
  }
}

TEST(WAVSourceTest, StartsAfreshAfterStopAndFreesItsBuffers) {
  // Counts are taken relative to this, so buffers left alive elsewhere in the process don't
  // matter.
  const size_t baseline = android::testing::liveMediaBufferCount();
  const WavBytes data = wavRamp(3000);
  const Stream s = {"", kPcm, 1, 8000, 8, 0};
  {
    sp<MediaSource> track = trackOf(fileOf(s, data));
    ASSERT_EQ(track->start(), android::OK);
    // Starting this 8-bit track brings two buffers to life, and they stay until stop() or
    // destruction.
    EXPECT_EQ(android::testing::liveMediaBufferCount(), baseline + 2);
    // Stops after two of the seven buffers, so the track is halted in the middle of the data.
    qast_test::drainSource(track, nullptr, 2);
    ASSERT_EQ(track->stop(), android::OK);
    EXPECT_EQ(android::testing::liveMediaBufferCount(), baseline);
    ASSERT_EQ(track->start(), android::OK);
    // Stamps and samples must begin at zero again; a position kept from before the stop would make
    // the run too short.
    expectWholeRun(s, data, qast_test::drainSource(track));
    // Dropped while started: the destructor stops it.
  }
  EXPECT_EQ(android::testing::liveMediaBufferCount(), baseline);
}

using WAVSourceDeathTest = ::testing::Test;

// EXPECT_DEATH runs its statement in a child process, so neither the abort nor the buffers left
// held there affect this one. The patterns are regular expressions, hence the escaped brackets,
// and they quote the failing CHECK, so rewording that expression in the source breaks this test.
TEST_F(WAVSourceDeathTest, BreakingTheContractIsFatal) {
  const WavBytes file = qast_test::wavPcmFile(1, 8000, 8, wavRamp(2000));
  EXPECT_DEATH(
      {
        sp<MediaSource> track = trackOf(file);
        track->start();
        track->start();
      },
      "CHECK\\(!mStarted\\) failed");
  EXPECT_DEATH(
      {
        sp<MediaSource> track = trackOf(file);
        track->stop();
      },
      "CHECK\\(mStarted\\) failed");
  // The first buffer is never released. On this 8-bit track the second read then can't get a
  // buffer for its widened samples, and it aborts instead of waiting or returning an error.
  EXPECT_DEATH(
      {
        sp<MediaSource> track = trackOf(file);
        track->start();
        MediaBuffer* held = nullptr;
        track->read(&held);
        MediaBuffer* next = nullptr;
        track->read(&next);
      },
      "CHECK_EQ\\(mGroup->acquire_buffer\\(&wide, true\\), OK\\) failed");
}

// Builds WAVSource directly, since a record that lacks either key can't be had from an accepted
// file: the extractor's own tests require both. The arguments after the record are the format, the
// bits per sample, the data offset and the data size.
TEST_F(WAVSourceDeathTest, ATrackRecordWithoutRateOrChannelsIsFatal) {
  const WavBytes file = qast_test::wavPcmFile(1, 8000, 16, wavRamp(2000));
  sp<android::DataSource> source = new android::MemorySource(file.data(), file.size());
  sp<MetaData> noRate = new MetaData;
  noRate->setInt32(kKeyChannelCount, 1);
  sp<MetaData> noChannels = new MetaData;
  noChannels->setInt32(kKeySampleRate, 8000);
  // A 64-bit rate is no rate.
  sp<MetaData> wideRate = new MetaData;
  wideRate->setInt32(kKeyChannelCount, 1);
  // The value is stored under the right key but with another type, and findInt32 doesn't convert
  // it, so the lookup fails as if the key were absent.
  wideRate->setInt64(kKeySampleRate, 8000);
  EXPECT_DEATH(sp<MediaSource>(new WAVSource(source, noRate, kPcm, 16, 44, 2000)),
               "CHECK\\(meta->findInt32\\(kKeySampleRate, &mSampleRate\\)\\) failed");
  EXPECT_DEATH(sp<MediaSource>(new WAVSource(source, wideRate, kPcm, 16, 44, 2000)),
               "CHECK\\(meta->findInt32\\(kKeySampleRate, &mSampleRate\\)\\) failed");
  // This record does hold a valid rate, so the rate's CHECK passes and the abort must come from
  // the channel count.
  EXPECT_DEATH(sp<MediaSource>(new WAVSource(source, noChannels, kPcm, 16, 44, 2000)),
               "CHECK\\(meta->findInt32\\(kKeyChannelCount, &mNumChannels\\)\\) failed");
}

}  // namespace
}  // namespace qast
}  // namespace norla
