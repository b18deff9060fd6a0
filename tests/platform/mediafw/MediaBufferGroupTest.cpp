/*
 * Tests a pool of media buffers shared between threads. acquire_buffer hands out a buffer with a
 * count of 1, and the release that brings the count to 0 makes it available again. When none is
 * free the call either waits or, if asked not to block, fails at once. The tests follow this cycle
 * on one thread and on several, and check that the group destroys its buffers and insists on
 * having them back first.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <mediafw/MediaBufferGroup.h>
#include <mediafw/MetaData.h>
#include <mediafw/testing/MediaBufferCount.h>

namespace android {
namespace {

constexpr size_t kBufferSize = 64;

// The group takes over the new buffers, so the tests release them but do not delete them. It is
// returned by pointer so that a test can destroy it at a chosen moment.
std::unique_ptr<MediaBufferGroup> makeGroup(size_t count) {
  auto group = std::make_unique<MediaBufferGroup>();
  for (size_t i = 0; i < count; ++i) group->add_buffer(new MediaBuffer(kBufferSize));
  return group;
}

TEST(MediaBufferGroupTest, ReleasedBufferReturnsToItsGroup) {
  auto group = makeGroup(1);
  MediaBuffer* first = nullptr;
  ASSERT_EQ(group->acquire_buffer(&first), OK);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->refcount(), 1);

  // Starts non-null to show that a failed acquire sets the pointer to null.
  MediaBuffer* second = first;
  EXPECT_EQ(group->acquire_buffer(&second, /*nonBlocking=*/true), -11);
  EXPECT_EQ(second, nullptr);

  first->release();
  // Still valid to read at count 0, because the group keeps the buffer alive.
  EXPECT_EQ(first->refcount(), 0);
  ASSERT_EQ(group->acquire_buffer(&second, /*nonBlocking=*/true), OK);
  EXPECT_EQ(second, first);
  second->release();
}

TEST(MediaBufferGroupTest, EveryBufferIsHandedOutOnceUntilReturned) {
  auto group = makeGroup(3);
  std::vector<MediaBuffer*> held;
  MediaBuffer* buffer = nullptr;
  while (group->acquire_buffer(&buffer, true) == OK) held.push_back(buffer);
  ASSERT_EQ(held.size(), 3u);
  EXPECT_NE(held[0], held[1]);
  EXPECT_NE(held[1], held[2]);
  EXPECT_NE(held[0], held[2]);

  // A second reference keeps a buffer out until both are released.
  held[1]->add_ref();
  // The count goes 1, 2, 1, so the buffer is still out. The next release takes it to 0.
  held[1]->release();
  EXPECT_EQ(group->acquire_buffer(&buffer, true), WOULD_BLOCK);
  held[1]->release();
  ASSERT_EQ(group->acquire_buffer(&buffer, true), OK);
  // The other two are still held, so this is the one buffer that can come back.
  EXPECT_EQ(buffer, held[1]);
  buffer->release();
  held[0]->release();
  held[2]->release();
}

TEST(MediaBufferGroupTest, AcquireBlocksUntilReleaseAndResetsRangeAndMetaData) {
  auto group = makeGroup(1);
  MediaBuffer* held = nullptr;
  ASSERT_EQ(group->acquire_buffer(&held), OK);

  std::atomic<bool> released{false};
  std::thread consumer([&] {
    // Gives the main thread time to enter acquire_buffer and wait there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Leaves a changed range and metadata behind, which the next holder must not see.
    held->set_range(3, 7);
    held->meta_data()->setInt64(kKeyTime, 5000);
    held->meta_data()->setInt32(kKeyIsSyncFrame, 1);
    // Set before the release, since the main thread may wake and read the flag as soon as the
    // buffer is back.
    released = true;
    held->release();
  });

  MediaBuffer* buffer = nullptr;
  ASSERT_EQ(group->acquire_buffer(&buffer), OK);
  // Had acquire not waited, the flag would still be false.
  EXPECT_TRUE(released);
  EXPECT_EQ(buffer, held);
  EXPECT_EQ(buffer->refcount(), 1);
  EXPECT_EQ(buffer->range_offset(), 0u);
  EXPECT_EQ(buffer->range_length(), kBufferSize);
  int64_t time = 0;
  int32_t sync = 0;
  EXPECT_FALSE(buffer->meta_data()->findInt64(kKeyTime, &time));
  EXPECT_FALSE(buffer->meta_data()->findInt32(kKeyIsSyncFrame, &sync));
  consumer.join();
  buffer->release();
}

