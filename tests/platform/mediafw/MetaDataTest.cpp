/*
 * Tests MetaData as a map from a key to one typed value. The helpers store a fixed value of a
 * chosen type, query the key with four typed finds and check that just the matching one succeeds.
 * The tests use them to show that types do not convert into each other and that a set replaces
 * both value and type. The rest covers string ownership, removal, copying and the numeric key
 * codes.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <mediafw/MetaData.h>

namespace android {
namespace {

// Serves only as an address to store and compare.
int gObject;

enum class Kind { Int32, Int64, CString, Pointer };

// The flags say which finds succeeded, and a value counts only when its flag is set.
struct Found {
  bool int32 = false, int64 = false, cstring = false, pointer = false;
  int32_t i32 = 0;
  int64_t i64 = 0;
  std::string str;
  void* ptr = nullptr;
};

Found findAll(const sp<MetaData>& meta, uint32_t key) {
  Found f;
  const char* s = nullptr;
  f.int32 = meta->findInt32(key, &f.i32);
  f.int64 = meta->findInt64(key, &f.i64);
  f.cstring = meta->findCString(key, &s);
  // Without a match s is still null, from which a std::string must not be built. The copy also
  // keeps the text usable after the metadata changes or goes away.
  if (f.cstring) f.str = s;
  f.pointer = meta->findPointer(key, &f.ptr);
  return f;
}

void setAs(const sp<MetaData>& meta, uint32_t key, Kind kind) {
  switch (kind) {
    case Kind::Int32: meta->setInt32(key, -7); break;
    // Needs 33 bits, so a value cut to 32 bits would come back as 0x23456789 and fail.
    case Kind::Int64: meta->setInt64(key, 0x123456789LL); break;
    case Kind::CString: meta->setCString(key, "audio/raw"); break;
    case Kind::Pointer: meta->setPointer(key, &gObject); break;
  }
}

// Checks all four flags, so a find that also accepts another type's value fails here even if the
// right find works.
void expectOnly(const Found& f, Kind kind) {
  EXPECT_EQ(f.int32, kind == Kind::Int32);
  EXPECT_EQ(f.int64, kind == Kind::Int64);
  EXPECT_EQ(f.cstring, kind == Kind::CString);
  EXPECT_EQ(f.pointer, kind == Kind::Pointer);
  switch (kind) {
    case Kind::Int32: EXPECT_EQ(f.i32, -7); break;
    case Kind::Int64: EXPECT_EQ(f.i64, 0x123456789LL); break;
    case Kind::CString: EXPECT_EQ(f.str, "audio/raw"); break;
    case Kind::Pointer: EXPECT_EQ(f.ptr, &gObject); break;
  }
}

const Kind kKinds[] = {Kind::Int32, Kind::Int64, Kind::CString, Kind::Pointer};

TEST(MetaDataTest, EachTypeIsFoundOnlyByItsOwnFind) {
  for (Kind kind : kKinds) {
    SCOPED_TRACE(int(kind));
    sp<MetaData> meta = new MetaData;
    setAs(meta, kKeyTime, kind);
    expectOnly(findAll(meta, kKeyTime), kind);
    // Another key stays absent for every find.
    Found other = findAll(meta, kKeyDuration);
    EXPECT_FALSE(other.int32 || other.int64 || other.cstring || other.pointer);
  }
}

TEST(MetaDataTest, SetReplacesValueAndType) {
  for (Kind first : kKinds) {
    // Runs all 16 pairs, including a type replaced by itself. A value left over from the first set
    // would make a second find succeed.
    for (Kind second : kKinds) {
      SCOPED_TRACE(::testing::Message() << int(first) << " then " << int(second));
      sp<MetaData> meta = new MetaData;
      setAs(meta, kKeyWidth, first);
      setAs(meta, kKeyWidth, second);
      expectOnly(findAll(meta, kKeyWidth), second);
    }
  }
  sp<MetaData> meta = new MetaData;
  // The result tells whether the key already had a value: false for the first set, true for the
  // second, even though the type changes.
  EXPECT_FALSE(meta->setInt32(kKeyHeight, 1));
  EXPECT_TRUE(meta->setInt64(kKeyHeight, 2));
}

TEST(MetaDataTest, CStringIsCopied) {
  char text[] = "video/avc";
  sp<MetaData> meta = new MetaData;
  meta->setCString(kKeyMIMEType, text);
  // Overwrites the caller's array after the set. Both texts have 9 characters, so the new one
  // fits.
  strcpy(text, "XXXXX/XXX");
  const char* found = nullptr;
  ASSERT_TRUE(meta->findCString(kKeyMIMEType, &found));
  EXPECT_STREQ(found, "video/avc");
  EXPECT_NE(found, text);
}

TEST(MetaDataTest, RemoveAndClear) {
  sp<MetaData> meta = new MetaData;
  meta->setInt32(kKeySampleRate, 48000);
  meta->setInt32(kKeyChannelCount, 2);
  meta->setCString(kKeyMIMEType, "audio/raw");

  EXPECT_TRUE(meta->remove(kKeySampleRate));
  // The key is already gone, so the second removal reports false and does no harm.
  EXPECT_FALSE(meta->remove(kKeySampleRate));
  int32_t v = 0;
  EXPECT_FALSE(meta->findInt32(kKeySampleRate, &v));
  EXPECT_TRUE(meta->findInt32(kKeyChannelCount, &v));
  EXPECT_EQ(v, 2);

  meta->clear();
  const char* s = nullptr;
  EXPECT_FALSE(meta->findInt32(kKeyChannelCount, &v));
  EXPECT_FALSE(meta->findCString(kKeyMIMEType, &s));
}

TEST(MetaDataTest, CopyIsIndependent) {
  sp<MetaData> meta = new MetaData;
  meta->setInt64(kKeyDuration, 1000000);
  meta->setCString(kKeyDecoderComponent, "first");

  sp<MetaData> copy = new MetaData(*meta);
  // The copy starts its own reference count rather than inheriting one, so each object is held by
  // just the one sp here.
  EXPECT_EQ(copy->getStrongCount(), 1);
  EXPECT_EQ(meta->getStrongCount(), 1);
  // From here each side is changed in ways the other must not see: the copy gets a new string and
  // an extra key, and the original loses its duration.
  copy->setCString(kKeyDecoderComponent, "second");
  copy->setInt32(kKeyBitRate, 5000000);
  meta->remove(kKeyDuration);

  const char* s = nullptr;
  int64_t d = 0;
  int32_t b = 0;
  ASSERT_TRUE(meta->findCString(kKeyDecoderComponent, &s));
  EXPECT_STREQ(s, "first");
  EXPECT_FALSE(meta->findInt32(kKeyBitRate, &b));
  // Still found in the copy although the original removed it after the copy was made.
  ASSERT_TRUE(copy->findInt64(kKeyDuration, &d));
  EXPECT_EQ(d, 1000000);
  ASSERT_TRUE(copy->findCString(kKeyDecoderComponent, &s));
  EXPECT_STREQ(s, "second");
}

// The codes as published, big-endian, first character in the top byte.
TEST(MetaDataTest, KeyCodes) {
  // The codes are written out as numbers, so a changed key constant fails here instead of changing
  // both sides of the comparison.
  const struct {
    uint32_t key;
    uint32_t code;
  } kCases[] = {
      {kKeyMIMEType, 0x6D696D65},     {kKeyWidth, 0x77696474},
      {kKeyHeight, 0x68656967},       {kKeyColorFormat, 0x636F6C66},
      {kKeyTime, 0x74696D65},         {kKeyDuration, 0x64757261},
      {kKeySampleRate, 0x73727465},   {kKeyChannelCount, 0x2363686E},
      {kKeyMaxInputSize, 0x696E7053}, {kKeyBitRate, 0x62727465},
      {kKeyDecoderComponent, 0x64656343}, {kKeyIsSyncFrame, 0x73796E63},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.key, c.code);
}

}  // namespace
}  // namespace android
