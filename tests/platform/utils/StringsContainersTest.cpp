/*
 * Pins down results that callers of the string, container and path helpers depend on, such as
 * return codes, ordering, duplicates and text conversion. A failed lookup has two forms: find and
 * the index lookups return a negative code, while valueFor on a missing key ends the process. The
 * tests use local values, except the path test, which changes the QAST_SYSROOT environment
 * variable and restores it.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include <utils/KeyedVector.h>
#include <utils/List.h>
#include <utils/SortedVector.h>
#include <utils/String16.h>
#include <utils/String8.h>
#include <utils/SystemPath.h>
#include <utils/Vector.h>

namespace android {
namespace {

TEST(String8Test, FindFormatAndCompare) {
  String8 addr("127.0.0.1:7236");
  EXPECT_EQ(addr.find(":"), 9);
  EXPECT_EQ(String8("host").find(":"), -1);
  // The search includes its start offset: the 7 at index 2 is passed over and the one at 10 is
  // found. A start beyond the end finds nothing.
  EXPECT_EQ(addr.find("7", 10), 10);
  EXPECT_EQ(addr.find("x", 100), -1);

  String8 s = String8::format("%s-%d", "a", 7);
  s.appendFormat("/%03d", 5);
  s.append("!");
  EXPECT_STREQ(s.string(), "a-7/005!");
  EXPECT_EQ(s.length(), 8u);
  EXPECT_TRUE(String8().isEmpty());
  EXPECT_TRUE(String8("abc", 2) == String8("ab"));
  EXPECT_TRUE(String8("a") < String8("b"));
  const char* p = s;
  EXPECT_STREQ(p, "a-7/005!");
}

TEST(String16Test, Utf8RoundTrip) {
  const char* name = "com.exämple.display\xF0\x9F\x93\xBA";
  String16 wide(name);
  EXPECT_EQ(String8(wide), String8(name));
  EXPECT_EQ(wide, String16(String8(name)));
  // Sizes count UTF-16 units. The "ä" takes two bytes but one unit, hence - 1, and the final
  // four-byte character takes a surrogate pair, hence + 2: 20 - 1 + 2 = 21.
  EXPECT_EQ(wide.size(), std::string("com.exämple.display").size() - 1 + 2);
}

TEST(ContainersTest, KeyedVectorSortedVectorVectorList) {
  KeyedVector<int, std::string> kv;
  kv.add(5, "five");
  kv.add(1, "one");
  // Adding an existing key replaces its value and returns its index, 1 here because key 1 sorts
  // before key 5.
  EXPECT_EQ(kv.add(5, "FIVE"), 1);
  EXPECT_EQ(kv.size(), 2u);
  EXPECT_EQ(kv.valueFor(5), "FIVE");
  EXPECT_EQ(kv.indexOfKey(3), NAME_NOT_FOUND);
  EXPECT_EQ(kv.keyAt(0), 1);
  kv.replaceValueFor(1, "uno");
  EXPECT_EQ(kv.valueAt(0), "uno");
  kv.editValueAt(0) = "ein";
  EXPECT_EQ(kv.valueFor(1), "ein");
  EXPECT_EQ(kv.removeItem(1), 0);
  EXPECT_EQ(kv.size(), 1u);

  SortedVector<int> sv;
  // The second 3 is not stored, which leaves 1, 3, 7, 9 and puts 9 at index 3.
  for (int v : {7, 3, 9, 1, 3}) sv.add(v);
  ASSERT_EQ(sv.size(), 4u);
  for (size_t i = 1; i < sv.size(); ++i) EXPECT_LT(sv.itemAt(i - 1), sv.itemAt(i));
  EXPECT_EQ(sv.indexOf(9), 3);
  EXPECT_EQ(sv.indexOf(4), NAME_NOT_FOUND);
  // Removes by value, not by index: 1, 7, 9 remain.
  sv.remove(3);
  EXPECT_EQ(sv.itemAt(1), 7);

  Vector<int> v;
  v.add(1);
  v.push_back(3);
  // The item comes first and the position second, so 2 lands between 1 and 3.
  v.insertAt(2, 1);
  EXPECT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v.top(), 3);
  v.removeAt(0);
  EXPECT_EQ(v.itemAt(0), 2);
  v.editItemAt(0) = 9;
  EXPECT_EQ(v.array()[0], 9);
  v.clear();
  EXPECT_TRUE(v.isEmpty());

  List<int> l;
  l.push_back(1);
  l.push_back(2);
  auto it = l.begin();
  // Erasing invalidates the old iterator, so the loop position must come from the returned one.
  it = l.erase(it);
  EXPECT_EQ(*it, 2);
}

TEST(KeyedVectorDeathTest, ValueForMissingKeyFails) {
  KeyedVector<int, int> kv;
  EXPECT_DEATH(kv.valueFor(4), "CHECK\\(i >= 0\\) failed");
}

// A null root in the table means the variable is unset. A root's trailing slash is not doubled, a
// relative path is returned unchanged, and the root "/" adds nothing.
TEST(SystemPathTest, ResolvesUnderTheRoot) {
  struct Case {
    const char* root;
    const char* path;
    const char* expected;
  } cases[] = {
      {nullptr, "/etc/qast/qast.conf", "/etc/qast/qast.conf"},
      {"/x/root", "/etc/qast/qast.conf", "/x/root/etc/qast/qast.conf"},
      {"/x/root/", "/etc/qast/qast.conf", "/x/root/etc/qast/qast.conf"},
      {"/x/root", "rel/file", "rel/file"},
      {"/", "/etc/qast/qast.conf", "/etc/qast/qast.conf"},
  };
  const char* old = getenv("QAST_SYSROOT");
  // Copied because the setenv calls below may invalidate the pointer from getenv; afterwards old
  // only tells whether the variable was set.
  std::string saved = old ? old : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.root) {
      setenv("QAST_SYSROOT", c.root, 1);
    } else {
      unsetenv("QAST_SYSROOT");
    }
    EXPECT_STREQ(systemPath(c.path).string(), c.expected);
  }
  if (old) {
    setenv("QAST_SYSROOT", saved.c_str(), 1);
  } else {
    unsetenv("QAST_SYSROOT");
  }
}

}  // namespace
}  // namespace android