TEST(MediaBufferGroupTest, AddedBufferWakesAWaiter) {
  MediaBufferGroup group;
  std::atomic<bool> added{false};
  std::thread producer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Set before add_buffer, which can let the waiter go on at once.
    added = true;
    group.add_buffer(new MediaBuffer(kBufferSize));
  });
  MediaBuffer* buffer = nullptr;
  ASSERT_EQ(group.acquire_buffer(&buffer), OK);
  EXPECT_TRUE(added);
  // The thread uses the group on this stack frame, so it must finish before the group is
  // destroyed.
  producer.join();
  buffer->release();
}

TEST(MediaBufferGroupTest, DestroysItsBuffers) {
  // Later counts are compared with this baseline, so buffers alive elsewhere do not disturb the
  // test.
  size_t before = testing::liveMediaBufferCount();
  {
    auto group = makeGroup(4);
    MediaBuffer* buffer = nullptr;
    // One buffer is used and returned while three stay untouched, so the destructor meets both
    // sorts. The release itself destroys nothing, as the count of 4 below shows.
    ASSERT_EQ(group->acquire_buffer(&buffer), OK);
    buffer->release();
    EXPECT_EQ(testing::liveMediaBufferCount(), before + 4);
  }
  EXPECT_EQ(testing::liveMediaBufferCount(), before);
}

// Producers and consumers on several threads: each holder must have its
// buffer to itself, which the pattern it writes and reads back shows.
TEST(MediaBufferGroupTest, ConcurrentAcquireAndReleaseShareNoBuffer) {
  // Two buffers for four threads, so that threads compete and have to wait for each other.
  auto group = makeGroup(2);
  std::vector<std::thread> threads;
  std::atomic<int> corrupt{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2000; ++round) {
        MediaBuffer* buffer = nullptr;
        if (group->acquire_buffer(&buffer) != OK) {
          ++corrupt;
          return;
        }
        uint8_t* bytes = static_cast<uint8_t*>(buffer->data());
        // The mark wraps at 256 and two threads can arrive at the same one: thread 0 in round 31
        // and thread 1 in round 0 both write 31. The thread number stored in the metadata tells
        // them apart.
        uint8_t mark = uint8_t(t * 31 + round);
        memset(bytes, mark, kBufferSize);
        buffer->meta_data()->setInt32(kKeyWidth, t);
        // Invites other threads to run between the write and the check, when a shared buffer would
        // be overwritten.
        std::this_thread::yield();
        for (size_t i = 0; i < kBufferSize; ++i) {
          if (bytes[i] != mark) ++corrupt;
        }
        int32_t owner = -1;
        if (!buffer->meta_data()->findInt32(kKeyWidth, &owner) || owner != t) ++corrupt;
        // Half of the releases go through a second reference taken by a
        // pretend downstream holder.
        if (round % 2) {
          buffer->add_ref();
          buffer->release();
        }
        buffer->release();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(corrupt, 0);
}

// The owner destroys the group as soon as it sees the count reach 0, while
// the releasing thread may still be telling the group about it.
TEST(MediaBufferGroupTest, DestroyRightAfterAReleaseOnAnotherThread) {
  // The overlap depends on timing, so one round would prove little.
  for (int round = 0; round < 200; ++round) {
    auto group = makeGroup(1);
    MediaBuffer* buffer = nullptr;
    ASSERT_EQ(group->acquire_buffer(&buffer), OK);
    std::thread consumer([buffer] { buffer->release(); });
    while (buffer->refcount() != 0) std::this_thread::yield();
    // Comes before the join on purpose, because joining first would end the overlap with release
    // that this test is about.
    group.reset();
    consumer.join();
  }
}

TEST(MediaBufferGroupDeathTest, DestroyedWhileABufferIsHeldFails) {
  // The statement runs in a child process, so the failed check does not end the test program. One
  // of the two buffers is still held with a count of 1, hence "1 vs. 0".
  EXPECT_DEATH(
      {
        auto group = makeGroup(2);
        MediaBuffer* buffer = nullptr;
        group->acquire_buffer(&buffer);
        group.reset();
      },
      "CHECK_EQ\\(buffer->refcount\\(\\), 0\\) failed: 1 vs\\. 0");
}

}  // namespace
}  // namespace android
