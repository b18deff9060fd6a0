/*
 * Takes the property calls from unset keys through stored, refused and injected failing writes to
 * a cleared store. The steps build on one another: the history compared near the end holds each
 * property_set call made before it, in order. A set call added ahead of that comparison therefore
 * needs its own row in the expected table.
 */
#include <gtest/gtest.h>

#include <string>

#include <utils/Properties.h>
#include <utils/testing/Properties.h>

namespace android {
namespace {

// Returns a copy, so the result outlives the local buffer.
std::string get(const char* key, const char* def = "") {
  char value[PROPERTY_VALUE_MAX];
  property_get(key, value, def);
  return value;
}

TEST(PropertiesTest, GetSetAndHistory) {
  char value[PROPERTY_VALUE_MAX];
  // Unset key, default "false".
  EXPECT_EQ(property_get("qast.unset", value, "false"), 5);
  EXPECT_STREQ(value, "false");
  // A null default gives length 0 and still overwrites the "false" left in the buffer.
  EXPECT_EQ(property_get("qast.unset", value, nullptr), 0);
  EXPECT_STREQ(value, "");

  // Set "1", then get.
  EXPECT_EQ(property_set("qast.a", "1"), 0);
  EXPECT_EQ(get("qast.a"), "1");

  // 91 characters fit, 92 do not.
  std::string v91(91, 'x');
  std::string v92(92, 'y');
  EXPECT_EQ(property_set("qast.long", v91.c_str()), 0);
  EXPECT_EQ(get("qast.long"), v91);
  EXPECT_EQ(property_set("qast.long", v92.c_str()), -1);
  // A refused write leaves the earlier value in place.
  EXPECT_EQ(get("qast.long"), v91);
  EXPECT_EQ(property_set("", "1"), -1);
  EXPECT_EQ(property_set(nullptr, "1"), -1);

  // An injected failure.
  testing::failPropertySet("media.qast.enabled", -1);
  EXPECT_EQ(property_set("media.qast.enabled", "true"), -1);
  // The injected failure stores nothing, so the caller's default comes back.
  EXPECT_EQ(get("media.qast.enabled", "unset"), "unset");

  auto history = testing::propertyHistory();
  struct Expected {
    const char* key;
    std::string value;
    int result;
  } expected[] = {
      {"qast.a", "1", 0},     {"qast.long", v91, 0},          {"qast.long", v92, -1},
      {"", "1", -1},          {"", "1", -1},                  {"media.qast.enabled", "true", -1},
  };
  // Refused calls are recorded too: the 92-character value, both bad keys and the injected failure
  // each have a row with result -1.
  ASSERT_EQ(history.size(), std::size(expected));
  for (size_t i = 0; i < history.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(history[i].key, expected[i].key);
    EXPECT_EQ(history[i].value, expected[i].value);
    EXPECT_EQ(history[i].result, expected[i].result);
    if (i > 0) {
      EXPECT_GT(history[i].sequence, history[i - 1].sequence);
    }
  }

  // Seeding leaves no history; a long stored value is cut to 91 characters.
  testing::setProperty("qast.seeded", std::string(100, 'z'));
  EXPECT_EQ(get("qast.seeded"), std::string(91, 'z'));
  EXPECT_EQ(testing::propertyHistory().size(), std::size(expected));
  // Clearing drops the stored values and the history together.
  testing::clearProperties();
  EXPECT_EQ(get("qast.a", "gone"), "gone");
  EXPECT_TRUE(testing::propertyHistory().empty());
}

}  // namespace
}  // namespace android
