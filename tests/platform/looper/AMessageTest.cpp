/*
 * Checks the typed fields of a message: storing and finding them, string lengths, copying,
 * clearing, and how long a field keeps its object alive. The type test sets a table of setters
 * against a table of finders, all working on the field "f", and expects a hit only where the two
 * names agree. The lifetime tests store a tracked object that raises a flag when it is destroyed.
 * No looper runs here, so the flag can be read right after the last reference goes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <looper/ABuffer.h>
#include <looper/AMessage.h>
#include <looper/AString.h>

#include "tests/platform/looper/LooperTestSupport.h"

namespace android {
namespace {

using looper_test::Tracked;

// One case per field type: how to store a value, and whether each find sees
// it (and with the stored value).
struct FieldType {
  // Compared as text with the names in the finder table, so both tables must spell a type the same
  // way.
  const char* name;
  // Must store the very value that the finder of the same name expects.
  std::function<void(AMessage*)> set;
};

// Only its address is used, as the value of the pointer field.
int gPointee;

// Whether the find of one type sees field "f"; a hit must carry the value.
template <typename T>
bool findsAs(const AMessage* m, bool (AMessage::*find)(const char*, T*) const, const T& expected) {
  // Starts as zero, null or empty. All expected values differ from that, so a find that reports a
  // hit without writing the value fails the comparison.
  T value{};
  bool found = (m->*find)("f", &value);
  if (found) {
    // For strong pointers this compares addresses: the same object has to come back, not an equal
    // one.
    EXPECT_TRUE(value == expected);
  }
  return found;
}

// Builds one find per field type. The lambdas capture the three references by value, so the table
// keeps its objects alive by itself.
std::vector<std::pair<const char*, std::function<bool(const AMessage*)>>> finders(
    const sp<RefBase>& object, const sp<ABuffer>& buffer, const sp<AMessage>& message) {
  return {
      {"int32", [](const AMessage* m) { return findsAs(m, &AMessage::findInt32, int32_t(-7)); }},
      {"int64",
       [](const AMessage* m) { return findsAs(m, &AMessage::findInt64, int64_t(1) << 40); }},
      {"size", [](const AMessage* m) { return findsAs(m, &AMessage::findSize, size_t(12345)); }},
      {"pointer",
       [](const AMessage* m) {
         // The cast makes T void*, as the out parameter of findPointer requires. With a plain int*
         // the two deductions of T would conflict.
         return findsAs(m, &AMessage::findPointer, static_cast<void*>(&gPointee));
       }},
      {"string", [](const AMessage* m) { return findsAs(m, &AMessage::findString, AString("text")); }},
      {"object", [object](const AMessage* m) { return findsAs(m, &AMessage::findObject, object); }},
      {"buffer", [buffer](const AMessage* m) { return findsAs(m, &AMessage::findBuffer, buffer); }},
      {"message",
       [message](const AMessage* m) { return findsAs(m, &AMessage::findMessage, message); }},
  };
}

// Tries eight setters against eight finders. Of the 64 pairs, just the 8 with equal names may
// succeed.
TEST(AMessageTest, EachFieldIsFoundOnlyByTheFindOfItsType) {
  std::atomic<bool> destroyed{false};
  sp<RefBase> object = new Tracked(&destroyed);
  sp<ABuffer> buffer = new ABuffer(4);
  sp<AMessage> message = new AMessage;
  // The int64 value, 1 << 40, doesn't fit into 32 bits, so a field cut to 32 bits would show.
  const std::vector<FieldType> types = {
      {"int32", [](AMessage* m) { m->setInt32("f", -7); }},
      {"int64", [](AMessage* m) { m->setInt64("f", int64_t(1) << 40); }},
      {"size", [](AMessage* m) { m->setSize("f", 12345); }},
      {"pointer", [](AMessage* m) { m->setPointer("f", &gPointee); }},
      {"string", [](AMessage* m) { m->setString("f", "text"); }},
      {"object", [&](AMessage* m) { m->setObject("f", object); }},
      {"buffer", [&](AMessage* m) { m->setBuffer("f", buffer); }},
      {"message", [&](AMessage* m) { m->setMessage("f", message); }},
  };
  auto finds = finders(object, buffer, message);
  // Catches a type that was added to only one of the tables.
  ASSERT_EQ(finds.size(), types.size());
  for (const FieldType& type : types) {
    // Stored over a field of another type, so the set must replace the type too.
    sp<AMessage> msg = new AMessage;
    // The field starts as an int32, except in the int32 case, which needs a different type to
    // replace.
    if (std::string(type.name) == "int32") {
      msg->setInt64("f", 99);
    } else {
      msg->setInt32("f", 99);
    }
    type.set(msg.get());
    EXPECT_TRUE(msg->contains("f"));
    EXPECT_FALSE(msg->contains("g"));
    for (const auto& find : finds) {
      // Checks hits and misses alike: the find must succeed when the names agree and fail when
      // they don't.
      EXPECT_EQ(find.second(msg.get()), std::string(find.first) == type.name)
          << "stored " << type.name << ", found as " << find.first;
    }
  }
}

TEST(AMessageTest, StringsTakeTheirLength) {
  sp<AMessage> msg = new AMessage;
  // Takes the first three bytes only, giving "abc".
  msg->setString("cut", "abcdef", 3);
  msg->setString("whole", "abcdef");
  // A null pointer is stored as an empty string; the field exists and can be found.
  msg->setString("null", nullptr);
  // Three bytes with a NUL in the middle. The size of 3 checked below shows that the copy doesn't
  // end at the NUL.
  msg->setString("astring", AString("x\0y", 3));
  AString v;
  ASSERT_TRUE(msg->findString("cut", &v));
  EXPECT_EQ(v, "abc");
  ASSERT_TRUE(msg->findString("whole", &v));
  EXPECT_EQ(v, "abcdef");
  ASSERT_TRUE(msg->findString("null", &v));
  EXPECT_TRUE(v.empty());
  ASSERT_TRUE(msg->findString("astring", &v));
  EXPECT_EQ(v.size(), 3u);
}

TEST(AMessageTest, ClearAndDup) {
  std::atomic<bool> destroyed{false};
  // The what value of 42 belongs to the message, not to its fields, so it survives both dup and
  // clear.
  sp<AMessage> msg = new AMessage(42, nullptr);
  msg->setInt32("a", 1);
  msg->setObject("obj", new Tracked(&destroyed));
  msg->setString("s", "one");

  // The copy has its own set of fields, so setting "a" or "s" in it leaves the original alone. An
  // object field is shared: both messages refer to the same object.
  sp<AMessage> copy = msg->dup();
  EXPECT_EQ(copy->what(), 42u);
  copy->setInt32("a", 2);
  copy->setString("s", "two");
  int32_t a = 0;
  ASSERT_TRUE(msg->findInt32("a", &a));
  EXPECT_EQ(a, 1);
  AString s;
  ASSERT_TRUE(msg->findString("s", &s));
  EXPECT_EQ(s, "one");
  sp<RefBase> original, copied;
  ASSERT_TRUE(msg->findObject("obj", &original));
  ASSERT_TRUE(copy->findObject("obj", &copied));
  EXPECT_EQ(original, copied);
  // These locals hold references too. Left in place, they would keep the object alive after the
  // copy is gone, and the last check would fail.
  original.clear();
  copied.clear();

  msg->clear();
  EXPECT_FALSE(msg->contains("a"));
  EXPECT_FALSE(msg->contains("obj"));
  EXPECT_EQ(msg->what(), 42u);
  EXPECT_FALSE(destroyed);  // the copy still holds it
  copy.clear();
  EXPECT_TRUE(destroyed);
}

// Runs three kinds of field through three ways of release, nine cases in all. Each time the
// message is the last holder, directly or through a buffer or inner message.
TEST(AMessageTest, ObjectFieldsHoldTheirObjectsUntilReplacedOrGone) {
  enum class Kind { kObject, kBuffer, kMessage };
  enum class Release { kReplace, kClear, kDestroy };
  for (Kind kind : {Kind::kObject, Kind::kBuffer, Kind::kMessage}) {
    for (Release release : {Release::kReplace, Release::kClear, Release::kDestroy}) {
      SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " release " << int(release));
      std::atomic<bool> destroyed{false};
      sp<AMessage> msg = new AMessage;
      {
        // A buffer or message is tracked through its meta or field.
        sp<RefBase> tracked = new Tracked(&destroyed);
        if (kind == Kind::kObject) {
          msg->setObject("f", tracked);
        } else if (kind == Kind::kBuffer) {
          sp<ABuffer> buffer = new ABuffer(8);
          buffer->meta()->setObject("t", tracked);
          msg->setBuffer("f", buffer);
        } else {
          sp<AMessage> inner = new AMessage;
          inner->setObject("t", tracked);
          msg->setMessage("f", inner);
        }
      }
      EXPECT_FALSE(destroyed);
      if (release == Release::kReplace) {
        // A set under the same name replaces the field whatever its type, which releases the old
        // object.
        msg->setInt32("f", 0);
      } else if (release == Release::kClear) {
        msg->clear();
      } else {
        msg.clear();
      }
      EXPECT_TRUE(destroyed);
    }
  }
}

}  // namespace
}  // namespace android
