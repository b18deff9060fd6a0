/*
 * Runs a NorlaAACEncoder between a scripted PCM source and a recording codec, and checks the ADTS
 * units it gives, its log lines and who holds which buffer or codec afterwards. The fixture plugs
 * its own codec factory into the wrapper, so a test can count, script or refuse codecs; the peer
 * class exposes the wrapper's private state. A test follows the order start, read, release of the
 * unit, stop, since the wrapper has a single output buffer. The last test leaves the wrapper out
 * and pins the codec behaviour that the wrapper builds on.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaBufferGroup.h>
#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <nrx.h>
#include <utils/Errors.h>
#include <utils/testing/LogCapture.h>

#include "codec/base/AACEncoder.h"
#include "codec/base/CodecParams.h"
#include "codec/base/MediaData.h"
#include "media/AacCodecFactory.h"
#include "media/MetaDataKeys.h"
#include "media/NorlaAACEncoder.h"
#include "tests/support/MediaTestPeers.h"
#include "tests/support/PcmFixture.h"
#include "tests/support/RecordingCodec.h"
#include "tests/support/ScriptedSource.h"
#include "tests/support/aac/AacStreamReader.h"
#include "tests/support/aac/AacTables.h"

namespace norla {
namespace qast {
namespace {

using android::MediaBuffer;
using android::ANDROID_LOG_ERROR;
using android::ANDROID_LOG_WARN;
using android::MetaData;
using android::sp;
using android::testing::LogCapture;
using qast_test::RecordingCodec;
using qast_test::ScriptedSource;
using Peer = NorlaAACEncoderTestPeer;

const char kTag[] = "NorlaAACEncoder";
const size_t kFrameBytes = 4096;  // 1024 stereo 16-bit samples
// Integer division cuts 21333.33 us to 21333, so unit i is stamped i * 21333 both where the source
// is filled and where the result is checked.
const int64_t kFrameUs = 1024 * 1000000LL / 48000;

// Loaded on the first call and then shared by later tests. A failed load does not stop the
// program; callers check ok() before they trust a parse.
const aactest::AacTables& aacTables() {
  static const aactest::AacTables tables(QAST_SHARED_DATA_DIR);
  return tables;
}

// The reader is built from the tables, so these finish construction first and are destroyed after
// it.
const aactest::AacStreamReader& adtsReader() {
  static const aactest::AacStreamReader reader(aacTables());
  return reader;
}

// One frame of the fixture, the n-th.
std::vector<uint8_t> fixtureFrame(size_t n) {
  static const std::vector<uint8_t> all = qast_test::pcmFixtureBytes(48000 * 5);
  // The start wraps at one frame less than the fixture's size, which keeps at + kFrameBytes inside
  // it for any n. The fixture has to be longer than one frame, or the modulus is zero or wraps
  // around.
  size_t at = (n * kFrameBytes) % (all.size() - kFrameBytes);
  return std::vector<uint8_t>(all.begin() + at, all.begin() + at + kFrameBytes);
}

// The factory seam, replaced for the test: a recording codec over a real
// encoder, or null.
class NorlaAACEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(aacTables().ok()) << QAST_SHARED_DATA_DIR;
    // The lambda looks at mFactoryNull and mScriptFrame when the wrapper asks for a codec, so a
    // test may change them between starts. Setting them after start() has no effect on the codec
    // already made.
    setAacCodecFactory([this]() -> KVR::BaseCodec* {
      mFactoryCalls++;
      if (mFactoryNull) return nullptr;
      RecordingCodec* codec = new RecordingCodec;
      if (mScriptFrame != 0) codec->scriptGetFrame(mScriptFrame);
      mCodec = codec;
      return codec;
    });
    // The destruction counter is static and may already have been raised by earlier tests, so
    // destroyed() reports the difference from this value.
    mDestroyedBefore = RecordingCodec::destroyed().load();
  }
  // The factory holds a pointer to this fixture, so it must be gone before the fixture is.
  void TearDown() override { setAacCodecFactory(nullptr); }

  sp<ScriptedSource> makeSource(int32_t rate = 48000, int32_t channels = 2) {
    return new ScriptedSource(ScriptedSource::raw(rate, channels));
  }
  int destroyed() const { return RecordingCodec::destroyed().load() - mDestroyedBefore; }

  std::atomic<int> mFactoryCalls{0};
  bool mFactoryNull = false;
  // Zero leaves GetFrame to the real encoder; another value is handed to the codec when the
  // factory makes it.
  KVR::Result mScriptFrame = 0;
  RecordingCodec* mCodec = nullptr;  // the last one made; check destroyed() first
  int mDestroyedBefore = 0;
  LogCapture mLog;
};

TEST_F(NorlaAACEncoderTest, LifecycleFromFormatToDestruction) {
  sp<ScriptedSource> source = makeSource();
  // NO_INIT is -19. It is set before anything runs so that the stop() further down meets a source
  // that fails to stop.
  source->setStopResult(android::NO_INIT);
  sp<NorlaAACEncoder> encoder = new NorlaAACEncoder(source, 192000);

  {
    SCOPED_TRACE("getFormat before start");
    sp<MetaData> format = encoder->getFormat();
    const char* text = nullptr;
    int32_t value = 0;
    ASSERT_TRUE(format->findCString(kKeyMIMEType, &text));
    EXPECT_STREQ(text, "audio/mp4a-latm");
    ASSERT_TRUE(format->findCString(kKeyDecoderComponent, &text));
    EXPECT_STREQ(text, "NorlaAACEncoder");
    ASSERT_TRUE(format->findInt32(kKeyPMT_stream_type, &value));
    EXPECT_EQ(value, 15);
    ASSERT_TRUE(format->findInt32(kKeyPES_stream_id, &value));
    EXPECT_EQ(value, 202);
    // The static entries exist before start, but rate and channel count are not in the format yet,
    // and asking for it makes no codec.
    EXPECT_FALSE(format->findInt32(kKeySampleRate, &value));
    EXPECT_FALSE(format->findInt32(kKeyChannelCount, &value));
    EXPECT_EQ(mFactoryCalls, 0);
  }
  {
    SCOPED_TRACE("read and stop before start");
    // A non-null marker shows that a failing read() clears the caller's pointer; a null start
    // value would hide a read that never wrote it.
    MediaBuffer* out = reinterpret_cast<MediaBuffer*>(1);
    EXPECT_EQ(encoder->read(&out), android::NO_INIT);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(source->reads(), 0);
    EXPECT_EQ(encoder->stop(), 0);
    EXPECT_EQ(mLog.count(ANDROID_LOG_WARN, kTag, "Call stop() when encoder has not started"), 1u);
    EXPECT_EQ(source->stops(), 0);
  }
  sp<MetaData> params = new MetaData;
  {
    SCOPED_TRACE("start");
    ASSERT_EQ(encoder->start(params.get()), 0);
    EXPECT_EQ(mFactoryCalls, 1);
    ASSERT_NE(mCodec, nullptr);
    EXPECT_EQ(mCodec->count(RecordingCodec::Call::kInit), 1u);
    ASSERT_EQ(mCodec->count(RecordingCodec::Call::kGetInfo), 1u);
    std::vector<RecordingCodec::Record> r = mCodec->records();
    // Two records in a fixed order: Init at index 0 and GetInfo at index 1. A further codec call
    // during start would shift or extend this list.
    ASSERT_EQ(r.size(), 2u);
    // The Init record.
    EXPECT_TRUE(r[0].isAacParams);
    EXPECT_EQ(r[0].memoryAllocator, nullptr);
    EXPECT_EQ(r[0].channels, 2);
    EXPECT_EQ(r[0].sampleFrequency, 48000);
    EXPECT_EQ(r[0].bitrate, 192000);
    EXPECT_EQ(r[0].audioObjectType, 2);
    EXPECT_EQ(r[0].auxAudioObjectType, -1);
    EXPECT_EQ(r[0].stereoMode, 1);
    EXPECT_EQ(r[0].outputFormat, 0);
    EXPECT_EQ(r[0].nsMode, 0);
    // GetInfo on a zeroed audio record.
    EXPECT_TRUE(r[1].isAudioParams);
    EXPECT_FALSE(r[1].isAacParams);
    // The record shows the argument as it was passed in. GetInfo then fills in the suggested size,
    // 1548 for stereo, which is the buffer size found in the group below.
    EXPECT_EQ(r[1].suggestedOutputSize, 0u);
    EXPECT_EQ(r[1].channels, 0);
    EXPECT_EQ(r[1].bitrate, 0);
    android::MediaBufferGroup* group = Peer::bufferGroup(encoder);
    ASSERT_NE(group, nullptr);
    MediaBuffer* b = nullptr;
    // The second argument asks for a non-blocking acquire, so an empty group gives an error and
    // does not hang the test.
    ASSERT_EQ(group->acquire_buffer(&b, true), 0);
    EXPECT_EQ(b->size(), 1548u);
    MediaBuffer* second = nullptr;
    EXPECT_NE(group->acquire_buffer(&second, true), 0);  // only one buffer
    // Has to go back before stop(), which waits for an output buffer that is still out.
    b->release();
    EXPECT_EQ(source->starts(), 1);
    EXPECT_TRUE(Peer::started(encoder));
  }
  {
    SCOPED_TRACE("start again");
    // A repeated start is a success with a warning: neither a second codec is made nor the source
    // started again.
    EXPECT_EQ(encoder->start(params.get()), 0);
    EXPECT_EQ(mLog.count(ANDROID_LOG_WARN, kTag, "Call start() when encoder already started"), 1u);
    EXPECT_EQ(mFactoryCalls, 1);
    EXPECT_EQ(source->starts(), 1);
  }
  {
    SCOPED_TRACE("stop");
    EXPECT_EQ(encoder->stop(), 0);  // the source's -19 is ignored
    // Stopping destroys the codec, the buffer group and both frame descriptors at once; nothing is
    // kept for a later start.
    EXPECT_EQ(destroyed(), 1);
    EXPECT_EQ(Peer::bufferGroup(encoder), nullptr);
    EXPECT_EQ(Peer::encoder(encoder), nullptr);
    EXPECT_EQ(Peer::inputFrame(encoder), nullptr);
    EXPECT_EQ(Peer::outputFrame(encoder), nullptr);
    EXPECT_EQ(source->stops(), 1);
    EXPECT_FALSE(Peer::started(encoder));
    MediaBuffer* out = reinterpret_cast<MediaBuffer*>(1);
    EXPECT_EQ(encoder->read(&out), android::NO_INIT);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(source->reads(), 0);
  }
  {
    SCOPED_TRACE("start after stop, then destruction while started");
    ASSERT_EQ(encoder->start(), 0);
    EXPECT_EQ(mFactoryCalls, 2);
    // This drops the last reference, so the destructor runs on a started encoder. It has to do the
    // work of stop(): the second codec goes and the source sees its second stop.
    encoder.clear();
    EXPECT_EQ(destroyed(), 2);
    EXPECT_EQ(source->stops(), 2);
  }
}

TEST_F(NorlaAACEncoderTest, MonoSourceGetsTheSmallerBuffer) {
  sp<ScriptedSource> source = makeSource(48000, 1);
  sp<NorlaAACEncoder> encoder = new NorlaAACEncoder(source, 96000);
  ASSERT_EQ(encoder->start(), 0);
  MediaBuffer* b = nullptr;
  ASSERT_EQ(Peer::bufferGroup(encoder)->acquire_buffer(&b, true), 0);
  // The buffer follows the size the codec suggests for the channel count, 780 bytes for mono
  // against 1548 for stereo.
  EXPECT_EQ(b->size(), 780u);
  b->release();
  EXPECT_EQ(encoder->stop(), 0);
}

// Parses one output unit and checks its header against the settings given to Init. An ASSERT here
// only leaves this helper; the calling test goes on.
void expectAdtsUnit(const MediaBuffer* out) {
  ASSERT_TRUE(aacTables().ok()) << QAST_SHARED_DATA_DIR;
  const uint8_t* data = static_cast<const uint8_t*>(out->data()) + out->range_offset();
  aactest::ReadStream stream = adtsReader().readAdts(data, out->range_length());
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(stream.allFaults().empty()) << stream.allFaults().front();
  ASSERT_EQ(stream.frames.size(), 1u);
  const aactest::AdtsHeaderFields& h = stream.frames[0].adts;
  EXPECT_EQ(h.syncword, 0xFFF);
  EXPECT_EQ(h.id, 1);
  EXPECT_EQ(h.layer, 0);
  // Zero means that a CRC follows the header, which is what makes the comparison at the end of
  // this function possible.
  EXPECT_EQ(h.protectionAbsent, 0);
  // ADTS stores the object type minus one, so object type 2 from Init appears as 1. Index 3 below
  // is the standard's entry for 48000 Hz.
  EXPECT_EQ(h.profile, 1);
  EXPECT_EQ(h.samplingFrequencyIndex, 3);
  EXPECT_EQ(h.privateBit, 0);
  EXPECT_EQ(h.channelConfiguration, 2);
  EXPECT_EQ(h.originalCopy, 0);
  EXPECT_EQ(h.home, 0);
  EXPECT_EQ(h.copyrightIdentificationBit, 0);
  EXPECT_EQ(h.copyrightIdentificationStart, 0);
  EXPECT_EQ(h.bufferFullness, 0x7FF);
  EXPECT_EQ(h.numRawDataBlocks, 0);
  // The header's length counts the header itself, so it must match the whole valid range of the
  // buffer.
  EXPECT_EQ(size_t(h.frameLength), out->range_length());
  EXPECT_EQ(h.crc, stream.frames[0].computedCrc);
}

void* countingMalloc(size_t size);
std::atomic<int> gMallocs{0};
// Has to be set before countingMalloc is installed, as every counted call is passed on through it.
void* (*gRealMalloc)(size_t) = nullptr;
void* countingMalloc(size_t size) {
  gMallocs++;
  return gRealMalloc(size);
}

TEST_F(NorlaAACEncoderTest, EachReadEncodesOneBufferIntoOneAdtsUnit) {
  const int kReads = 200;
  sp<ScriptedSource> source = makeSource();
  for (int i = 0; i < kReads; i++) {
    // Every fourth buffer's range starts later in the buffer.
    source->pushUnit(fixtureFrame(size_t(i)), i * kFrameUs, i % 4 == 3 ? 100 : 0);
  }
  sp<NorlaAACEncoder> encoder = new NorlaAACEncoder(source, 192000);
  ASSERT_EQ(encoder->start(), 0);
  // These addresses are compared again after the loop: the codec and both descriptors must be the
  // same objects for all 200 reads.
  KVR::BaseCodec* codec = Peer::encoder(encoder);
  KVR::MediaData* in = Peer::inputFrame(encoder);
  KVR::MediaData* outFrame = Peer::outputFrame(encoder);
  const void* bufferData = nullptr;
  // Starts at the calls made by start(). Each read must add exactly one record, so a retry or an
  // extra query shows up at once.
  size_t framesSeen = mCodec->records().size();

  gMallocs = 0;
  gRealMalloc = nrxMallocHook;
  // Installed after start(), so allocations made while setting up are not counted. The zero
  // expected below covers the reads and the releases between them.
  nrxMallocHook = countingMalloc;
  for (int i = 0; i < kReads; i++) {
    SCOPED_TRACE(i);
    MediaBuffer* out = nullptr;
    ASSERT_EQ(encoder->read(&out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->range_offset(), 0u);
    EXPECT_LE(out->range_length(), 1548u);
    expectAdtsUnit(out);
    int64_t timeUs = -1;
    EXPECT_TRUE(out->meta_data()->findInt64(kKeyTime, &timeUs));
    // The capture time of the input goes through unchanged, here 0, 21333, 42666 and so on.
    EXPECT_EQ(timeUs, i * kFrameUs);
    int32_t other = 0;
    EXPECT_FALSE(out->meta_data()->findInt32(kKeySampleRate, &other));
    // The source's buffer is returned before read() comes back; the caller holds only the output
    // unit.
    EXPECT_EQ(source->held(), 0u);

    std::vector<RecordingCodec::Record> r = mCodec->records();
    ASSERT_EQ(r.size(), framesSeen + 1);
    const RecordingCodec::Record& f = r.back();
    framesSeen = r.size();
    EXPECT_EQ(f.call, RecordingCodec::Call::kGetFrame);
    EXPECT_EQ(f.in.address, in);
    EXPECT_EQ(f.in.dataSize, kFrameBytes);
    // A successful GetFrame moves the data pointer past the consumed frame. The wrapper therefore
    // has to set the descriptor anew for each read, or the second one would start behind its data.
    EXPECT_EQ(f.in.data, f.in.buffer);
    EXPECT_EQ(f.out.address, outFrame);
    EXPECT_EQ(f.out.buffer, out->data());
    EXPECT_EQ(f.out.bufferSize, 1548u);
    EXPECT_EQ(f.out.dataSize, 0u);
    if (bufferData == nullptr) bufferData = out->data();
    EXPECT_EQ(out->data(), bufferData);
    // Without this release the next read would find the one-buffer group empty.
    out->release();
  }
  nrxMallocHook = gRealMalloc;
  EXPECT_EQ(gMallocs, 0);
  EXPECT_EQ(Peer::encoder(encoder), codec);
  EXPECT_EQ(Peer::inputFrame(encoder), in);
  EXPECT_EQ(Peer::outputFrame(encoder), outFrame);
  EXPECT_EQ(encoder->stop(), 0);
}

// The input descriptor points at the buffer's valid range: the same bytes
// give the same unit wherever the range starts.
TEST_F(NorlaAACEncoderTest, RangeOffsetAndOversizedBuffers) {
  // Encodes frame 0, a variant of frame 1 and then frame 2, and keeps the last two units. Each
  // call uses a new encoder with the same first frame, because an AAC unit also depends on the
  // audio before it; only then can units of different calls be compared byte by byte.
  auto encodeSecond = [&](size_t offset, size_t extra, std::vector<uint8_t>* unit,
                          std::vector<uint8_t>* next) {
    sp<ScriptedSource> source = makeSource();
    source->pushUnit(fixtureFrame(0), 0);
    std::vector<uint8_t> frame = fixtureFrame(1);
    // The filler follows the real frame, so encoding any of it would change this unit or the next.
    frame.resize(frame.size() + extra, 0x55);
    source->pushUnit(frame, kFrameUs, offset);
    source->pushUnit(fixtureFrame(2), 2 * kFrameUs);
    sp<NorlaAACEncoder> encoder = new NorlaAACEncoder(source, 192000);
    ASSERT_EQ(encoder->start(), 0);
    for (int i = 0; i < 3; i++) {
      MediaBuffer* out = nullptr;
      ASSERT_EQ(encoder->read(&out), 0);
      const uint8_t* d = static_cast<const uint8_t*>(out->data());
      if (i == 1) unit->assign(d, d + out->range_length());
      if (i == 2) next->assign(d, d + out->range_length());
      out->release();
    }
    EXPECT_EQ(source->held(), 0u);
    EXPECT_EQ(encoder->stop(), 0);
  };
  std::vector<uint8_t> plain, plainNext, offset, offsetNext, big, bigNext;
  encodeSecond(0, 0, &plain, &plainNext);
  encodeSecond(100, 0, &offset, &offsetNext);
  EXPECT_EQ(offset, plain);
  EXPECT_EQ(offsetNext, plainNext);
  // A 6000-byte buffer gives one unit; what lies beyond one frame is not
  // carried over, so the next unit is made from the next buffer alone.
  encodeSecond(0, 6000 - kFrameBytes, &big, &bigNext);
  EXPECT_EQ(big, plain);
  EXPECT_EQ(bigNext, plainNext);
}

TEST_F(NorlaAACEncoderTest, UnitWithoutCaptureTimeCarriesTheEncodersFrameStart) {
  sp<ScriptedSource> source = makeSource();
  source->pushUnit(fixtureFrame(0), 0, 0, false);
  source->pushUnit(fixtureFrame(1), 0, 0, false);
  sp<NorlaAACEncoder> encoder = new NorlaAACEncoder(source, 192000);
  ASSERT_EQ(encoder->start(), 0);
  // The encoder's frames start at 0 and at 1024/48000 s.
  const int64_t expected[] = {0, 21333};
  // The second value is 1024 / 48000 s, 21333.33 us, cut to whole microseconds.
  for (int64_t want : expected) {
    MediaBuffer* out = nullptr;
    ASSERT_EQ(encoder->read(&out), 0);
    int64_t timeUs = -1;
    EXPECT_TRUE(out->meta_data()->findInt64(kKeyTime, &timeUs));
    EXPECT_EQ(timeUs, want);
    out->release();
  }
  EXPECT_EQ(encoder->stop(), 0);
}

// Each case breaks one step of start or read. Status codes from the source reach the caller as
// they are, while the codec's own codes appear in the log and become UNKNOWN_ERROR for the caller.
TEST_F(NorlaAACEncoderTest, ErrorsAreLoggedAndLeaveNothingBehind) {
  struct Case {
    const char* name;
    bool factoryNull;
    int32_t rate;
    android::status_t startResult;
    android::status_t readStatus;  // 0: deliver a unit
    size_t unitBytes;
    KVR::Result scriptedFrame;
    std::vector<std::string> lines;
    android::status_t startExpected;
    android::status_t readExpected;
  };
  // UNKNOWN_ERROR is the smallest 32-bit integer, which is the -2147483648 in the log line of the
  // 44000 Hz case.
  const android::status_t kUnknown = android::UNKNOWN_ERROR;
  const Case cases[] = {
      {"factory null", true, 48000, 0, 0, 0, 0,
       {"Failed to create AAC Encoder object!", "initCheck returned error (-12)"}, -12, 0},
      {"44000 Hz", false, 44000, 0, 0, 0, 0,
       {"NorlaAACEncoder::initCheck() Failed to initialize AAC encoder, error (-899)",
        "initCheck returned error (-2147483648)"},
       kUnknown, 0},
      {"source start -19", false, 48000, -19, 0, 0, 0, {"Source can't be started (-19)"}, -19, 0},
      {"source read -19", false, 48000, 0, -19, 0, 0, {"Failed to read audio: -19"}, 0, -19},
      {"2048 bytes", false, 48000, 0, 0, 2048, 0, {"Failed to encode frame (-996)"}, 0, kUnknown},
      {"GetFrame -883", false, 48000, 0, 0, kFrameBytes, -883, {"Failed to encode frame (-883)"}, 0,
       kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mLog.clear();
    mFactoryNull = c.factoryNull;
    // Must be set before start(), where the factory reads it.
    mScriptFrame = c.scriptedFrame;
    int destroyedBefore = destroyed();
    int factoryBefore = mFactoryCalls;
    sp<ScriptedSource> source = makeSource(c.rate, 2);
    if (c.startResult != 0) source->pushStartResult(c.startResult);
    if (c.readStatus != 0) source->pushStatus(c.readStatus);
    if (c.unitBytes != 0) {
      std::vector<uint8_t> bytes = fixtureFrame(0);
      // Cuts the 4096-byte frame to the case's size; 2048 bytes is half a stereo frame, which the
      // codec refuses.
      bytes.resize(c.unitBytes);
      source->pushUnit(bytes, 0);
    }
    sp<NorlaAACEncoder> encoder = new NorlaAACEncoder(source, 192000);
    EXPECT_EQ(encoder->start(), c.startExpected);
    if (c.startExpected != 0) {
      EXPECT_FALSE(Peer::started(encoder));
      EXPECT_EQ(Peer::bufferGroup(encoder), nullptr);
      EXPECT_EQ(Peer::encoder(encoder), nullptr);
      EXPECT_EQ(Peer::inputFrame(encoder), nullptr);
      EXPECT_EQ(Peer::outputFrame(encoder), nullptr);
      // With a null factory there is nothing to destroy; otherwise the failed start has already
      // destroyed the one codec it made.
      EXPECT_EQ(destroyed() - destroyedBefore, mFactoryNull ? 0 : 1);
    } else {
      MediaBuffer* out = reinterpret_cast<MediaBuffer*>(1);
      EXPECT_EQ(encoder->read(&out), c.readExpected);
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(source->held(), 0u);
      // The output buffer is back in the group.
      MediaBuffer* back = nullptr;
      // A read that fails after taking the output buffer must give it back. As the group has one
      // buffer, a leak would make this non-blocking acquire fail.
      ASSERT_EQ(Peer::bufferGroup(encoder)->acquire_buffer(&back, true), 0);
      back->release();
    }
    for (const std::string& line : c.lines) {
      EXPECT_EQ(mLog.count(ANDROID_LOG_ERROR, kTag, line), 1u) << line;
    }
    if (c.startResult != 0) {
      // A later start works.
      EXPECT_EQ(encoder->start(), 0);
      // The failed start had made its codec before the source refused, so the retry brings the
      // count to two.
      EXPECT_EQ(mFactoryCalls - factoryBefore, 2);
    }
    encoder.clear();
    // In the end as many codecs are destroyed as were made: two for the retried case, one for the
    // others, none for the null factory.
    EXPECT_EQ(destroyed() - destroyedBefore, mFactoryNull ? 0 : mFactoryCalls - factoryBefore);
  }
}

TEST_F(NorlaAACEncoderTest, NullSourceFormatRefusesStartAndCreatesNothing) {
  // A source whose construction failed answers no format.
  class FormatlessSource : public ScriptedSource {
   public:
    FormatlessSource() : ScriptedSource(ScriptedSource::raw(48000, 2)) {}
    sp<MetaData> getFormat() override { return nullptr; }
  };
  sp<ScriptedSource> source = new FormatlessSource;
  sp<NorlaAACEncoder> encoder = new NorlaAACEncoder(source, 192000);
  // The missing format is found before a codec, a buffer group or a source start is tried, so
  // there is nothing to undo.
  EXPECT_EQ(encoder->start(), android::NO_INIT);
  EXPECT_EQ(mLog.count(ANDROID_LOG_ERROR, kTag, "initCheck returned error (-19)"), 1u);
  EXPECT_EQ(mFactoryCalls, 0);
  EXPECT_EQ(Peer::bufferGroup(encoder), nullptr);
  EXPECT_EQ(source->starts(), 0);
}

using NorlaAACEncoderDeathTest = NorlaAACEncoderTest;

TEST_F(NorlaAACEncoderDeathTest, FormatWithoutRateOrChannelsIsFatal) {
  // In this style the child process runs the test binary anew up to the death statement, so SetUp
  // installs the factory there too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A source made with rate 0 has no usable rate entry. Unlike a missing format, which gives an
  // error, a format without rate or channels ends the process.
  EXPECT_DEATH(
      {
        sp<NorlaAACEncoder> e = new NorlaAACEncoder(makeSource(0, 2), 192000);
        e->start();
      },
      "findInt32\\(kKeySampleRate, &sampleRate\\).*failed");
  EXPECT_DEATH(
      {
        sp<NorlaAACEncoder> e = new NorlaAACEncoder(makeSource(48000, 0), 192000);
        e->start();
      },
      "findInt32\\(kKeyChannelCount, &channels\\).*failed");
}

// The writer may still hold the last unit when the encoder stops.
TEST_F(NorlaAACEncoderTest, HeldUnitAtStopKeepsTheGroupUntilItIsBack) {
  const std::string kLine = "Output buffer still held at stop, keeping buffer group";
  {
    SCOPED_TRACE("released within the second");
    sp<ScriptedSource> source = makeSource();
    source->pushUnit(fixtureFrame(0), 0);
    sp<NorlaAACEncoder> encoder = new NorlaAACEncoder(source, 192000);
    ASSERT_EQ(encoder->start(), 0);
    MediaBuffer* out = nullptr;
    ASSERT_EQ(encoder->read(&out), 0);
    // The release comes 100 ms into the stop below, inside its one-second wait, so stop() can
    // destroy the group normally.
    std::thread releaser([out] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      out->release();
    });
    EXPECT_EQ(encoder->stop(), 0);
    // Joined before the checks, so the thread cannot outlive the objects it uses.
    releaser.join();
    EXPECT_EQ(mLog.count(ANDROID_LOG_ERROR, kTag, kLine), 0u);
    EXPECT_EQ(Peer::retiredGroups(encoder), 0u);
  }
  {
    SCOPED_TRACE("held past the second");
    sp<ScriptedSource> source = makeSource();
    source->pushUnit(fixtureFrame(0), 0);
    sp<NorlaAACEncoder> encoder = new NorlaAACEncoder(source, 192000);
    ASSERT_EQ(encoder->start(), 0);
    MediaBuffer* out = nullptr;
    ASSERT_EQ(encoder->read(&out), 0);
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(encoder->stop(), 0);
    auto waited = std::chrono::steady_clock::now() - before;
    // The wait is about one second; the bound is lower to leave room for timer granularity.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_EQ(mLog.count(ANDROID_LOG_ERROR, kTag, kLine), 1u);
    // The group is set aside and not destroyed, because the caller's unit still points into its
    // buffer.
    EXPECT_EQ(Peer::retiredGroups(encoder), 1u);
    // The unit is still good to read, then goes back; the destructor
    // destroys the retired group (the sanitizers see a clean end).
    const uint8_t* d = static_cast<const uint8_t*>(out->data());
    EXPECT_EQ(d[0], 0xFF);
    // The unit must go back before the encoder is cleared, since the destructor then destroys the
    // group that owns it.
    out->release();
    encoder.clear();
  }
}

// The encoder's services as the wrapper relies on them.
TEST(AacEncoderContractTest, ServicesTheWrapperRelyOn) {
  std::unique_ptr<KVR::BaseCodec> codec(KVR::CreateAACEncoder());
  ASSERT_NE(codec, nullptr);
  EXPECT_EQ(codec->Init(nullptr), -995);
  // A plain base record is refused with the same code as null: Init needs the AAC parameter type.
  KVR::BaseCodecParams plain;
  EXPECT_EQ(codec->Init(&plain), -995);
  // Gives a record that Init accepts for one or two channels at 48000 Hz, so each bad case below
  // differs from it in a single value.
  auto record = [](int channels, int rate) {
    KVR::AACEncoderParams p;
    p.inputInfo.channels = channels;
    p.inputInfo.sampleFrequency = rate;
    p.bitrate = 192000;
    p.audioObjectType = 2;
    p.auxAudioObjectType = -1;
    p.stereoMode = 1;
    return p;
  };
  struct Bad {
    const char* name;
    KVR::AACEncoderParams params;
  } bad[] = {{"output format 3", record(2, 48000)},
             {"object type 3", record(2, 48000)},
             {"7 channels", record(7, 48000)},
             {"9 channels", record(9, 48000)},
             {"44000 Hz", record(2, 44000)}};
  bad[0].params.outputFormat = 3;
  bad[1].params.audioObjectType = 3;
  for (Bad& b : bad) {
    SCOPED_TRACE(b.name);
    // A new codec for each case, so that no earlier failure can influence the result.
    std::unique_ptr<KVR::BaseCodec> c(KVR::CreateAACEncoder());
    EXPECT_EQ(c->Init(&b.params), -899);
  }

  struct Layout {
    int channels;
    // The input size is 1024 samples times channels times 2 bytes: 4096 for stereo, 2048 for mono.
    uint32_t input, output;
  } layouts[] = {{2, 4096, 1548}, {1, 2048, 780}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.channels);
    std::unique_ptr<KVR::BaseCodec> c(KVR::CreateAACEncoder());
    KVR::AACEncoderParams p = record(l.channels, 48000);
    ASSERT_EQ(c->Init(&p), 0);
    EXPECT_EQ(c->GetInfo(nullptr), -995);
    KVR::AudioCodecParams info;
    ASSERT_EQ(c->GetInfo(&info), 0);
    EXPECT_EQ(info.suggestedInputSize, l.input);
    EXPECT_EQ(info.suggestedOutputSize, l.output);
    EXPECT_EQ(info.inputInfo.streamType, 1);
    EXPECT_EQ(info.inputInfo.channels, l.channels);
    EXPECT_EQ(info.inputInfo.sampleFrequency, 48000);
    EXPECT_EQ(info.inputInfo.bitsPerSample, 16);
    EXPECT_EQ(info.outputInfo.streamType, 0x800);
    EXPECT_EQ(info.outputInfo.channels, l.channels);
    EXPECT_EQ(info.outputInfo.sampleFrequency, 48000);
    EXPECT_EQ(info.bitrate, 192000);
  }

  KVR::AACEncoderParams p = record(2, 48000);
  ASSERT_EQ(codec->Init(&p), 0);
  std::vector<uint8_t> pcm = fixtureFrame(0);
  std::vector<uint8_t> room(1548);
  KVR::MediaData in, out;
  EXPECT_EQ(codec->GetFrame(nullptr, &out), -995);
  ASSERT_EQ(in.SetBufferPointer(pcm.data(), unsigned(pcm.size())), 0);
  ASSERT_EQ(in.SetDataSize(4094), 0);
  ASSERT_EQ(out.SetBufferPointer(room.data(), unsigned(room.size())), 0);
  // Two bytes short of a frame is refused, and the input stays unconsumed, so the same descriptor
  // can be filled up and used again.
  EXPECT_EQ(codec->GetFrame(&in, &out), -996);
  EXPECT_EQ(in.GetDataSize(), 4094u);
  ASSERT_EQ(in.SetDataSize(4096), 0);
  ASSERT_EQ(codec->GetFrame(&in, &out), 0);
  EXPECT_EQ(in.GetDataSize(), 0u);
  EXPECT_EQ(in.GetDataPointer(), pcm.data() + 4096);
  // Makes sure that bytes 3 to 5, read next, belong to the unit.
  ASSERT_GE(out.GetDataSize(), 7u);
  // The 13-bit frame length is spread over three bytes: 2 bits, 8 bits and 3 bits. A length of 500
  // is stored as 0, 62 and 4, and 62 * 8 + 4 gives 500 again.
  unsigned frameLength = ((room[3] & 3u) << 11) | (unsigned(room[4]) << 3) | (room[5] >> 5);
  EXPECT_EQ(out.GetDataSize(), frameLength);
  EXPECT_EQ(out.ptsStart, 0.0);
  // The quotient is taken in float and then widened, as a double division would give a slightly
  // different value and the exact comparison would fail.
  EXPECT_EQ(out.ptsEnd, double(1024.0f / 48000.0f));
  // After a frame the input's start time already stands at the beginning of the next one.
  EXPECT_EQ(in.ptsStart, double(1024.0f / 48000.0f));

  KVR::MediaData fresh;
  EXPECT_EQ(fresh.ptsStart, -1.0);
  EXPECT_EQ(fresh.ptsEnd, 0.0);
  // A size can be set only once a buffer is attached, and not beyond its capacity, as the 9 bytes
  // for a buffer of 8 show.
  EXPECT_EQ(fresh.SetDataSize(1), -995);
  unsigned char small[8];
  ASSERT_EQ(fresh.SetBufferPointer(small, sizeof small), 0);
  EXPECT_EQ(fresh.SetDataSize(9), -999);
}

}  // namespace
}  // namespace qast
}  // namespace norla
