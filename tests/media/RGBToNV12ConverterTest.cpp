/*
 * Checks, against scripted test hooks, how a converter pulls graphic-buffer records from a source,
 * blits each frame into one of its four NV12 buffers and hands out a record naming that buffer.
 * The fixture pairs a started 64x32 surface source with a converter that is not yet started, so a
 * test calls start(), queues a frame, reads and then releases the record. A scripted source stands
 * in where a test needs odd statuses or missing format keys. Live buffer counts, open GPU device
 * counts and captured log lines show what each step created or freed.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <graphics/GraphicBuffer.h>
#include <graphics/gralloc.h>
#include <graphics/testing/GraphicsControl.h>
#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaErrors.h>
#include <mediafw/SurfaceMediaSource.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>
#include <utils/Errors.h>
#include <utils/Timers.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>
#include <utils/testing/Time.h>

#include "media/MetaDataKeys.h"
#include "media/QastStats.h"
#include "media/RGBToNV12Converter.h"

namespace norla {
namespace qast {
namespace {

using android::GraphicBuffer;
using android::MediaBuffer;
using android::sp;
using android::status_t;
using android::SurfaceMediaSource;
using android::testing::LogCapture;
using android::testing::LogLine;
using android::testing::SurfaceMediaSourceControl;

const char kTag[] = "RGBToNV12Converter";
// A record is a 4-byte type followed by the raw handle, so 12 bytes where pointers take 8.
const size_t kRecordSize = 4 + sizeof(buffer_handle_t);

// EXPECT is used because gtest's ASSERT macros need a function returning void. A failed lookup is
// therefore reported, yet the pointer is still returned. The cast relies on the generic module
// struct being the first member of the gralloc one.
const gralloc_module_t* gralloc() {
  const hw_module_t* module = nullptr;
  EXPECT_EQ(hw_get_module(GRALLOC_HARDWARE_MODULE_ID, &module), 0);
  return reinterpret_cast<const gralloc_module_t*>(module);
}

// Skips the 4-byte type and copies the handle out, since offset 4 need not be aligned for a
// pointer. The size is not checked here, so the record must hold at least kRecordSize bytes. The
// handle is borrowed: it stays usable while its graphic buffer lives, not longer.
buffer_handle_t handleOf(const MediaBuffer* record) {
  buffer_handle_t handle;
  memcpy(&handle, static_cast<const uint8_t*>(record->data()) + 4, sizeof(handle));
  return handle;
}

// Copies the whole allocation while it is locked, so two buffers can be compared after both are
// unlocked. Comparing whole allocations makes sense just for buffers of the same geometry.
std::vector<uint8_t> bytesOf(buffer_handle_t handle) {
  gralloc_buffer_info_t info;
  EXPECT_EQ(gralloc()->lock(gralloc(), handle, &info), 0);
  const uint8_t* p = static_cast<const uint8_t*>(info.base);
  std::vector<uint8_t> bytes(p, p + info.size);
  gralloc()->unlock(gralloc(), handle);
  return bytes;
}

// A source of what the test queued: statuses, or records of any size.
class ScriptedRecords : public android::MediaSource {
 public:
  // Passing false leaves both size keys out of the format; a test can add them later through
  // format(), which returns the same object that getFormat() does.
  explicit ScriptedRecords(bool withSize = true) : mFormat(new android::MetaData) {
    if (withSize) {
      mFormat->setInt32(kKeyWidth, 64);
      mFormat->setInt32(kKeyHeight, 32);
    }
  }
  void pushStatus(status_t s) { mItems.push_back({s, 0}); }
  void pushRecord(size_t size) { mItems.push_back({android::OK, size}); }
  sp<android::MetaData> format() { return mFormat; }

  status_t start(android::MetaData*) override { return android::OK; }
  status_t stop() override { return android::OK; }
  sp<android::MetaData> getFormat() override { return mFormat; }
  // Serves the queue front to back, one item per call. An empty queue gives NOT_ENOUGH_DATA
  // instead of waiting, and a queued status leaves *out null. A record is filled with zeros, so it
  // carries type 0 and a null handle; the caller owns it and must release it.
  status_t read(MediaBuffer** out, const ReadOptions*) override {
    *out = nullptr;
    if (mItems.empty()) return android::NOT_ENOUGH_DATA;
    Item item = mItems.front();
    mItems.pop_front();
    if (item.status != android::OK) return item.status;
    *out = new MediaBuffer(item.size);
    memset((*out)->data(), 0, item.size);
    return android::OK;
  }

 private:
  struct Item {
    status_t status;
    size_t size;
  };
  sp<android::MetaData> mFormat;
  std::deque<Item> mItems;
};

class RGBToNV12ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = new SurfaceMediaSource(64, 32);
    // The source is started here, but the converter is left stopped so that each test can choose
    // how and when to start it.
    ASSERT_EQ(source->start(), android::OK);
    converter = new RGBToNV12Converter(source, 64, 32, 0, 0, 64, 32);
  }
  void TearDown() override {
    // Dropping the fixture's reference stops a converter that is still running. That has to come
    // before the device count, which must be back at zero whatever the test did.
    converter.clear();
    source->stop();
    EXPECT_EQ(android::testing::openGpuDeviceCount(), 0u);
  }
  // Draws the picture for the given index into the fixture's source. A failed ASSERT leaves just
  // this helper, not the calling test.
  void queue(uint64_t index, int64_t timeUs = -1) {
    ASSERT_EQ(SurfaceMediaSourceControl::queueFrame(
                  source,
                  [index](uint8_t* p, size_t stride, uint32_t w, uint32_t h) {
                    android::testing::renderSurfaceFrame(index, p, stride, w, h, false);
                  },
                  0, timeUs),
              android::OK);
  }
  // Counts live NV12 buffers from all owners, so a test that also allocates its own must take them
  // into account.
  size_t nv12Buffers() {
    return android::testing::liveGraphicBufferCount(android::HAL_PIXEL_FORMAT_NV12);
  }

  sp<SurfaceMediaSource> source;
  sp<RGBToNV12Converter> converter;
  LogCapture log;
};

// The expected sizes round the width up to a multiple of 64 and the height to a multiple of 32:
// 1366 becomes 22 * 64 = 1408, 720 becomes 23 * 32 = 736, and 16x16 grows to 64x32.
TEST_F(RGBToNV12ConverterTest, BuffersOfTheAlignedSize) {
  struct Case {
    int w, h, bufW, bufH;
  } cases[] = {{1280, 720, 1280, 736}, {1366, 768, 1408, 768}, {1920, 1080, 1920, 1088},
               {16, 16, 64, 32}};
  for (const Case& c : cases) {
    // Without this, lines logged for the previous size would still be in the capture.
    log.clear();
    sp<RGBToNV12Converter> conv = new RGBToNV12Converter(source, c.w, c.h, 0, 0, c.w, c.h);
    ASSERT_EQ(conv->start(), android::OK);
    const std::string size = std::to_string(c.bufW) + "x" + std::to_string(c.bufH);
    // The handle in the middle of the message can't be predicted, so the fixed start and this
    // ending are matched instead, for example ", buffer = 1408x768, stride = 1408". The length
    // test before the compare keeps the unsigned subtraction from wrapping.
    const std::string tail = ", buffer = " + size + ", stride = " + std::to_string(c.bufW);
    size_t created = 0;
    for (const LogLine& l : log.lines()) {
      if (l.tag == kTag && l.level == android::ANDROID_LOG_INFO &&
          l.text.rfind("Created handle ", 0) == 0 &&
          l.text.size() > tail.size() &&
          l.text.compare(l.text.size() - tail.size(), tail.size(), tail) == 0) {
        ++created;
      }
    }
    EXPECT_EQ(created, 4u) << size;
    // The fixture's own converter was not started and holds no buffers, so these four belong to
    // conv.
    EXPECT_EQ(nv12Buffers(), 4u);
    sp<android::MetaData> f = conv->getFormat();
    int32_t v = 0;
    EXPECT_TRUE(f->findInt32(kKeyBufferWidth, &v));
    EXPECT_EQ(v, c.bufW);
    EXPECT_TRUE(f->findInt32(kKeyLumaStride, &v));
    EXPECT_EQ(v, c.bufW);
    EXPECT_TRUE(f->findInt32(kKeyBufferHeight, &v));
    EXPECT_EQ(v, c.bufH);
    conv.clear();  // stops it
    EXPECT_EQ(nv12Buffers(), 0u);
  }
}

// The same converter, never started, shows the keys once its source has a rate, so getFormat()
// looks at the source on each call instead of keeping the answer from construction.
TEST_F(RGBToNV12ConverterTest, FrameRateKeysOnlyWhenTheSourceHasThem) {
  int32_t n = 0, d = 0;
  EXPECT_FALSE(converter->getFormat()->findInt32(kKeyFrameRateN, &n));
  EXPECT_FALSE(converter->getFormat()->findInt32(kKeyFrameRateD, &d));
  SurfaceMediaSourceControl::setFrameRate(source, 60, 1);
  EXPECT_TRUE(converter->getFormat()->findInt32(kKeyFrameRateN, &n));
  EXPECT_TRUE(converter->getFormat()->findInt32(kKeyFrameRateD, &d));
  EXPECT_EQ(n, 60);
  EXPECT_EQ(d, 1);
}

TEST_F(RGBToNV12ConverterTest, StartTwiceAndStopTwice) {
  ASSERT_EQ(converter->start(), android::OK);
  EXPECT_EQ(android::testing::openGpuDeviceCount(), 1u);
  // The second start reports success with a warning and must not allocate again: still four
  // buffers, not eight.
  EXPECT_EQ(converter->start(), android::OK);
  EXPECT_EQ(log.count(android::ANDROID_LOG_WARN, kTag,
                      "start() called when scaler is already started"),
            1u);
  EXPECT_EQ(nv12Buffers(), 4u);

  queue(0);
  MediaBuffer* out = nullptr;
  ASSERT_EQ(converter->read(&out), android::OK);
  const buffer_handle_t handle = handleOf(out);
  out->release();
  EXPECT_EQ(converter->stop(), android::OK);
  EXPECT_EQ(converter->stop(), android::OK);
  EXPECT_EQ(log.count(android::ANDROID_LOG_WARN, kTag,
                      "stop() called when scaler has not been started"),
            1u);
  gralloc_buffer_info_t info;
  // The handle was saved before stop(), so this lookup shows that the buffer behind it is really
  // gone and not merely unused.
  EXPECT_NE(gralloc()->getBufferInfo(gralloc(), handle, &info), 0);
  EXPECT_EQ(nv12Buffers(), 0u);
  EXPECT_EQ(android::testing::openGpuDeviceCount(), 0u);

  // Started again: four new buffers.
  ASSERT_EQ(converter->start(), android::OK);
  EXPECT_EQ(nv12Buffers(), 4u);
  queue(1);
  ASSERT_EQ(converter->read(&out), android::OK);
  EXPECT_NE(handleOf(out), handle);
  out->release();
}

TEST_F(RGBToNV12ConverterTest, MissingAllocatorFailsTheStart) {
  // Each pass sets both switches, so the second pass turns the gralloc failure off before it tests
  // a GPU that won't open. Both must end in the same error, with one log line and nothing left
  // open.
  for (int which = 0; which < 2; ++which) {
    log.clear();
    android::testing::failGrallocModule(which == 0);
    android::testing::failGpuOpen(which == 1);
    EXPECT_EQ(converter->start(), android::UNKNOWN_ERROR);
    EXPECT_EQ(log.count(android::ANDROID_LOG_ERROR, kTag, "Init failure"), 1u);
    EXPECT_EQ(nv12Buffers(), 0u);
    EXPECT_EQ(android::testing::openGpuDeviceCount(), 0u);
  }
}

TEST_F(RGBToNV12ConverterTest, FailedAllocationLeavesNothingBehind) {
  android::testing::failGraphicBufferAllocations(1);
  // Here the modules are found and an allocation fails, which gives NO_MEMORY instead of the
  // UNKNOWN_ERROR of a missing module. The GPU device opened on the way must be closed again.
  EXPECT_EQ(converter->start(), android::NO_MEMORY);
  EXPECT_EQ(nv12Buffers(), 0u);
  EXPECT_EQ(android::testing::openGpuDeviceCount(), 0u);
  EXPECT_EQ(converter->start(), android::OK);  // not left half started
}

TEST_F(RGBToNV12ConverterTest, DiesOnBadFormatsRecordsAndOptions) {
  sp<ScriptedRecords> noSize = new ScriptedRecords(false);
  sp<RGBToNV12Converter> c1 = new RGBToNV12Converter(noSize, 64, 32, 0, 0, 64, 32);
  EXPECT_DEATH(c1->start(), "sourceFormat->findInt32\\(kKeyWidth, &mInWidth\\)");
  // EXPECT_DEATH runs its statement in a child process, so c1 is still unstarted here and can be
  // tried again. With the width present, the height check is the one that trips.
  noSize->format()->setInt32(kKeyWidth, 64);
  EXPECT_DEATH(c1->start(), "sourceFormat->findInt32\\(kKeyHeight, &mInHeight\\)");

  sp<ScriptedRecords> records = new ScriptedRecords;
  sp<RGBToNV12Converter> c2 = new RGBToNV12Converter(records, 64, 32, 0, 0, 64, 32);
  ASSERT_EQ(c2->start(), android::OK);
  MediaBuffer* out = nullptr;
  android::MediaSource::ReadOptions options;
  // The options object is left at its defaults; passing a non-null pointer is already enough to
  // fail the check.
  EXPECT_DEATH(c2->read(&out, &options), "CHECK\\(!options\\) failed");
  for (size_t size : {size_t(8), size_t(16)}) {
    records->pushRecord(size);
    EXPECT_DEATH(c2->read(&out), "tmpIn->size\\(\\) == 4 \\+ sizeof\\(buffer_handle_t\\)");
  }
}

TEST_F(RGBToNV12ConverterTest, SourceStatusesPassThrough) {
  sp<ScriptedRecords> records = new ScriptedRecords;
  sp<RGBToNV12Converter> conv = new RGBToNV12Converter(records, 64, 32, 0, 0, 64, 32);
  ASSERT_EQ(conv->start(), android::OK);
  struct Case {
    status_t status;
    bool logged;
  } cases[] = {{android::NOT_ENOUGH_DATA, false},
               {android::ERROR_END_OF_STREAM, false},
               {android::INFO_FORMAT_CHANGED, false},
               {-5, true}};
  // The first three statuses are returned without an error line, while -5 also logs "Failed to
  // read input video frame: -5". In all four cases the caller gets the source's status unchanged.
  for (const Case& c : cases) {
    log.clear();
    records->pushStatus(c.status);
    // Starts as a non-null dummy so that the null check below proves read() wrote to it.
    MediaBuffer* out = reinterpret_cast<MediaBuffer*>(1);
    EXPECT_EQ(conv->read(&out), c.status);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(log.count(android::ANDROID_LOG_ERROR, kTag,
                        "Failed to read input video frame: " + std::to_string(c.status)),
              c.logged ? 1u : 0u);
  }
}

TEST_F(RGBToNV12ConverterTest, ReadBlitsTheFrameIntoOneOfItsBuffers) {
  ASSERT_EQ(converter->start(), android::OK);
  queue(5, 123456);
  // The oracle: the same frame blitted on the plain path into a buffer of
  // the converter's geometry.
  MediaBuffer* in = nullptr;
  // A second source gets the same picture, so the frame queued for the converter stays unread
  // until its own turn.
  sp<SurfaceMediaSource> copy = new SurfaceMediaSource(64, 32);
  ASSERT_EQ(copy->start(), android::OK);
  ASSERT_EQ(SurfaceMediaSourceControl::queueFrame(
                copy,
                [](uint8_t* p, size_t stride, uint32_t w, uint32_t h) {
                  android::testing::renderSurfaceFrame(5, p, stride, w, h, false);
                },
                0),
            android::OK);
  ASSERT_EQ(copy->read(&in), android::OK);
  sp<GraphicBuffer> expected = new GraphicBuffer(64, 32, android::HAL_PIXEL_FORMAT_NV12, 0);
  // The expected bytes come from a forced plain blit; the path goes back to automatic before the
  // converter runs, so its result is checked against an independent one.
  ASSERT_TRUE(android::testing::forceBlitPath(android::testing::BlitPath::kPlain));
  const gralloc_module_t* m = gralloc();
  ASSERT_EQ(m->blit(m, handleOf(in), expected->handle, 64, 32, 0, 0, 0, 0, 0), 0);
  // The blit reads from this record's buffer, so it is given back after the blit and not before.
  in->release();
  ASSERT_TRUE(android::testing::forceBlitPath(android::testing::BlitPath::kAuto));

  std::set<buffer_handle_t> seen;
  MediaBuffer* out = nullptr;
  ASSERT_EQ(converter->read(&out), android::OK);
  ASSERT_EQ(out->size(), kRecordSize);
  EXPECT_EQ(out->range_offset(), 0u);
  EXPECT_EQ(out->range_length(), kRecordSize);
  uint32_t type = 0;
  memcpy(&type, out->data(), 4);
  EXPECT_EQ(type, 1u);
  gralloc_buffer_info_t info;
  ASSERT_EQ(gralloc()->getBufferInfo(gralloc(), handleOf(out), &info), 0);
  EXPECT_EQ(info.format, android::HAL_PIXEL_FORMAT_NV12);
  EXPECT_EQ(bytesOf(handleOf(out)), bytesOf(expected->handle));
  int64_t t = 0;
  EXPECT_TRUE(out->meta_data()->findInt64(kKeyTime, &t));
  EXPECT_EQ(t, 123456);
  EXPECT_TRUE(out->meta_data()->remove(kKeyTime));
  EXPECT_FALSE(out->meta_data()->remove(kKeyTime));
  // The input record must already be back at the source when read() returns, even though the
  // output is still held.
  EXPECT_EQ(SurfaceMediaSourceControl::countersOf(source).outstanding, 0u);
  // The oracle's blit came earlier, so the last call recorded is the converter's.
  android::testing::BlitCall call = android::testing::lastBlit();
  EXPECT_EQ(call.w, 64);
  EXPECT_EQ(call.h, 32);
  EXPECT_EQ(call.x, 0);
  EXPECT_EQ(call.y, 0);
  seen.insert(handleOf(out));
  out->release();
}

// The clock is frozen at two values to tell the time of queueing from the time of reading.
// 888000456 ns is 888000 us, while a stamp left from queueing would give 777000.
TEST_F(RGBToNV12ConverterTest, InputWithoutTimeGetsTheTimeOfTheBlit) {
  android::testing::freezeMonotonicTime(777000123);
  ASSERT_EQ(converter->start(), android::OK);
  queue(0);  // stamped with the frozen time...
  // ...so take the time away through a source that strips it.
  class Stripping : public android::MediaSource {
   public:
    explicit Stripping(const sp<android::MediaSource>& s) : mS(s) {}
    status_t start(android::MetaData*) override { return android::OK; }
    status_t stop() override { return android::OK; }
    sp<android::MetaData> getFormat() override { return mS->getFormat(); }
    status_t read(MediaBuffer** out, const ReadOptions*) override {
      status_t err = mS->read(out, nullptr);
      if (err == android::OK) (*out)->meta_data()->remove(kKeyTime);
      return err;
    }
    sp<android::MediaSource> mS;
  };
  sp<Stripping> stripping = new Stripping(source);
  sp<RGBToNV12Converter> conv = new RGBToNV12Converter(stripping, 64, 32, 0, 0, 64, 32);
  ASSERT_EQ(conv->start(), android::OK);
  android::testing::freezeMonotonicTime(888000456);
  MediaBuffer* out = nullptr;
  ASSERT_EQ(conv->read(&out), android::OK);
  int64_t t = 0;
  EXPECT_TRUE(out->meta_data()->findInt64(kKeyTime, &t));
  EXPECT_EQ(t, 888000);
  out->release();
  conv.clear();
  android::testing::unfreezeMonotonicTime();
}

TEST_F(RGBToNV12ConverterTest, FailedBlitReleasesEverything) {
  ASSERT_EQ(converter->start(), android::OK);
  queue(0);
  android::testing::failNextBlits(1, -5);
  MediaBuffer* out = reinterpret_cast<MediaBuffer*>(1);
  // The blit's own -5 is not passed on; the caller sees UNKNOWN_ERROR and a null record.
  EXPECT_EQ(converter->read(&out), android::UNKNOWN_ERROR);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(log.count(android::ANDROID_LOG_ERROR, kTag, "Blit2 failed"), 1u);
  EXPECT_EQ(SurfaceMediaSourceControl::countersOf(source).outstanding, 0u);
  // All four outputs are free: four reads in a row need no release.
  std::vector<MediaBuffer*> held;
  // Had the failed read kept its output, three buffers would be free and the fourth read would
  // have to wait. The set below confirms that the four held records name four different buffers.
  for (int i = 0; i < 4; ++i) {
    queue(uint64_t(i));
    MediaBuffer* b = nullptr;
    ASSERT_EQ(converter->read(&b), android::OK);
    held.push_back(b);
  }
  std::set<buffer_handle_t> handles;
  for (MediaBuffer* b : held) handles.insert(handleOf(b));
  EXPECT_EQ(handles.size(), 4u);
  for (MediaBuffer* b : held) b->release();
}

TEST_F(RGBToNV12ConverterTest, FifthReadWaitsForARelease) {
  ASSERT_EQ(converter->start(), android::OK);
  std::vector<MediaBuffer*> held;
  for (int i = 0; i < 4; ++i) {
    queue(uint64_t(i));
    MediaBuffer* b = nullptr;
    ASSERT_EQ(converter->read(&b), android::OK);
    held.push_back(b);
  }
  // With a frame already queued, the thing the fifth read still lacks is a free output buffer.
  queue(4);
  std::atomic<bool> done{false};
  MediaBuffer* fifth = nullptr;
  std::thread reader([&] {
    EXPECT_EQ(converter->read(&fifth), android::OK);
    done.store(true);
  });
  // Gives the reader time to finish wrongly. A slow thread could pass this check without having
  // waited, so the handle comparison below is the stronger evidence.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(done.load());
  // Taken before the release, after which the record no longer belongs to this test. It is the one
  // free buffer, so the fifth read must return it.
  const buffer_handle_t freed = handleOf(held[2]);
  held[2]->release();
  // Joining also makes the reader's write to the plain pointer fifth visible to this thread.
  reader.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(handleOf(fifth), freed);
  fifth->release();
  for (MediaBuffer* b : {held[0], held[1], held[3]}) b->release();
}

TEST_F(RGBToNV12ConverterTest, OneConversionSamplePerBlit) {
  // Both properties are set before the statistics start.
  android::testing::setProperty("qast.media.statistics", "1");
  android::testing::setProperty("qast.media.statistics.verbose", "1");
  QastStats::getInstance()->start();
  ASSERT_EQ(converter->start(), android::OK);
  for (int i = 0; i < 3; ++i) {
    queue(uint64_t(i));
    // The second of three blits fails, yet it must be timed like the others: two good reads and
    // one failed read still give three samples and three blits.
    if (i == 1) android::testing::failNextBlits(1, -5);
    MediaBuffer* out = nullptr;
    status_t err = converter->read(&out);
    if (err == android::OK) out->release();
  }
  QastStats::getInstance()->stop();
  size_t samples = 0;
  for (const LogLine& l : log.lines()) {
    // Matches the fixed start and the 7-character ending " millis", leaving the measured number
    // free to vary.
    if (l.tag == "QastStats" && l.text.rfind("Conversion Time: ", 0) == 0 &&
        l.text.size() > 7 && l.text.compare(l.text.size() - 7, 7, " millis") == 0) {
      ++samples;
    }
  }
  EXPECT_EQ(samples, 3u);
  EXPECT_EQ(android::testing::blitCount(), 3u);
}

}  // namespace
}  // namespace qast
}  // namespace norla
