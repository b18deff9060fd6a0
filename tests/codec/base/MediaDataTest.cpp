// The media descriptor: its guarded window over a buffer, the clearing
// rules, moving data between descriptors and sharing by assignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "codec/base/MediaData.h"

namespace codectest {
namespace {

// Position is the distance of the data from the start of the buffer. With a null buffer it has to
// be 0, since adding anything else to a null pointer is undefined.
void expectWindow(const KVR::MediaData& d, const uint8_t* buffer, size_t position, unsigned size) {
  EXPECT_EQ(d.GetBufferPointer(), buffer);
  EXPECT_EQ(d.GetDataPointer(), buffer + position);
  EXPECT_EQ(d.GetDataSize(), size);
}

enum class Op { kSetDataSize, kMove };

// Each step starts from the window the previous one left, so the order of the table matters. A
// refused step repeats the position and size of the step before it, which shows that a failure
// changes nothing.
struct WindowStep {
  const char* label;
  Op op;
  // The type is wide enough for the extreme offsets of a move; for a data size it is narrowed to
  // unsigned.
  int64_t arg;
  KVR::Result result;
  size_t position;  // afterwards
  unsigned size;    // afterwards
};

TEST(MediaDataTest, WindowOverAHundredBytes) {
  KVR::MediaData empty;
  // Without a buffer even a size of 0 is refused.
  EXPECT_EQ(empty.SetDataSize(0), KVR::ResultNullPointer);

  // From position 40, adding kMax would overflow int64_t, and kMin has no positive counterpart in
  // that type. Both offsets must be refused without such arithmetic.
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  // SetDataSize is limited by the room behind the position: at 40 that is 100 - 40 = 60. A move
  // keeps the end of the data fixed, so going back 10 turns 40 and 60 into 30 and 70. A forward
  // move is limited by the data, not the buffer: with 20 bytes at 40, moving 30 fails although 70
  // is still inside.
  const std::vector<WindowStep> steps = {
      {"the whole buffer", Op::kSetDataSize, 100, KVR::ResultOk, 0, 100},
      {"one byte more", Op::kSetDataSize, 101, KVR::ResultFailed, 0, 100},
      {"move 40", Op::kMove, 40, KVR::ResultOk, 40, 60},
      {"the room left", Op::kSetDataSize, 60, KVR::ResultOk, 40, 60},
      {"one more than the room", Op::kSetDataSize, 61, KVR::ResultFailed, 40, 60},
      {"back 10", Op::kMove, -10, KVR::ResultOk, 30, 70},
      {"on 10", Op::kMove, 10, KVR::ResultOk, 40, 60},
      {"before the buffer", Op::kMove, -41, KVR::ResultFailed, 40, 60},
      {"the largest offset", Op::kMove, kMax, KVR::ResultFailed, 40, 60},
      {"the smallest offset", Op::kMove, kMin, KVR::ResultFailed, 40, 60},
      {"shrink the data", Op::kSetDataSize, 20, KVR::ResultOk, 40, 20},
      {"past the data, inside the buffer", Op::kMove, 30, KVR::ResultFailed, 40, 20},
      {"the whole data", Op::kSetDataSize, 60, KVR::ResultOk, 40, 60},
      {"to exactly the end", Op::kMove, 60, KVR::ResultOk, 100, 0},
      {"one byte further", Op::kMove, 1, KVR::ResultFailed, 100, 0},
      {"no data at the end", Op::kSetDataSize, 0, KVR::ResultOk, 100, 0},
      {"data at the end", Op::kSetDataSize, 1, KVR::ResultFailed, 100, 0},
      {"back to the start", Op::kMove, -100, KVR::ResultOk, 0, 100},
  };
  uint8_t buffer[100];
  KVR::MediaData d;
  ASSERT_EQ(d.SetBufferPointer(buffer, sizeof buffer), KVR::ResultOk);
  // Setting a buffer gives it no data yet; the window starts out empty at position 0.
  expectWindow(d, buffer, 0, 0);
  EXPECT_EQ(d.GetBufferSize(), 100u);
  for (const WindowStep& s : steps) {
    SCOPED_TRACE(s.label);
    const KVR::Result r =
        s.op == Op::kSetDataSize ? d.SetDataSize(static_cast<unsigned>(s.arg)) : d.MoveDataPointer(s.arg);
    EXPECT_EQ(r, s.result);
    expectWindow(d, buffer, s.position, s.size);
  }
}

TEST(MediaDataTest, ClearingRules) {
  uint8_t buffer[100];
  // The data size has to be set before the move, because a move cannot go past the data. The
  // window ends up at position 10 with 40 bytes. The attributes come last, since setting the
  // buffer clears attribute1.
  auto filled = [&](KVR::MediaData& d) {
    d.SetBufferPointer(buffer, sizeof buffer);
    d.SetDataSize(50);
    d.MoveDataPointer(10);
    d.attribute1 = 1;
    d.attribute2 = 2;
    d.attribute3 = 3;
    d.ptsStart = 4.0;
    d.ptsEnd = 5.0;
  };

  KVR::MediaData d;
  EXPECT_EQ(d.ptsStart, -1.0);
  EXPECT_EQ(d.ptsEnd, 0.0);
  EXPECT_EQ(d.bufferPointer, nullptr);
  EXPECT_FALSE(d.ownsBuffer);

  filled(d);
  // Reset keeps the buffer and its size but empties the window and restores the initial times. Of
  // the three attributes only attribute2 survives.
  EXPECT_EQ(d.Reset(), KVR::ResultOk);
  expectWindow(d, buffer, 0, 0);
  EXPECT_EQ(d.GetBufferSize(), 100u);
  EXPECT_EQ(d.ptsStart, -1.0);
  EXPECT_EQ(d.ptsEnd, 0.0);
  EXPECT_EQ(d.attribute1, 0u);
  EXPECT_EQ(d.attribute2, 2u);
  EXPECT_EQ(d.attribute3, 0u);

  filled(d);
  // Close is the reverse of Reset: it lets go of the buffer but leaves the times and attribute3 as
  // they were.
  EXPECT_EQ(d.Close(), KVR::ResultOk);
  expectWindow(d, nullptr, 0, 0);
  EXPECT_EQ(d.GetBufferSize(), 0u);
  EXPECT_EQ(d.attribute1, 0u);
  EXPECT_EQ(d.attribute2, 2u);
  EXPECT_EQ(d.attribute3, 3u);
  EXPECT_EQ(d.ptsStart, 4.0);
  EXPECT_EQ(d.ptsEnd, 5.0);

  // Re-pointing clears only attribute1 of the carried words.
  filled(d);
  uint8_t other[8];
  EXPECT_EQ(d.SetBufferPointer(other, sizeof other), KVR::ResultOk);
  expectWindow(d, other, 0, 0);
  EXPECT_EQ(d.attribute1, 0u);
  EXPECT_EQ(d.attribute3, 3u);
  EXPECT_EQ(d.ptsStart, 4.0);

  filled(d);
  // Asking for 0 bytes succeeds and leaves the descriptor with no buffer, so a caller cannot take
  // ResultOk as proof of a usable pointer.
  EXPECT_EQ(d.Alloc(0), KVR::ResultOk);
  expectWindow(d, nullptr, 0, 0);
  EXPECT_FALSE(d.ownsBuffer);
  EXPECT_EQ(d.attribute3, 3u);

  filled(d);
  EXPECT_EQ(d.Alloc(64), KVR::ResultOk);
  ASSERT_NE(d.GetBufferPointer(), nullptr);
  // The descriptor was pointing at the caller's array, which it does not own. Alloc must replace
  // that pointer without trying to free it.
  EXPECT_NE(d.GetBufferPointer(), buffer);
  expectWindow(d, d.GetBufferPointer(), 0, 0);
  EXPECT_EQ(d.GetBufferSize(), 64u);
  EXPECT_TRUE(d.ownsBuffer);
  EXPECT_EQ(d.attribute1, 0u);
  // The owned buffer is released by the next re-pointing (LSan checks).
  EXPECT_EQ(d.Alloc(32), KVR::ResultOk);
  EXPECT_EQ(d.SetBufferPointer(buffer, 10), KVR::ResultOk);
  EXPECT_FALSE(d.ownsBuffer);
  // The test ends with an owned buffer, so the destructor is the last chance to release it.
  EXPECT_EQ(d.Alloc(16), KVR::ResultOk);
}

TEST(MediaDataTest, MoveDataToMovesWhatFits) {
  uint8_t source[40];
  for (int i = 0; i < 40; ++i) source[i] = static_cast<uint8_t>(i);
  uint8_t target[20];
  memset(target, 0xEE, sizeof target);

  KVR::MediaData in;
  in.SetBufferPointer(source, sizeof source);
  in.SetDataSize(30);
  in.ptsStart = 1.5;
  in.ptsEnd = 2.5;
  in.attribute1 = 7;
  in.attribute2 = 8;
  in.attribute3 = 9;

  KVR::MediaData out;
  out.SetBufferPointer(target, sizeof target);
  // The target already holds 10 bytes, so new data is appended at offset 10 and must leave the
  // 0xEE bytes in front of it alone.
  out.SetDataSize(10);
  // 10 bytes of room for 30 of data.
  EXPECT_EQ(in.MoveDataTo(&out), KVR::ResultOk);
  EXPECT_EQ(out.GetDataSize(), 20u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(target[10 + i], i);
  EXPECT_EQ(target[0], 0xEE);
  // The source advances by the 10 bytes that were taken, leaving 30 - 10 = 20 for a later call.
  expectWindow(in, source, 10, 20);
  EXPECT_EQ(out.ptsStart, 1.5);
  EXPECT_EQ(out.ptsEnd, 2.5);
  EXPECT_EQ(out.attribute1, 7u);
  // attribute2 is not carried over: the source has 8 and the target keeps its 0. The times and the
  // other two attributes do travel.
  EXPECT_EQ(out.attribute2, 0u);
  EXPECT_EQ(out.attribute3, 9u);

  // No room: nothing moves, the times still do.
  in.ptsStart = 3.5;
  in.ptsEnd = 4.5;
  EXPECT_EQ(in.MoveDataTo(&out), KVR::ResultOk);
  EXPECT_EQ(out.GetDataSize(), 20u);
  expectWindow(in, source, 10, 20);
  EXPECT_EQ(out.ptsStart, 3.5);
  EXPECT_EQ(out.ptsEnd, 4.5);

  // Within one buffer the ranges may overlap.
  uint8_t shared[16];
  for (int i = 0; i < 16; ++i) shared[i] = static_cast<uint8_t>(i);
  KVR::MediaData tail;
  tail.SetBufferPointer(shared, sizeof shared);
  tail.SetDataSize(16);
  tail.MoveDataPointer(2);
  KVR::MediaData head;
  // The head descriptor covers the first 12 bytes of the array and the tail holds 14 bytes from
  // offset 2, so 12 bytes move down by 2 over part of themselves. A copy that cannot handle
  // overlap could corrupt them; afterwards shared[0] is 2 and shared[11] is 13.
  head.SetBufferPointer(shared, 12);
  EXPECT_EQ(tail.MoveDataTo(&head), KVR::ResultOk);
  EXPECT_EQ(head.GetDataSize(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(shared[i], i + 2);

  KVR::MediaData none;
  // A source without a buffer has a result of its own, while a null target and a target without a
  // buffer give the same one.
  EXPECT_EQ(none.MoveDataTo(&out), KVR::ResultNotInitialized);
  EXPECT_EQ(in.MoveDataTo(nullptr), KVR::ResultNullPointer);
  EXPECT_EQ(in.MoveDataTo(&none), KVR::ResultNullPointer);
}

TEST(MediaDataTest, CopiesShareTheBufferWithoutOwningIt) {
  KVR::MediaData original;
  ASSERT_EQ(original.Alloc(64), KVR::ResultOk);
  original.SetDataSize(20);
  original.attribute2 = 5;
  original.ptsStart = 9.0;
  uint8_t* owned = original.GetBufferPointer();

  {
    KVR::MediaData copy;
    copy = original;
    EXPECT_EQ(copy.GetBufferPointer(), owned);
    EXPECT_EQ(copy.GetDataSize(), 20u);
    EXPECT_EQ(copy.attribute2, 5u);
    EXPECT_EQ(copy.ptsStart, 9.0);
    // Ownership stays with the original. If the copy took it over as well, the Close below would
    // free the buffer and the original would be left with a dangling pointer.
    EXPECT_FALSE(copy.ownsBuffer);
    EXPECT_EQ(copy.Close(), KVR::ResultOk);
  }
  {
    // The copy constructor follows the same rule as assignment, and the copy's destructor must
    // leave the buffer alone.
    const KVR::MediaData constructed(original);
    EXPECT_EQ(constructed.GetBufferPointer(), owned);
    EXPECT_FALSE(constructed.ownsBuffer);
  }
  KVR::MediaData& alias = original;
  // Self-assignment must keep the ownership flag. Treated like any other copy it would clear the
  // flag, and nobody would free the buffer.
  original = alias;
  EXPECT_TRUE(original.ownsBuffer);
  EXPECT_EQ(original.GetBufferPointer(), owned);
  // Still the original's: writing to it is fine under ASan.
  memset(owned, 0, 64);
}

}  // namespace
}  // namespace codectest
