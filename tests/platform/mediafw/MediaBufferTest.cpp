/*
 * Tests a single MediaBuffer: its storage, range, metadata, reference count and observer. A new
 * buffer has a count of 0 and no observer, and a release in that state destroys it. Once an
 * observer is set, release lowers the count and the last one hands the buffer to the observer,
 * which may keep it for reuse or destroy it. The death tests pin the checks that stop a bad range
 * or an unbalanced release.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <vector>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MetaData.h>
#include <mediafw/testing/MediaBufferCount.h>

namespace android {
namespace {

// Records every buffer handed back; optionally gives it back for good, as a
// source that made the buffer itself does.
class RecordingObserver : public MediaBufferObserver {
 public:
  // By default a returned buffer is kept alive, so the test can hand it out again and must destroy
  // it itself.
  explicit RecordingObserver(bool destroy = false) : mDestroy(destroy) {}

  void signalBufferReturned(MediaBuffer* buffer) override {
    returned.push_back(buffer);
    // Read during the callback, because the buffer may be gone once it ends.
    countAtReturn.push_back(buffer->refcount());
    if (mDestroy) {
      // The observer has to go first. With it still set, the release below would count as one
      // reference too many and fail the check on the previous count.
      buffer->setObserver(nullptr);
      buffer->release();
    }
  }

  // Kept for comparing addresses. With mDestroy set, the entries point to destroyed buffers and
  // must not be dereferenced.
  std::vector<MediaBuffer*> returned;
  std::vector<int> countAtReturn;

 private:
  bool mDestroy;
};

TEST(MediaBufferTest, OwnedBufferStartsWithWholeRangeAndItsOwnMetaData) {
  size_t before = testing::liveMediaBufferCount();
  MediaBuffer* a = new MediaBuffer(64);
  MediaBuffer* b = new MediaBuffer(64);
  EXPECT_EQ(testing::liveMediaBufferCount(), before + 2);
  EXPECT_EQ(a->size(), 64u);
  EXPECT_EQ(a->range_offset(), 0u);
  EXPECT_EQ(a->range_length(), 64u);
  // No reference is counted yet, which is why the single release at the end destroys the buffer
  // without an add_ref before it.
  EXPECT_EQ(a->refcount(), 0);
  memset(a->data(), 0xA5, a->size());  // the whole size is writable (ASan)

  ASSERT_NE(a->meta_data(), nullptr);
  // Repeated calls give the same object, so values set through one call are found through the
  // next.
  EXPECT_EQ(a->meta_data(), a->meta_data());
  EXPECT_NE(a->meta_data(), b->meta_data());
  a->meta_data()->setInt64(kKeyTime, 5000);
  int64_t t = 0;
  EXPECT_FALSE(b->meta_data()->findInt64(kKeyTime, &t));

  a->release();
  b->release();
  EXPECT_EQ(testing::liveMediaBufferCount(), before);
}

TEST(MediaBufferTest, WrappedBytesAreNeverFreed) {
  // Bytes on the stack: freeing them would abort, in every build.
  uint8_t bytes[32];
  // A known pattern, to show that neither the range change nor the release alters the caller's
  // bytes.
  memset(bytes, 0x11, sizeof(bytes));
  MediaBuffer* buffer = new MediaBuffer(bytes, sizeof(bytes));
  EXPECT_EQ(buffer->data(), bytes);
  EXPECT_EQ(buffer->range_length(), sizeof(bytes));
  buffer->set_range(4, 8);
  buffer->release();
  for (uint8_t b : bytes) EXPECT_EQ(b, 0x11);
}

TEST(MediaBufferTest, SetRangeWithinTheSize) {
  // The limits themselves are allowed: 99 + 1 and 10 + 90 end exactly at 100, and an empty range
  // may start at 100.
  const struct {
    size_t offset, length;
  } kCases[] = {{0, 0}, {0, 100}, {100, 0}, {99, 1}, {10, 90}, {50, 25}};
  MediaBuffer* buffer = new MediaBuffer(100);
  for (const auto& c : kCases) {
    buffer->set_range(c.offset, c.length);
    EXPECT_EQ(buffer->range_offset(), c.offset);
    EXPECT_EQ(buffer->range_length(), c.length);
  }
  buffer->release();
}

TEST(MediaBufferDeathTest, SetRangePastTheSizeFails) {
  // An offset of 101 fails even with length 0. SIZE_MAX + 2 wraps to 1, so a check that added
  // offset and length would let the last two cases pass. The expected condition subtracts instead.
  const struct {
    size_t offset, length;
  } kCases[] = {{0, 101}, {101, 0}, {1, 100}, {100, 1}, {SIZE_MAX, 2}, {2, SIZE_MAX}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.offset << "+" << c.length);
    EXPECT_DEATH(
        {
          MediaBuffer* buffer = new MediaBuffer(100);
          buffer->set_range(c.offset, c.length);
        },
        "CHECK\\(offset <= mSize && length <= mSize - offset\\) failed");
  }
}

TEST(MediaBufferTest, ObserverIsToldOnlyWhenTheLastReferenceGoes) {
  RecordingObserver observer;
  MediaBuffer* buffer = new MediaBuffer(16);
  buffer->setObserver(&observer);
  buffer->add_ref();
  buffer->add_ref();
  EXPECT_EQ(buffer->refcount(), 2);
  // Takes the count from 2 to 1, which the observer must not hear about.
  buffer->release();
  EXPECT_TRUE(observer.returned.empty());
  EXPECT_EQ(buffer->refcount(), 1);
  buffer->release();
  EXPECT_THAT(observer.returned, ::testing::ElementsAre(buffer));
  // The count has already reached 0 when the observer is called.
  EXPECT_THAT(observer.countAtReturn, ::testing::ElementsAre(0));

  // Handed out again, it comes back again.
  buffer->add_ref();
  buffer->release();
  EXPECT_EQ(observer.returned.size(), 2u);

  // Without an observer the last release destroys the buffer instead of reporting it once more.
  buffer->setObserver(nullptr);
  buffer->release();
}

TEST(MediaBufferTest, ClearingTheObserverThenReleasingDestroysTheBuffer) {
  size_t before = testing::liveMediaBufferCount();
  RecordingObserver observer(/*destroy=*/true);
  MediaBuffer* buffer = new MediaBuffer(16);
  buffer->setObserver(&observer);
  buffer->add_ref();
  EXPECT_EQ(testing::liveMediaBufferCount(), before + 1);
  // The count falls to 0 and the observer destroys the buffer from inside this call, so neither
  // release after the callback nor the test may touch the buffer again.
  buffer->release();
  EXPECT_EQ(observer.returned.size(), 1u);
  EXPECT_EQ(testing::liveMediaBufferCount(), before);
}

TEST(MediaBufferDeathTest, ReleaseWithoutObserverOfAReferencedBufferFails) {
  // With no observer to take the buffer back, release means destroy, and that requires a count of
  // 0. Here add_ref has made it 1.
  EXPECT_DEATH(
      {
        MediaBuffer* buffer = new MediaBuffer(16);
        buffer->add_ref();
        buffer->release();
      },
      "CHECK_EQ\\(refcount\\(\\), 0\\) failed: 1 vs\\. 0");
}

TEST(MediaBufferDeathTest, ReleaseBeyondTheLastReferenceFails) {
  // The observer is set but no reference was taken, so the count before the release is 0 and the
  // check for a positive one fails.
  EXPECT_DEATH(
      {
        RecordingObserver observer;
        MediaBuffer* buffer = new MediaBuffer(16);
        buffer->setObserver(&observer);
        buffer->release();
      },
      "CHECK\\(previous > 0\\) failed");
}

}  // namespace
}  // namespace android
