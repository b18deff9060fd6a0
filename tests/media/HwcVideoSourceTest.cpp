#include <gtest/gtest.h>

#include <stdint.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <frameserver/testing/ScriptedFrameServer.h>
#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <metadatabuffer/NorlaMetadataBuffer.h>
#include <utils/Log.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>
#include <utils/testing/Time.h>

#include "media/HwcVideoSource.h"
#include "media/MetaDataKeys.h"
#include "media/QastStats.h"
#include "media/SyncedClock.h"
#include "media/Timestamper.h"

namespace norla {
namespace qast {
namespace {

using android::FrameInfo;
using android::HWCBufferHandleType;
using android::MediaBuffer;
using android::sp;
using android::testing::FrameServerCounters;
using android::testing::LogCapture;
using android::testing::ScriptedFrame;
using android::testing::ScriptedFrameServer;

constexpr int64_t kT0 = 1000000000000LL;  // the frozen monotonic time, ns
const android::HWCBufferHandleType kPlain = android::HWCBufferHandleType(0);

class HwcVideoSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { build(true); }

  // A server in scripted mode, the session clocks and a source on them.
  // With frozen time the synced clock reads 0 at T0 until the test sets it.
  void build(bool frozen) {
    if (frozen) android::testing::freezeMonotonicTime(kT0);
    clock = new SyncedClock;
    timestamper = new Timestamper;
    server = new ScriptedFrameServer;
    format = ScriptedFrameServer::nv12Format(176, 144, 60, 8, 4);
    server->setFrameFormat(format);
    source = new HwcVideoSource(clock, timestamper, server, int(format.width),
                                int(format.height), int(format.cropLeft), int(format.cropTop),
                                int(format.bufferWidth), int(format.bufferHeight),
                                format.lumaStride, format.chromaStride, format.format);
    android::FrameServerPolicy policy{176, 144, 96, 96, 60};
    ASSERT_EQ(server->setResolution(&policy, source), android::OK);
    ASSERT_EQ(source->start(nullptr), android::OK);
  }

  // Every handle delivered came back exactly once.
  void TearDown() override {
    for (MediaBuffer* b : held) b->release();
    held.clear();
    if (source != nullptr) source->stop();
    server->stop(false);
    source.clear();
    FrameServerCounters c = server->counters();
    EXPECT_EQ(c.outstanding, 0u);
    EXPECT_EQ(c.returned, c.delivered);
    EXPECT_EQ(c.returnedTwice, 0u);
    EXPECT_EQ(c.unknownHandle, 0u);
    android::testing::unfreezeMonotonicTime();
  }

  // The synced clock's value at a monotonic time, as the clock defines it.
  int64_t at(int64_t ns) { return clock->at(ns); }

  MediaBuffer* readOne(android::status_t* status = nullptr) {
    MediaBuffer* b = nullptr;
    android::status_t s = source->read(&b);
    if (status != nullptr) *status = s;
    if (s == android::OK) held.push_back(b);
    return s == android::OK ? b : nullptr;
  }

  static int64_t meta64(MediaBuffer* b, uint32_t key) {
    int64_t v = INT64_MIN;
    b->meta_data()->findInt64(key, &v);
    return v;
  }

  static buffer_handle_t handleOf(MediaBuffer* b) {
    void* p = nullptr;
    b->meta_data()->findPointer(kKeyHandle, &p);
    return static_cast<buffer_handle_t>(p);
  }

