#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <audio/testing/AudioRecordControl.h>
#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <utils/Log.h>
#include <utils/String16.h>
#include <utils/testing/LogCapture.h>

#include "media/LPCMEncoder.h"
#include "media/MetaDataKeys.h"
#include "media/NorlaAudioSource.h"
#include "media/SyncedClock.h"
#include "tests/support/AudioStreams.h"

namespace norla {
namespace qast {
namespace {

using android::MediaBuffer;
using android::MetaData;
using android::sp;
using android::status_t;
using android::testing::AudioRecordControl;
using android::testing::LogCapture;
using Bytes = std::vector<uint8_t>;

// One buffer for the encoder to read, or an error in its place.
struct Unit {
  Bytes bytes;
  size_t offset = 0;  // of the range in a buffer that ends where the range does
  int64_t timeUs = 0;
  bool hasTime = true;
  status_t error = 0;
};

// A raw PCM source that hands out the units it was given and records how it
// was driven.
class PcmSource : public android::MediaSource {
 public:
  PcmSource(int32_t rate, int32_t maxInputSize) : mRate(rate), mMaxInputSize(maxInputSize) {}

  void push(const Unit& unit) {
    std::lock_guard<std::mutex> l(mLock);
    mUnits.push_back(unit);
  }
  void omitMaxInputSize() { mMaxInputSize = -1; }
  void omitSampleRate() { mRate = -1; }

  status_t start(MetaData* params) override {
    std::lock_guard<std::mutex> l(mLock);
    startParams.push_back(params);
    return startResult;
  }
  status_t stop() override {
    std::lock_guard<std::mutex> l(mLock);
    ++stops;
    return stopResult;
  }
  sp<MetaData> getFormat() override {
    sp<MetaData> meta = new MetaData;
    meta->setCString(kKeyMIMEType, android::MEDIA_MIMETYPE_AUDIO_RAW);
    if (mRate >= 0) meta->setInt32(kKeySampleRate, mRate);
    meta->setInt32(kKeyChannelCount, 2);
    if (mMaxInputSize >= 0) meta->setInt32(kKeyMaxInputSize, mMaxInputSize);
    return meta;
  }
  status_t read(MediaBuffer** out, const ReadOptions* options) override {
    std::lock_guard<std::mutex> l(mLock);
    readOptions.push_back(options);
    *out = nullptr;
    if (mUnits.empty()) return android::ERROR_END_OF_STREAM;
    Unit u = mUnits.front();
    mUnits.pop_front();
    if (u.error != 0) return u.error;
    // Exactly as large as the range needs, so a sanitizer sees any byte read
    // past it.
    MediaBuffer* buffer = new MediaBuffer(u.offset + u.bytes.size());
    if (!u.bytes.empty()) {
      memcpy(static_cast<uint8_t*>(buffer->data()) + u.offset, u.bytes.data(), u.bytes.size());
    }
    buffer->set_range(u.offset, u.bytes.size());
    if (u.hasTime) buffer->meta_data()->setInt64(kKeyTime, u.timeUs);
    buffer->meta_data()->setInt32(kKeyIsSyncFrame, 1);
    buffer->meta_data()->setInt64(kKeyDuration, 10000);
    *out = buffer;
    return 0;
  }

  std::vector<MetaData*> startParams;
  std::vector<const ReadOptions*> readOptions;
  int stops = 0;
  status_t startResult = 0;
  status_t stopResult = 0;

 private:
  std::mutex mLock;
  int32_t mRate;
  int32_t mMaxInputSize;
  std::deque<Unit> mUnits;
};

// The scalar rule: the two bytes of every 16-bit sample swapped.
Bytes swapped(const Bytes& in) {
  Bytes out(in.size());
  for (size_t i = 0; i + 1 < in.size(); i += 2) {
    out[i] = in[i + 1];
    out[i + 1] = in[i];
  }
  return out;
}

Bytes randomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (uint8_t& x : b) x = uint8_t(gen());
  return b;
}

Bytes rangeOf(MediaBuffer* buffer) {
  const uint8_t* p = static_cast<const uint8_t*>(buffer->data()) + buffer->range_offset();
  return Bytes(p, p + buffer->range_length());
}

class LPCMEncoderTest : public ::testing::Test {
 protected:
  void make(int32_t rate, bool wfd, int32_t maxInputSize = 1920) {
    source = new PcmSource(rate, maxInputSize);
    encoder = new LPCMEncoder(source, wfd);
  }
  // Encodes one unit and returns the whole access unit.
  Bytes encode(const Unit& unit) {
    source->push(unit);
    MediaBuffer* out = nullptr;
    EXPECT_EQ(encoder->read(&out), 0);
    if (out == nullptr) return {};
    Bytes b = rangeOf(out);
    out->release();
    return b;
  }

