// Allocator selection, closing and the not-implemented operations of the
// abstract codecs, through a codec derived from KVR::AudioCodec.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codec/base/AudioCodec.h"
#include "codec/base/ClassIdentity.h"
#include "codec/base/CodecParams.h"
#include "codec/base/DefaultMemoryAllocator.h"
#include "tests/codec/base/TestClasses.h"

namespace codectest {
namespace {

// Counts the destructions of its instances.
class CountedAllocator : public KVR::DefaultMemoryAllocator {
 public:
  explicit CountedAllocator(int* deaths) : mDeaths(deaths) {}
  ~CountedAllocator() override { ++*mDeaths; }

 private:
  // Not owned; the int must outlive the allocator, whose destructor writes to it.
  int* mDeaths;
};

// What the codec holds before the Init under test: nothing, an allocator it created itself, or one
// the caller supplied.
enum class Has { kNothing, kOwn, kCallers };
// What that Init is given: no record at all, or a record whose allocator is null, a different one,
// or the codec's own handed back.
enum class Record { kNone, kNullAllocator, kOther, kOwnItself };
enum class After { kNothing, kOwnNew, kOwnSame, kOwnKept, kOwnStoredNotOwned, kCallersKept, kOtherNotOwned };

struct SelectionCase {
  const char* label;
  Has has;
  Record record;
  KVR::Result result;
  After after;
};

// Each row brings a fresh codec into its starting state, calls Init once more and checks both the
// result and who owns the allocator afterwards. In "own, another" the first Init creates an
// allocator; the second, given &other, must return ResultBadParams and leave the first one in
// place and owned.
TEST(BaseCodecTest, AllocatorSelection) {
  const std::vector<SelectionCase> cases = {
      {"record null", Has::kNothing, Record::kNone, KVR::ResultNullPointer, After::kNothing},
      {"nothing, null", Has::kNothing, Record::kNullAllocator, KVR::ResultOk, After::kOwnNew},
      {"own, null", Has::kOwn, Record::kNullAllocator, KVR::ResultOk, After::kOwnSame},
      {"own, another", Has::kOwn, Record::kOther, KVR::ResultBadParams, After::kOwnKept},
      {"own, the own itself", Has::kOwn, Record::kOwnItself, KVR::ResultOk, After::kOwnStoredNotOwned},
      {"caller's A, null", Has::kCallers, Record::kNullAllocator, KVR::ResultBadParams, After::kCallersKept},
      {"caller's A, B", Has::kCallers, Record::kOther, KVR::ResultOk, After::kOtherNotOwned},
      {"nothing, A", Has::kNothing, Record::kOther, KVR::ResultOk, After::kOtherNotOwned},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Declared before the codec so that they are destroyed after it; the codec may still point to
    // one of them when its destructor runs.
    KVR::DefaultMemoryAllocator callers;
    KVR::DefaultMemoryAllocator other;
    TestAudioCodec codec;
    KVR::AACEncoderParams params;

    KVR::MemoryAllocator* own = nullptr;
    if (c.has == Has::kOwn) {
      // A new record has a null memoryAllocator, which makes Init create an allocator of its own.
      ASSERT_EQ(codec.Init(&params), KVR::ResultOk);
      own = codec.allocatorInUse();
      ASSERT_NE(own, nullptr);
    } else if (c.has == Has::kCallers) {
      params.memoryAllocator = &callers;
      ASSERT_EQ(codec.Init(&params), KVR::ResultOk);
    }

    // kNone also ends up with null here; it differs from kNullAllocator in the next call, which
    // passes no record.
    params.memoryAllocator = c.record == Record::kOther ? &other : c.record == Record::kOwnItself ? own : nullptr;
    EXPECT_EQ(codec.Init(c.record == Record::kNone ? nullptr : &params), c.result);

    KVR::MemoryAllocator* now = codec.allocatorInUse();
    switch (c.after) {
      case After::kNothing:
        EXPECT_EQ(now, nullptr);
        EXPECT_FALSE(codec.ownsAllocator());
        break;
      case After::kOwnNew:
        ASSERT_NE(now, nullptr);
        EXPECT_NE(KVR::CastTo<KVR::DefaultMemoryAllocator>(now), nullptr);
        EXPECT_TRUE(codec.ownsAllocator());
        break;
      case After::kOwnSame:
      case After::kOwnKept:
        EXPECT_EQ(now, own);
        EXPECT_TRUE(codec.ownsAllocator());
        break;
      case After::kOwnStoredNotOwned:
        // Same pointer, but ownership is gone: an allocator that arrives in a record counts as the
        // caller's, even if the codec made it.
        EXPECT_EQ(now, own);
        EXPECT_FALSE(codec.ownsAllocator());
        break;
      case After::kCallersKept:
        EXPECT_EQ(now, &callers);
        EXPECT_FALSE(codec.ownsAllocator());
        break;
      case After::kOtherNotOwned:
        EXPECT_EQ(now, &other);
        EXPECT_FALSE(codec.ownsAllocator());
        break;
    }
    // The codec gave up ownership of what it created; the test releases it.
    if (c.after == After::kOwnStoredNotOwned) {
      // Close runs while the allocator still exists. The codec's destructor runs after the delete,
      // so it must leave an allocator it does not own alone.
      codec.Close();
      delete own;
    }
  }
}

// The death count runs on through the whole test: 1 after the first block, 2 after the second, and
// still 2 after the third, where the allocator belongs to the caller.
TEST(BaseCodecTest, CloseDeletesAnOwnAllocatorOnce) {
  int deaths = 0;
  {
    TestAudioCodec codec;
    codec.adoptAllocator(new CountedAllocator(&deaths));
    EXPECT_EQ(codec.Close(), KVR::ResultOk);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(codec.allocatorInUse(), nullptr);
    EXPECT_FALSE(codec.ownsAllocator());
    // This second Close and the destructor after it must both find nothing left to delete.
    EXPECT_EQ(codec.Close(), KVR::ResultOk);
  }
  EXPECT_EQ(deaths, 1);

  // The destructor closes an own allocator too.
  {
    TestAudioCodec codec;
    codec.adoptAllocator(new CountedAllocator(&deaths));
  }
  EXPECT_EQ(deaths, 2);

  // A caller's allocator outlives the codec and stays referenced by Close.
  CountedAllocator callers(&deaths);
  {
    TestAudioCodec codec;
    KVR::AudioCodecParams params;
    params.memoryAllocator = &callers;
    ASSERT_EQ(codec.Init(&params), KVR::ResultOk);
    EXPECT_EQ(codec.Close(), KVR::ResultOk);
    EXPECT_EQ(codec.allocatorInUse(), &callers);
  }
  // callers is still in scope here, so a count of 3 would mean that the codec had deleted it.
  EXPECT_EQ(deaths, 2);
  KVR::MID mid = 0;
  // A successful Alloc shows that the allocator still works once the codec is gone.
  EXPECT_EQ(callers.Alloc(&mid, 16, 0, 16), KVR::ResultOk);
}

// A null argument is reported before the missing implementation, so the same operation gives
// ResultNullPointer for null and ResultNotImplemented for a valid pointer.
TEST(BaseCodecTest, NotImplementedOperations) {
  TestAudioCodec codec;
  KVR::AACEncoderParams params;
  EXPECT_EQ(codec.SetParams(nullptr), KVR::ResultNullPointer);
  EXPECT_EQ(codec.SetParams(&params), KVR::ResultNotImplemented);

  // Starts at a value other than -1, so that the check below proves GetDuration wrote to it
  // despite returning an error.
  float duration = 123.0f;
  EXPECT_EQ(codec.GetDuration(&duration), KVR::ResultNotImplemented);
  EXPECT_EQ(duration, -1.0f);
  EXPECT_EQ(codec.GetDuration(nullptr), KVR::ResultNullPointer);
}

}  // namespace
}  // namespace codectest
