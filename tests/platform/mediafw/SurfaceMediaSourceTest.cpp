/*
 * Checks a surface media source together with the control class that drives it from a test. Frames
 * go in through queueFrame with a renderer that paints the pixels, the listener is told, and read
 * hands them out as MediaBuffers whose data is a metadata record naming a gralloc buffer. A frame
 * that was read occupies one of three pool buffers until its release, so tests that need a further
 * frame must release one first. Frames can be read only while the source is started. The
 * SurfaceFramesTest cases share a started source with a listener, while the plain cases build
 * their own.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <frameserver/testing/FrameContent.h>
#include <graphics/GraphicBuffer.h>
#include <graphics/IGraphicBufferProducer.h>
#include <graphics/gralloc.h>
#include <graphics/testing/GraphicsControl.h>
#include <mediafw/MediaErrors.h>
#include <mediafw/MetaData.h>
#include <mediafw/SurfaceMediaSource.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>
#include <metadatabuffer/NorlaMetadataBuffer.h>
#include <utils/Timers.h>

namespace android {
namespace {

using testing::SurfaceMediaSourceControl;

// Counts the calls and keeps the id of the calling thread. The count is atomic because calls may
// come from a producer thread; the id is a plain field, so read it only when no call can be under
// way, as after queueFrame has returned or after stopRealTime.
class CountingListener : public SurfaceMediaSource::FrameAvailableListener {
 public:
  void onFrameAvailable() override {
    ++count;
    thread = std::this_thread::get_id();
  }
  std::atomic<int> count{0};
  std::thread::id thread;
};

TEST(SurfaceMediaSourceTest, FormatProducerAndStates) {
  sp<SurfaceMediaSource> source = new SurfaceMediaSource(1280, 720);
  EXPECT_EQ(SurfaceMediaSourceControl::lastCreated(), source);
  // Exactly one needs the control's count to start from zero for this test, whatever ran earlier
  // in the process.
  EXPECT_EQ(SurfaceMediaSourceControl::createdCount(), 1u);

  sp<MetaData> format = source->getFormat();
  int32_t width = 0, height = 0, type = 0;
  EXPECT_TRUE(format->findInt32(kKeyWidth, &width));
  EXPECT_TRUE(format->findInt32(kKeyHeight, &height));
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  EXPECT_FALSE(format->findInt32(FOURCC('s', 'r', 'c', 'T'), &type));

  sp<IGraphicBufferProducer> producer = source->getProducer();
  ASSERT_NE(producer, nullptr);
  EXPECT_EQ(source->getProducer(), producer);
  // The second source lives until the end of this statement, long enough to compare the two
  // producers. It is also a newer source, which is why lastCreated can only be compared above.
  EXPECT_NE(sp<SurfaceMediaSource>(new SurfaceMediaSource(1, 1))->getProducer(), producer);

  EXPECT_EQ(source->start(), OK);
  EXPECT_TRUE(SurfaceMediaSourceControl::stateOf(source).started);
  EXPECT_EQ(source->stop(), OK);
  // Stopped: a read answers at once.
  MediaBuffer* buffer = reinterpret_cast<MediaBuffer*>(1);
  // The pointer goes in as a non-null junk value, so the null check below proves that read itself
  // clears it when it has no frame to give.
  EXPECT_EQ(source->read(&buffer), ERROR_END_OF_STREAM);
  EXPECT_EQ(buffer, nullptr);
  // Stopping twice is allowed and both calls are counted, hence a stopCount of 2 against a
  // startCount of 1.
  EXPECT_EQ(source->stop(), OK);
  testing::SurfaceMediaSourceState state = SurfaceMediaSourceControl::stateOf(source);
  EXPECT_FALSE(state.started);
  EXPECT_EQ(state.startCount, 1);
  EXPECT_EQ(state.stopCount, 2);
}

TEST(SurfaceMediaSourceTest, ListenerIsHeldUntilCleared) {
  sp<SurfaceMediaSource> source = new SurfaceMediaSource(640, 480);
  sp<CountingListener> listener = new CountingListener;
  source->setFrameAvailableListener(listener);
  EXPECT_TRUE(SurfaceMediaSourceControl::stateOf(source).hasListener);
  EXPECT_EQ(SurfaceMediaSourceControl::listenerOf(source), listener);
  // One reference is the local sp, the other is the source's own. Clearing the listener must bring
  // this back to 1.
  EXPECT_EQ(listener->getStrongCount(), 2);
  source->setFrameAvailableListener(nullptr);
  EXPECT_FALSE(SurfaceMediaSourceControl::stateOf(source).hasListener);
  EXPECT_EQ(SurfaceMediaSourceControl::listenerOf(source), nullptr);
  EXPECT_EQ(listener->getStrongCount(), 1);
}

// The status given to failStart is taken up when a source is created: the earlier one starts with
// OK, the later one returns -12. A failed start still counts in startCount but leaves the source
// not started.
TEST(SurfaceMediaSourceTest, FailStartAppliesToSourcesCreatedNext) {
  sp<SurfaceMediaSource> before = new SurfaceMediaSource(16, 16);
  SurfaceMediaSourceControl::failStart(-12);
  sp<SurfaceMediaSource> after = new SurfaceMediaSource(16, 16);
  EXPECT_EQ(before->start(), OK);
  EXPECT_EQ(after->start(), -12);
  EXPECT_FALSE(SurfaceMediaSourceControl::stateOf(after).started);
  EXPECT_EQ(SurfaceMediaSourceControl::stateOf(after).startCount, 1);
}

TEST(SurfaceMediaSourceTest, LastCreatedDoesNotKeepTheSourceAlive) {
  sp<SurfaceMediaSource> source = new SurfaceMediaSource(16, 16);
  wp<SurfaceMediaSource> weak = source;
  // This was the only strong reference, so the object dies here. If the control held one of its
  // own, both checks below would fail.
  source.clear();
  EXPECT_EQ(weak.promote(), nullptr);
  EXPECT_EQ(SurfaceMediaSourceControl::lastCreated(), nullptr);
}

}  // namespace
}  // namespace android

namespace android {
namespace {

// The cast works because a gralloc_module_t begins with its hw_module_t. Callers pass the result
// back in as the first argument of lock, unlock and blit.
const gralloc_module_t* gralloc() {
  const hw_module_t* module = nullptr;
  EXPECT_EQ(hw_get_module(GRALLOC_HARDWARE_MODULE_ID, &module), 0);
  return reinterpret_cast<const gralloc_module_t*>(module);
}

// Fills the frame with one byte value.
testing::SurfaceRenderer fill(uint8_t value) {
  // The value is captured by copy because the renderer runs after fill has returned. It writes
  // stride * h bytes, so stride counts as bytes here and row padding is painted too.
  return [value](uint8_t* pixels, size_t stride, uint32_t, uint32_t h) {
    memset(pixels, value, stride * h);
  };
}

// The handle of a record that the metadata library accepts.
buffer_handle_t handleOf(MediaBuffer* buffer) {
  // Unserialize creates the record and leaves it to the caller, who must delete it. On failure the
  // pointer is null, which the early return below catches.
  NorlaMetadataBuffer* record = nullptr;
  EXPECT_EQ(NorlaMetadataBuffer::Unserialize(static_cast<const uint8_t*>(buffer->data()),
                                              uint32_t(buffer->size()), record),
            OK);
  if (record == nullptr) return nullptr;
  EXPECT_EQ(record->GetType(), NorlaMetadataBufferTypeGrallocHandle);
  // Only the handle's value is taken from the record, so it can still be used after the delete,
  // for as long as the graphic buffer itself lives.
  buffer_handle_t handle = reinterpret_cast<buffer_handle_t>(record->GetValue());
  delete record;
  return handle;
}

// Each test gets a new fixture, so the source and its buffer pool are made anew by the member
// initialisers. The listener is set before start, and a failed start in SetUp keeps the test body
// from running.
class SurfaceFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source->setFrameAvailableListener(listener);
    ASSERT_EQ(source->start(), OK);
  }
  // A test may have stopped the source already; a further stop does no harm.
  void TearDown() override { source->stop(); }

  sp<SurfaceMediaSource> source = new SurfaceMediaSource(48, 32);
  sp<CountingListener> listener = new CountingListener;
};

TEST_F(SurfaceFramesTest, FramesComeFirstInFirstOutAsRecordsOfTheirBuffers) {
  EXPECT_EQ(SurfaceMediaSourceControl::sourceFor(source->getProducer()), source);
  // The pool is complete before the first frame is queued. The count is not tied to a source, so
  // exactly 3 also means that no other source's RGBA buffers are alive.
  EXPECT_EQ(testing::liveGraphicBufferCount(HAL_PIXEL_FORMAT_RGBA_8888), 3u);
  // The times are deliberately out of order: the frames must come back as queued, 1000, 5000,
  // 3000, and not sorted by time.
  const int64_t times[] = {1000, 5000, 3000};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(SurfaceMediaSourceControl::queueFrame(source, fill(uint8_t(10 + i)), 0, times[i]),
              OK);
  }
  EXPECT_EQ(listener->count.load(), 3);
  // The listener is called on the queueing thread before queueFrame returns, so the count above
  // needs no waiting.
  EXPECT_EQ(listener->thread, std::this_thread::get_id());
  std::vector<MediaBuffer*> frames;
  for (int i = 0; i < 3; ++i) {
    MediaBuffer* b = nullptr;
    ASSERT_EQ(source->read(&b), OK);
    frames.push_back(b);
    // On a 64-bit build this is 4 + 8 = 12 bytes: the type word, then the handle with no padding
    // between them.
    EXPECT_EQ(b->size(), 4 + sizeof(buffer_handle_t));
    EXPECT_EQ(b->size(), size_t(NorlaMetadataBuffer::kSizeWithoutInfo));
    uint32_t type = 0;
    memcpy(&type, b->data(), 4);
    EXPECT_EQ(type, 1u);
    int64_t t = 0;
    EXPECT_TRUE(b->meta_data()->findInt64(kKeyTime, &t));
    EXPECT_EQ(t, times[i]);
    gralloc_buffer_info_t info;
    ASSERT_EQ(gralloc()->lock(gralloc(), handleOf(b), &info), 0);
    EXPECT_EQ(info.format, HAL_PIXEL_FORMAT_RGBA_8888);
    EXPECT_EQ(info.width, 48u);
    // The pictures hold 10, 11 and 12. As no frame has been released yet, this shows that the
    // three records name three different buffers.
    EXPECT_EQ(static_cast<uint8_t*>(info.base)[0], 10 + i);  // its own picture
    gralloc()->unlock(gralloc(), handleOf(b));
  }
  // All three buffers are out: a fourth frame is refused and not told.
  EXPECT_EQ(SurfaceMediaSourceControl::queueFrame(source, fill(1), 0), WOULD_BLOCK);
  EXPECT_EQ(listener->count.load(), 3);
  testing::SurfaceFrameCounters c = SurfaceMediaSourceControl::countersOf(source);
  EXPECT_EQ(c.queued, 3u);
  EXPECT_EQ(c.refused, 1u);
  EXPECT_EQ(c.read, 3u);
  EXPECT_EQ(c.outstanding, 3u);
  // A release recycles its buffer.
  frames[1]->release();
  // Taken before queueing as a lower bound for the frame's time. The clock counts nanoseconds and
  // kKeyTime microseconds, hence the division by 1000.
  const nsecs_t before = systemTime();
  // With a wait of 0 this succeeds only because the release above has already put a buffer back.
  // No time is passed, so the frame is stamped with the current one.
  ASSERT_EQ(SurfaceMediaSourceControl::queueFrame(source, fill(2), 0), OK);
  MediaBuffer* again = nullptr;
  ASSERT_EQ(source->read(&again), OK);
  int64_t t = 0;
  EXPECT_TRUE(again->meta_data()->findInt64(kKeyTime, &t));
  EXPECT_GE(t, before / 1000);  // stamped now
  EXPECT_LE(t, systemTime() / 1000);
  frames[0]->release();
  frames[2]->release();
  again->release();
  c = SurfaceMediaSourceControl::countersOf(source);
  // Three first frames and the one queued later make 4. The refused frame never took a buffer, so
  // it appears in neither queued nor returned.
  EXPECT_EQ(c.returned, 4u);
  EXPECT_EQ(c.outstanding, 0u);
  EXPECT_EQ(SurfaceMediaSourceControl::totalCounters().queued, 4u);
}

TEST_F(SurfaceFramesTest, QueueingWaitsForAReleaseUpToItsTime) {
  std::vector<MediaBuffer*> frames(3);
  for (auto& f : frames) {
    ASSERT_EQ(SurfaceMediaSourceControl::queueFrame(source, fill(0), 0), OK);
    ASSERT_EQ(source->read(&f), OK);
  }
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    frames[0]->release();
  });
  // All three buffers are out, so this blocks until the other thread releases one after about 20
  // ms. The limit of 5 s is reached only if the release fails to wake it.
  EXPECT_EQ(SurfaceMediaSourceControl::queueFrame(source, fill(0), 5000000000LL), OK);
  releaser.join();
  const auto begin = std::chrono::steady_clock::now();
  // The buffer released above now holds a queued, unread frame, so none is free and the full 30 ms
  // pass. The check below asks for 25 ms to leave room for timer inaccuracy.
  EXPECT_EQ(SurfaceMediaSourceControl::queueFrame(source, fill(0), 30000000), WOULD_BLOCK);
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(25));
  frames[1]->release();
  frames[2]->release();
}

TEST_F(SurfaceFramesTest, StopWakesAReadAndQueuedFramesSurviveARestart) {
  MediaBuffer* b = reinterpret_cast<MediaBuffer*>(1);
  status_t result = OK;
  std::thread reader([&] { result = source->read(&b); });
  // Gives the reader time to block inside read. Should it be slower than that, it meets a stopped
  // source and gets the same result, so the test does not depend on the timing.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  source->stop();
  // The reader writes result and b through references, so both may be looked at only after the
  // join.
  reader.join();
  EXPECT_EQ(result, ERROR_END_OF_STREAM);
  EXPECT_EQ(b, nullptr);
  // A stopped source still accepts frames. It merely does not hand them out until the next start,
  // when this one comes back with its time of 7.
  ASSERT_EQ(SurfaceMediaSourceControl::queueFrame(source, fill(0), 0, 7), OK);
  EXPECT_EQ(source->read(&b), ERROR_END_OF_STREAM);  // still stopped
  ASSERT_EQ(source->start(), OK);
  ASSERT_EQ(source->read(&b), OK);
  int64_t t = 0;
  EXPECT_TRUE(b->meta_data()->findInt64(kKeyTime, &t));
  EXPECT_EQ(t, 7);
  b->release();
}

TEST_F(SurfaceFramesTest, FrameRateOnlyWhenSet) {
  int32_t n = 0, d = 0;
  EXPECT_FALSE(source->getFormat()->findInt32(FOURCC('f', 'r', 'n', 'm'), &n));
  EXPECT_FALSE(source->getFormat()->findInt32(FOURCC('f', 'r', 'd', 'm'), &d));
  // The rate is kept as a fraction, 30000/1001 or about 29.97 frames per second, under two keys.
  // The format is fetched again after this call, since the rate is expected in formats asked for
  // later.
  SurfaceMediaSourceControl::setFrameRate(source, 30000, 1001);
  EXPECT_TRUE(source->getFormat()->findInt32(FOURCC('f', 'r', 'n', 'm'), &n));
  EXPECT_TRUE(source->getFormat()->findInt32(FOURCC('f', 'r', 'd', 'm'), &d));
  EXPECT_EQ(n, 30000);
  EXPECT_EQ(d, 1001);
}

TEST(SurfaceMediaSourceTest, BgraPoolWhenSelectedAndNoSourceForADeadProducer) {
  // Must come before the constructor, which allocates the pool in the chosen format.
  SurfaceMediaSourceControl::usePixelFormat(HAL_PIXEL_FORMAT_BGRA_8888);
  sp<SurfaceMediaSource> source = new SurfaceMediaSource(16, 16);
  EXPECT_EQ(SurfaceMediaSourceControl::stateOf(source).pixelFormat, HAL_PIXEL_FORMAT_BGRA_8888);
  EXPECT_EQ(testing::liveGraphicBufferCount(HAL_PIXEL_FORMAT_BGRA_8888), 3u);
  sp<IGraphicBufferProducer> producer = source->getProducer();
  // The producer reference is still held here, yet it must keep neither the source nor the three
  // buffers alive.
  source.clear();
  EXPECT_EQ(SurfaceMediaSourceControl::sourceFor(producer), nullptr);
  EXPECT_EQ(testing::liveGraphicBufferCount(HAL_PIXEL_FORMAT_BGRA_8888), 0u);
}

TEST(SurfaceMediaSourceTest, RealTimeFramesNameTheirIndex) {
  sp<SurfaceMediaSource> source = new SurfaceMediaSource(128, 64);
  sp<CountingListener> listener = new CountingListener;
  source->setFrameAvailableListener(listener);
  ASSERT_EQ(source->start(), OK);
  testing::SurfaceRealTimeSchedule schedule;
  // At 100 frames per second the five frames read below take about 50 ms, well inside the 1000 ms
  // of changing pictures.
  schedule.fps = 100;
  schedule.changingMs = 1000;
  schedule.idleMs = 0;
  SurfaceMediaSourceControl::startRealTime(source, schedule);
  sp<GraphicBuffer> nv12 = new GraphicBuffer(128, 64, HAL_PIXEL_FORMAT_NV12, 0);
  for (int64_t expected = 0; expected < 5; ++expected) {
    MediaBuffer* b = nullptr;
    ASSERT_EQ(source->read(&b), OK);
    const gralloc_module_t* m = gralloc();
    // readFrameIndex is given NV12 pixels, so each frame is converted by a blit first. One target
    // buffer is enough because its index is read before the next blit.
    ASSERT_EQ(m->blit(m, handleOf(b), nv12->handle, 128, 64, 0, 0, 0, 0, 0), 0);
    void* p = nullptr;
    ASSERT_EQ(nv12->lock(GraphicBuffer::USAGE_SW_READ_OFTEN, &p), OK);
    EXPECT_EQ(testing::readFrameIndex(static_cast<uint8_t*>(p), nv12->getStride(), 128, 64),
              expected);
    nv12->unlock();
    b->release();
  }
  // Frames must have ceased before the lines below: the listener's thread id is unprotected, and
  // the queued count is compared with the number of calls, one for each frame.
  SurfaceMediaSourceControl::stopRealTime(source);
  EXPECT_NE(listener->thread, std::this_thread::get_id());
  testing::SurfaceFrameCounters c = SurfaceMediaSourceControl::countersOf(source);
  EXPECT_EQ(c.queued, uint64_t(listener->count.load()));
  source->stop();
}

TEST(SurfaceMediaSourceTest, RealTimeProducerEndsWithItsSource) {
  sp<SurfaceMediaSource> source = new SurfaceMediaSource(32, 32);
  // The source is neither started nor read, so the producer meets a pool that is never emptied
  // while the source goes away. The test passes by getting to its end without a hang or crash.
  SurfaceMediaSourceControl::startRealTime(source, testing::SurfaceRealTimeSchedule());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  source.clear();  // joins the producer, or lets it end on its own
  SUCCEED();
}

}  // namespace
}  // namespace android