  sp<SyncedClock> clock;
  sp<Timestamper> timestamper;
  sp<ScriptedFrameServer> server;
  FrameInfo format;
  sp<HwcVideoSource> source;
  std::vector<MediaBuffer*> held;
  LogCapture log;
};

TEST_F(HwcVideoSourceTest, PrepareAndReadyGiveTheCaptureTime) {
  struct Case {
    const char* name;
    bool prepare;
    int64_t refTime;
  } cases[] = {{"prepared, no reference", true, -1},
               {"ready without prepare, no reference", false, -1},
               {"ready without prepare, first reference", false, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    build(true);
    int64_t t = kT0 + 3000000;
    if (c.prepare) {
      EXPECT_EQ(server->prepare(t, c.refTime), android::OK);
    }
    ScriptedFrame f = server->ready(kPlain, t, c.refTime);
    ASSERT_EQ(f.status, android::OK);
    MediaBuffer* b = readOne();
    ASSERT_NE(b, nullptr);
    // Without a reference, and on the first sample, the corrector gives the
    // frame time itself.
    EXPECT_EQ(meta64(b, kKeyComputedTime), at(t));
    EXPECT_EQ(meta64(b, kKeyComputedTime), 3000);
    EXPECT_EQ(handleOf(b), f.handle);
  }
}

// A prepare at the time of the previous frame is out of order; a ready at
// that time is still a frame.
TEST_F(HwcVideoSourceTest, OutOfOrderPrepareIsIgnoredButItsReadyAccepted) {
  int64_t t = kT0 + 1000000;
  EXPECT_EQ(server->prepare(t, -1), android::OK);
  EXPECT_EQ(server->ready(kPlain, t, -1).status, android::OK);
  EXPECT_EQ(server->prepare(t, -1), android::OK);
  EXPECT_EQ(log.count(android::ANDROID_LOG_INFO, "HwcVideoSource",
                      "Ignoring out-of-order onFramePrepare: " + std::to_string(t) +
                          " <= " + std::to_string(t) + ""),
            1u);
  EXPECT_EQ(server->ready(kPlain, t, -1).status, android::OK);
  // A prepare before the construction time is out of order too.
  EXPECT_EQ(server->prepare(kT0 - 1, -1), android::OK);
  EXPECT_EQ(server->counters().delivered, 2u);
}

TEST_F(HwcVideoSourceTest, ThreeReadiesKeepTwoAndReturnTheFirst) {
  std::vector<ScriptedFrame> frames;
  for (int i = 0; i < 3; ++i) frames.push_back(server->ready(kPlain, kT0 + 1000 * (i + 1), -1));
  EXPECT_EQ(log.count(android::ANDROID_LOG_INFO, "HwcVideoSource",
                      "Maximum pending frames, releasing buffer"),
            1u);
  FrameServerCounters c = server->counters();
  EXPECT_EQ(c.returned, 1u);
  EXPECT_EQ(c.outstanding, 2u);
  std::vector<buffer_handle_t> returned = server->returnedBuffers();
  ASSERT_EQ(returned.size(), 1u);
  EXPECT_EQ(returned[0], frames[0].handle);
}

TEST_F(HwcVideoSourceTest, MetadataRecordFollowsTheHandleType) {
  struct Case {
    int handleType;
    android::NorlaMetadataBufferType type;
    bool info;
  } cases[] = {{0, android::NorlaMetadataBufferTypeGrallocHandle, false},
               {1, android::NorlaMetadataBufferTypeHandleWithInfo, true},
               {2, android::NorlaMetadataBufferTypeHandleWithInfo, false}};
  int64_t t = kT0;
  for (const Case& c : cases) {
    ScriptedFrame f = server->ready(HWCBufferHandleType(c.handleType), t += 1000, -1);
    ASSERT_EQ(f.status, android::OK);
    clock->set(1000000);  // every frame is due at once
    MediaBuffer* b = readOne();
    ASSERT_NE(b, nullptr);
    android::NorlaMetadataBuffer* parsed = nullptr;
    ASSERT_EQ(android::NorlaMetadataBuffer::Unserialize(
                  static_cast<const uint8_t*>(b->data()), uint32_t(b->range_length()), parsed),
              android::OK);
    std::unique_ptr<android::NorlaMetadataBuffer> owner(parsed);
    EXPECT_EQ(parsed->GetType(), c.type);
    EXPECT_EQ(parsed->GetValue(), reinterpret_cast<intptr_t>(f.handle));
    if (c.handleType == 0) {
      EXPECT_EQ(b->range_length(), 4 + sizeof(buffer_handle_t));
    }
    ASSERT_EQ(parsed->GetValueInfo() != nullptr, c.info);
    if (c.info) {
      const android::ValueInfo* v = parsed->GetValueInfo();
      const int32_t expected[10] = {64,
                                    0,
                                    4,
                                    int32_t(format.bufferWidth),
                                    int32_t(format.bufferHeight),
                                    format.lumaStride,
                                    format.chromaStride,
                                    int32_t(format.format),
                                    -1,
                                    0};
      EXPECT_EQ(memcmp(v, expected, sizeof(expected)), 0);
    }
    for (MediaBuffer* h : held) h->release();
    held.clear();
    source->stop();
    source->start(nullptr);
  }
}

// With no new frame, reads hand out the same buffer again, idle skip + 1
// slots apart, counted as repeated frames.
TEST_F(HwcVideoSourceTest, RepeatsAdvanceByIdleSkipPlusOneSlots) {
  android::testing::setProperty("qast.media.statistics", "1");
  QastStats::getInstance()->start();
  timestamper->setFrameRate(60, 1, 10);
  ASSERT_EQ(timestamper->getIdleSkip(), 5);
  ScriptedFrame f = server->ready(kPlain, kT0, -1);
  ASSERT_EQ(f.status, android::OK);
  std::vector<int64_t> stamps;
  for (int i = 0; i < 3; ++i) {
    // Past the repeated-frame deadline, so no read waits.
    clock->set(timestamper->getDupFrameDeadline() + 1);
    MediaBuffer* b = readOne();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(handleOf(b), f.handle);
    stamps.push_back(meta64(b, kKeyTime));
  }
  QastStats::getInstance()->stop();
  // Slot k of 60/1 is at k x 100000 / 6 us.
  EXPECT_EQ(stamps, (std::vector<int64_t>{0, 6 * 100000 / 6, 12 * 100000 / 6}));
  EXPECT_EQ(log.count(android::ANDROID_LOG_DEBUG, "QastStats",
                      "Frame Type Count: new=1, duplicate=2, (total delivered=3)"),
            1u);
}

TEST_F(HwcVideoSourceTest, CorrectorAdjustsByTheMeanErrorAndResets) {
  const int64_t kStepUs = 16666;
  const int64_t kBase = kT0 + 200000000;
  // Frame 0 is early by lead and sets the corrector's origin, so every
  // later frame on the reference cadence has the error -lead; the last frame
  // is late by lastOff.
  struct Case {
    const char* name;
    int samples;
    int64_t leadNs;
    int64_t lastOffNs;
    const char* adjusting;
    bool reset;
    int64_t expectedNs;  // the capture time of the last frame, off the cadence
  } cases[] = {
      {"beyond after adjusting", 7, 2000000, 150000000,
       "computeTimestamp: adjusting corrected timestamp by 2000 using 5 samples", true,
       150000000},
      {"within after adjusting", 7, 60000000, 50000000,
       "computeTimestamp: adjusting corrected timestamp by 60000 using 5 samples", false, 0},
      {"too few samples to adjust", 6, 60000000, 20000000, nullptr, false, -60000000},
      {"after 500 samples", 502, 1000000, 0,
       "computeTimestamp: adjusting corrected timestamp by 1000 using 500 samples", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    build(true);
    log.clear();
    int64_t t = 0;
    for (int k = 0; k < c.samples; ++k) {
      int64_t cadence = kBase + int64_t(k) * kStepUs * 1000;
      t = cadence;
      if (k == 0) t -= c.leadNs;
      if (k == c.samples - 1) t += c.lastOffNs;
      ASSERT_EQ(server->prepare(t, 500000 + int64_t(k) * kStepUs), android::OK);
    }
    ASSERT_EQ(server->ready(kPlain, t, -1).status, android::OK);
    MediaBuffer* b = readOne();
    ASSERT_NE(b, nullptr);
    int64_t lastCadence = kBase + int64_t(c.samples - 1) * kStepUs * 1000;
    EXPECT_EQ(meta64(b, kKeyComputedTime), at(lastCadence + c.expectedNs));
    size_t adjusting = 0;
    for (const auto& line : log.lines()) {
      if (line.text.rfind("computeTimestamp: adjusting", 0) == 0) ++adjusting;
    }
    EXPECT_EQ(adjusting, c.adjusting != nullptr ? 1u : 0u);
    if (c.adjusting != nullptr) {
      EXPECT_EQ(log.count(android::ANDROID_LOG_INFO, "HwcVideoSource", c.adjusting), 1u);
    }
    EXPECT_EQ(log.count(android::ANDROID_LOG_INFO, "HwcVideoSource",
                        "computeTimestamp: resetting timestamp corrector"),
              c.reset ? 1u : 0u);
  }
}

TEST_F(HwcVideoSourceTest, ShutdownEndsAReadWaitingWithoutALimit) {
  // A frame was announced and is due in the current slot: read waits for it.
  ASSERT_EQ(server->prepare(kT0 + 1000, -1), android::OK);
  std::atomic<bool> returned{false};
  android::status_t status = android::OK;
  std::thread reader([&] {
    MediaBuffer* b = nullptr;
    status = source->read(&b);
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned.load());
  source->shutdown();
  reader.join();
  EXPECT_EQ(status, android::ERROR_END_OF_STREAM);
}

TEST_F(HwcVideoSourceTest, StoppedRefusesFramesUntilStart) {
  ASSERT_EQ(server->ready(kPlain, kT0 + 1000, -1).status, android::OK);
  ASSERT_EQ(source->stop(), android::OK);
  // stop gave the queued buffer back.
  EXPECT_EQ(server->counters().outstanding, 0u);
  EXPECT_EQ(server->ready(kPlain, kT0 + 2000, -1).status, android::INVALID_OPERATION);
  EXPECT_EQ(server->counters().refused, 1u);
  android::status_t status = android::OK;
  EXPECT_EQ(readOne(&status), nullptr);
  EXPECT_EQ(status, android::ERROR_END_OF_STREAM);
  ASSERT_EQ(source->start(nullptr), android::OK);
  EXPECT_EQ(server->ready(kPlain, kT0 + 3000, -1).status, android::OK);
  EXPECT_NE(readOne(), nullptr);
}

TEST_F(HwcVideoSourceTest, ReadBeforeAnyFrameGivesNoDataAfterTheDeadline) {
  TearDown();
  build(false);
  clock->set(0);
  auto begin = std::chrono::steady_clock::now();
  android::status_t status = android::OK;
  EXPECT_EQ(readOne(&status), nullptr);
  EXPECT_EQ(status, android::NOT_ENOUGH_DATA);
  // The repeated-frame deadline of slot 0 is half a period, 8341 us, away;
  // a timed wait may end a little early or late.
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(7));
}

TEST_F(HwcVideoSourceTest, AConsumerFarBehindSkipsForward) {
  ASSERT_EQ(server->ready(kPlain, kT0, -1).status, android::OK);
  clock->set(1000000);
  MediaBuffer* b = readOne();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(log.count(android::ANDROID_LOG_WARN, "HwcVideoSource",
                      "We are 1000 ms behind, skipping forward"),
            1u);
  // After slot 0 the counter is 1; advanceTS moves it by
  // (diff + half + 1) x a / b, then the frame takes the slot.
  int64_t diff = 1000000 - 2502500 / 150;
  int64_t counter = 1 + (diff + 8341 + 1) * 150 / 2502500;
  EXPECT_EQ(meta64(b, kKeyTime), counter * 2502500 / 150);
  EXPECT_EQ(timestamper->getFrameCount(), counter + 1);
}

TEST_F(HwcVideoSourceTest, FormatHoldsTheGeometryAndTheRate) {
  timestamper->setFrameRate(30000, 1001, 0);
  sp<android::MetaData> f = source->getFormat();
  ASSERT_NE(f, nullptr);
  struct Key {
    uint32_t key;
    int32_t value;
  } keys[] = {{kKeySourceType, 1},
              {kKeyWidth, 176},
              {kKeyHeight, 144},
              {kKeyCropLeft, 8},
              {kKeyCropTop, 4},
              {kKeyBufferWidth, int32_t(format.bufferWidth)},
              {kKeyBufferHeight, int32_t(format.bufferHeight)},
              {kKeyLumaStride, format.lumaStride},
              {kKeyChromaStride, format.chromaStride},
              {kKeyBufferFormat, 0x3231564E},
              {kKeyHandleMode, 1},
              {kKeyColorFormat, 21},
              {kKeyFrameRateN, 30000},
              {kKeyFrameRateD, 1001}};
  for (const Key& k : keys) {
    int32_t v = 0;
    EXPECT_TRUE(f->findInt32(k.key, &v)) << std::hex << k.key;
    EXPECT_EQ(v, k.value) << std::hex << k.key;
  }
  const char* mime = nullptr;
  ASSERT_TRUE(f->findCString(kKeyMIMEType, &mime));
  EXPECT_STREQ(mime, android::MEDIA_MIMETYPE_VIDEO_RAW);
  int32_t unused;
  EXPECT_FALSE(f->findInt32(kKeyBitRate, &unused));
  EXPECT_FALSE(f->findInt32(kKeyScaledWidth, &unused));
}

// A buffer that this source did not make has neither of its keys.
TEST_F(HwcVideoSourceTest, ReturnedBufferWithoutItsKeysIsFatal) {
  EXPECT_DEATH(
      {
        MediaBuffer* foreign = new MediaBuffer(size_t(4));
        source->signalBufferReturned(foreign);
      },
      "CHECK\\(buffer->meta_data\\(\\)->findPointer\\(kKeyIMB, &ptr\\)\\) failed");
  EXPECT_DEATH(
      {
        MediaBuffer* foreign = new MediaBuffer(size_t(4));
        foreign->meta_data()->setPointer(kKeyIMB, nullptr);
        source->signalBufferReturned(foreign);
      },
      "CHECK\\(buffer->meta_data\\(\\)->findPointer\\(kKeyHandle, \\(void \\*\\*\\)&handle\\)\\) "
      "failed");
}

// The frame server at 120 frames per second, a reader at 60 and a third
// thread shutting the source down and starting it again.
TEST_F(HwcVideoSourceTest, StressWithShutdownAndStart) {
  TearDown();
  android::testing::unfreezeMonotonicTime();
  clock = new SyncedClock;
  timestamper = new Timestamper;
  timestamper->setFrameRate(60, 1, 0);
  server = new ScriptedFrameServer;
  format = ScriptedFrameServer::nv12Format(64, 48, 120);
  server->setFrameFormat(format);
  server->setRealTime(true, HWCBufferHandleType(1));
  source = new HwcVideoSource(clock, timestamper, server, 64, 48, 0, 0, int(format.bufferWidth),
                              int(format.bufferHeight), format.lumaStride, format.chromaStride,
                              format.format);
  source->start(nullptr);
  android::FrameServerPolicy policy{64, 48, 96, 96, 120};
  ASSERT_EQ(server->setResolution(&policy, source), android::OK);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    while (!done) {
      MediaBuffer* b = nullptr;
      if (source->read(&b) == android::OK) {
        ++reads;
        std::this_thread::sleep_for(std::chrono::microseconds(16666));
        b->release();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  });
  std::thread controller([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      source->shutdown();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      source->start(nullptr);
    }
  });
  std::this_thread::sleep_for(std::chrono::seconds(10));
  done = true;
  controller.join();
  source->shutdown();
  reader.join();
  server->stop(false);
  EXPECT_GT(reads.load(), 100);
  EXPECT_GT(server->counters().delivered, 500u);
}

}  // namespace
}  // namespace qast
}  // namespace norla
