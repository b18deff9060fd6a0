/*
 * Checks that a buffer exposes a movable range over fixed storage, which it either allocates
 * itself or borrows from the caller. Changing the range moves data() and size() but never base()
 * or capacity(). Metadata belongs to the buffer as one shared message, and a range that leaves the
 * capacity ends the process.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <looper/ABuffer.h>
#include <looper/AMessage.h>

namespace android {
namespace {

TEST(ABufferTest, OwnedBufferRangeAndData) {
  sp<ABuffer> buffer = new ABuffer(16);
  EXPECT_EQ(buffer->capacity(), 16u);
  EXPECT_EQ(buffer->size(), 16u);
  EXPECT_EQ(buffer->offset(), 0u);
  EXPECT_EQ(buffer->data(), buffer->base());
  for (int i = 0; i < 16; ++i) buffer->base()[i] = uint8_t(i);

  buffer->setRange(3, 5);
  EXPECT_EQ(buffer->offset(), 3u);
  EXPECT_EQ(buffer->size(), 5u);
  EXPECT_EQ(buffer->data(), buffer->base() + 3);
  EXPECT_EQ(buffer->data()[0], 3);

  // The edges of the capacity are inside it.
  buffer->setRange(16, 0);
  // This address is one past the end: fine to compare, but not to read.
  EXPECT_EQ(buffer->data(), buffer->base() + 16);
  buffer->setRange(0, 16);
  EXPECT_EQ(buffer->size(), 16u);
}

TEST(ABufferTest, WrappedBytesAreNeverFreed) {
  uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  {
    sp<ABuffer> buffer = new ABuffer(bytes, sizeof(bytes));
    EXPECT_EQ(buffer->base(), bytes);
    EXPECT_EQ(buffer->capacity(), 8u);
    EXPECT_EQ(buffer->size(), 8u);
    buffer->setRange(2, 4);
    // Writes through to bytes[2], as wrapping makes no copy.
    buffer->data()[0] = 0xAA;
  }
  // A free of these stack bytes would have been reported by the sanitizer.
  EXPECT_EQ(bytes[2], 0xAA);
  EXPECT_EQ(bytes[7], 8);
}

TEST(ABufferTest, MetaIsOneMessagePerBuffer) {
  sp<ABuffer> buffer = new ABuffer(1);
  sp<AMessage> meta = buffer->meta();
  ASSERT_NE(meta, nullptr);
  meta->setInt64("timeUs", 1234);
  EXPECT_EQ(buffer->meta(), meta);
  int64_t t = 0;
  EXPECT_TRUE(buffer->meta()->findInt64("timeUs", &t));
  EXPECT_EQ(t, 1234);
  // meta is still held here, so the second message cannot occupy the same address.
  EXPECT_NE(sp<ABuffer>(new ABuffer(1))->meta(), meta);
}

TEST(ABufferDeathTest, RangeOutsideTheCapacityIsFatal) {
  struct Case {
    size_t offset;
    size_t size;
  };
  // The last case would wrap around if the end were computed as a sum.
  const Case cases[] = {{17, 0}, {0, 17}, {10, 7}, {1, SIZE_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "+" << c.size);
    // The statement runs in a child process, so the loop goes on to the next case.
    EXPECT_DEATH(
        {
          sp<ABuffer> buffer = new ABuffer(16);
          buffer->setRange(c.offset, c.size);
        },
        "CHECK\\(.*\\) failed\\.");
  }
}

}  // namespace
}  // namespace android