  LogCapture log;
  sp<PcmSource> source;
  sp<LPCMEncoder> encoder;
};

TEST_F(LPCMEncoderTest, AccessUnitIsTheHeaderThenTheSamplesBigEndian) {
  struct Case {
    int32_t rate;
    bool wfd;
    size_t bytes;
    Bytes header;
  };
  const Case cases[] = {
      {48000, true, 1920, {0xA0, 0x06, 0x00, 0x11}},
      {44100, true, 1920, {0xA0, 0x06, 0x00, 0x09}},
      {48000, false, 1920, {0x07, 0x80, 0x31, 0x40}},
      {48000, true, 4096, {0xA0, 0x0C, 0x00, 0x11}},
      {48000, false, 4096, {0x10, 0x00, 0x31, 0x40}},
      {48000, true, 318, {0xA0, 0x00, 0x00, 0x11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bytes << " bytes at " << c.rate
                                      << (c.wfd ? ", Wi-Fi Display" : ", other"));
    make(c.rate, c.wfd, 4096);
    Unit u;
    u.bytes = randomBytes(c.bytes, 7);
    Bytes au = encode(u);
    ASSERT_EQ(au.size(), c.bytes + 4);
    EXPECT_EQ(Bytes(au.begin(), au.begin() + 4), c.header);
    EXPECT_EQ(Bytes(au.begin() + 4, au.end()), swapped(u.bytes));
  }

  make(48000, true);
  Unit u;
  u.bytes = {0x34, 0x12, 0xCD, 0xAB};
  EXPECT_EQ(encode(u), Bytes({0xA0, 0x00, 0x00, 0x11, 0x12, 0x34, 0xAB, 0xCD}));
}

TEST_F(LPCMEncoderTest, SwapEqualsTheScalarRuleForEveryLengthAndOffset) {
  make(48000, true, 4096);
  for (size_t n = 0; n <= 4096; n += 2) {
    for (size_t offset : {0, 1, 2, 3, 15, 17}) {
      Unit u;
      u.bytes = randomBytes(n, uint32_t(n * 31 + offset));
      u.offset = offset;
      Bytes au = encode(u);
      ASSERT_EQ(au.size(), n + 4) << n << " at " << offset;
      ASSERT_EQ(Bytes(au.begin() + 4, au.end()), swapped(u.bytes)) << n << " at " << offset;
    }
  }
}

TEST_F(LPCMEncoderTest, LoneLastByteIsCopiedAndNothingPastTheRangeIsRead) {
  make(48000, false, 4096);
  for (size_t n : {1u, 3u, 31u, 33u, 63u, 4095u}) {
    SCOPED_TRACE(n);
    Unit u;
    u.bytes = randomBytes(n, uint32_t(n));
    u.offset = 1;
    Bytes au = encode(u);
    ASSERT_EQ(au.size(), n + 4);
    Bytes expected = swapped(u.bytes);
    expected.back() = u.bytes.back();
    EXPECT_EQ(Bytes(au.begin() + 4, au.end()), expected);
  }
}

TEST_F(LPCMEncoderTest, FormatIsTheSourcesWithRoomForTheHeaderAndTheStreamIds) {
  struct Case {
    bool wfd;
    int32_t streamType;
    int32_t streamId;
  };
  for (const Case& c : {Case{true, 0x83, 0xBD}, Case{false, 0x80, 0xFD}}) {
    SCOPED_TRACE(c.wfd);
    make(48000, c.wfd, 1920);
    sp<MetaData> format = encoder->getFormat();
    qast_test::expectRawAudioFormat(format, 48000, 2, 1924);
    int32_t streamType = 0, streamId = 0;
    ASSERT_TRUE(format->findInt32(kKeyPMT_stream_type, &streamType));
    EXPECT_EQ(streamType, c.streamType);
    ASSERT_TRUE(format->findInt32(kKeyPES_stream_id, &streamId));
    EXPECT_EQ(streamId, c.streamId);
  }
}

TEST_F(LPCMEncoderTest, AccessUnitCarriesTheTimeAndNothingElse) {
  make(48000, true);
  for (int64_t t : {int64_t(0), int64_t(-5), int64_t(1234567890123)}) {
    Unit u;
    u.bytes = Bytes(1920, 1);
    u.timeUs = t;
    source->push(u);
    MediaBuffer* out = nullptr;
    ASSERT_EQ(encoder->read(&out), 0);
    int64_t time = 0, duration = 0;
    int32_t sync = 0;
    EXPECT_TRUE(out->meta_data()->findInt64(kKeyTime, &time));
    EXPECT_EQ(time, t);
    EXPECT_FALSE(out->meta_data()->findInt32(kKeyIsSyncFrame, &sync));
    EXPECT_FALSE(out->meta_data()->findInt64(kKeyDuration, &duration));
    out->release();
  }
  // The source is read without options, and started without metadata.
  EXPECT_EQ(source->readOptions, std::vector<const android::MediaSource::ReadOptions*>(3, nullptr));
  sp<MetaData> params = new MetaData;
  source->startResult = -5;
  EXPECT_EQ(encoder->start(params.get()), -5);
  EXPECT_EQ(source->startParams, std::vector<MetaData*>({nullptr}));
  source->stopResult = -7;
  EXPECT_EQ(encoder->stop(), -7);
  EXPECT_EQ(source->stops, 1);
}

TEST_F(LPCMEncoderTest, SourceErrorsAreReturnedWithALogLine) {
  make(48000, true);
  for (status_t error : {status_t(android::ERROR_END_OF_STREAM), status_t(android::NO_INIT)}) {
    Unit u;
    u.error = error;
    source->push(u);
    MediaBuffer* out = reinterpret_cast<MediaBuffer*>(1);
    EXPECT_EQ(encoder->read(&out), error);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(log.count(android::ANDROID_LOG_ERROR, "LCPMEncoder", "Read Failed."), 2u);
}

TEST_F(LPCMEncoderTest, EleventhReadWaitsUntilAnAccessUnitIsReleased) {
  make(48000, true);
  std::vector<MediaBuffer*> held;
  for (int i = 0; i < 11; ++i) {
    Unit u;
    u.bytes = Bytes(1920, uint8_t(i));
    u.timeUs = i;
    source->push(u);
  }
  for (int i = 0; i < 10; ++i) {
    MediaBuffer* out = nullptr;
    ASSERT_EQ(encoder->read(&out), 0);
    held.push_back(out);
  }
  std::atomic<bool> done{false};
  MediaBuffer* eleventh = nullptr;
  std::thread reader([&] {
    EXPECT_EQ(encoder->read(&eleventh), 0);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done.load());
  held[3]->release();
  reader.join();
  ASSERT_NE(eleventh, nullptr);
  int64_t time = -1;
  EXPECT_TRUE(eleventh->meta_data()->findInt64(kKeyTime, &time));
  EXPECT_EQ(time, 10);
  Bytes expected = {0xA0, 0x06, 0x00, 0x11};
  expected.insert(expected.end(), 1920, 10);
  EXPECT_EQ(rangeOf(eleventh), expected);
  eleventh->release();
  for (int i = 0; i < 10; ++i) {
    if (i != 3) held[size_t(i)]->release();
  }
}

TEST_F(LPCMEncoderTest, EncodesWhatTheCaptureSourceRecorded) {
  sp<SyncedClock> clock = new SyncedClock;
  sp<NorlaAudioSource> capture = new NorlaAudioSource(
      android::AUDIO_SOURCE_REMOTE_SUBMIX, clock, 44100, 480, android::String16("p"), 2);
  android::testing::AudioRecordScript script = AudioRecordControl::latest();
  script.setRealTime(false);
  encoder = new LPCMEncoder(capture, true);
  int32_t maxInputSize = 0;
  ASSERT_TRUE(encoder->getFormat()->findInt32(kKeyMaxInputSize, &maxInputSize));
  EXPECT_EQ(maxInputSize, 1924);
  ASSERT_EQ(encoder->start(), 0);
  EXPECT_TRUE(script.started());
  ASSERT_EQ(script.deliver(3840), 0);
  for (int i = 0; i < 2; ++i) {
    MediaBuffer* out = nullptr;
    ASSERT_EQ(encoder->read(&out), 0);
    Bytes expected = {0xA0, 0x06, 0x00, 0x09};
    Bytes pcm = swapped(qast_test::rampBytes(uint64_t(i) * 1920, 1920));
    expected.insert(expected.end(), pcm.begin(), pcm.end());
    EXPECT_EQ(rangeOf(out), expected);
    int64_t time = -1;
    EXPECT_TRUE(out->meta_data()->findInt64(kKeyTime, &time));
    EXPECT_EQ(time, i * 480 * 1000000LL / 44100);
    out->release();
  }
  EXPECT_EQ(encoder->stop(), 0);
  EXPECT_FALSE(script.started());
}

TEST_F(LPCMEncoderTest, UnsupportedOrIncompleteSourceFormatsAbort) {
  struct Case {
    int32_t rate;
    bool wfd;
  };
  for (const Case& c : {Case{44100, false}, Case{32000, true}, Case{32000, false}}) {
    SCOPED_TRACE(::testing::Message() << c.rate << " " << c.wfd);
    EXPECT_DEATH(make(c.rate, c.wfd),
                 "CHECK\\(\\(mRate == 44100 && use_wfd\\) \\|\\| mRate == 48000\\) failed");
  }
  EXPECT_DEATH(
      {
        sp<PcmSource> s = new PcmSource(48000, 1920);
        s->omitMaxInputSize();
        sp<LPCMEncoder> e = new LPCMEncoder(s, true);
      },
      "CHECK\\(sourceFormat->findInt32\\(kKeyMaxInputSize, &max_size\\)\\) failed");
  EXPECT_DEATH(
      {
        sp<PcmSource> s = new PcmSource(48000, 1920);
        s->omitSampleRate();
        sp<LPCMEncoder> e = new LPCMEncoder(s, true);
      },
      "CHECK\\(sourceFormat->findInt32\\(kKeySampleRate, &mRate\\)\\) failed");
  EXPECT_DEATH(
      {
        make(48000, true);
        Unit u;
        u.bytes = Bytes(4, 0);
        u.hasTime = false;
        encode(u);
      },
      "CHECK\\(in->meta_data\\(\\)->findInt64\\(kKeyTime, &timeUs\\)\\) failed");
}

}  // namespace
}  // namespace qast
}  // namespace norla
