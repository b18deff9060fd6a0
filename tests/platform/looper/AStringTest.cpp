/*
 * Checks a string class that stores its length: setting, appending, formatting and byte-wise
 * comparison, with null pointers taken as empty text.
 */
#include <gtest/gtest.h>

#include <looper/AString.h>

namespace android {
namespace {

TEST(AStringTest, SetAppendAndPrintf) {
  AString s;
  EXPECT_TRUE(s.empty());
  EXPECT_STREQ(s.c_str(), "");
  s.setTo("rtsp");
  s.append("://");
  s.append(AString("host"));
  // Appends only ":7236", which makes 4 + 3 + 4 + 5 = 16 characters.
  s.append(":7236/extra", 5);
  EXPECT_EQ(s, "rtsp://host:7236");
  EXPECT_EQ(s.size(), 16u);
  s.setTo("abcdef", 2);
  EXPECT_EQ(s, "ab");
  s.setTo(nullptr);
  s.append(nullptr);
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(AString(nullptr) == "");

  // The width of 5 with zero padding turns 12.5 into 012.5.
  AString formatted = AStringPrintf("%s=%d, %05.1f%%", "bitrate", 4000000, 12.5);
  EXPECT_EQ(formatted, "bitrate=4000000, 012.5%");
  // Longer than any small fixed buffer.
  EXPECT_EQ(AStringPrintf("%300s", "x").size(), 300u);
}

TEST(AStringTest, ComparesBytes) {
  AString a("abc"), b("abd"), prefix("ab");
  EXPECT_TRUE(a < b);
  // A string sorts after its own prefix.
  EXPECT_TRUE(prefix < a);
  EXPECT_TRUE(b > a);
  EXPECT_TRUE(a <= a && a >= a);
  EXPECT_TRUE(a == AString("abc"));
  EXPECT_TRUE(a != b);
  EXPECT_LT(a.compare(b), 0);
  EXPECT_EQ(a.compare(AString("abc")), 0);
  // An embedded NUL is part of the string.
  EXPECT_NE(AString("a\0b", 3), AString("a"));
}

}  // namespace
}  // namespace android
