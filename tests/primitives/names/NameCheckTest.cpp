/*
 * Holds a built library's dynamic symbols against the name lists kept in a directory, in both
 * directions. Two tests judge the real library and fail with the joined problem lines; the fixture
 * tests start from the same two inputs, alter a copy by one name or a few, and expect exactly the
 * matching complaint or none. The two remaining tests feed fixed strings to the prefix and
 * namespace helpers and need no library. A planted test means something only if the unaltered
 * library agrees with the lists, so the fixture asserts that first.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/primitives/names/NameCheck.h"

namespace nrxtest {
namespace {

// An empty vector gives an empty string, so the result can be streamed into an assertion that
// passes.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += "  " + l + "\n";
  return s;
}

TEST(PrimitiveNames, EveryListedNameIsExportedAndEveryPrefixedExportIsListed) {
  std::string error;
  const std::set<std::string> exported = readDynamicSymbols(QAST_MEDIA_LIBRARY, &error);
  ASSERT_TRUE(error.empty()) << error;
  std::vector<std::string> duplicates;
  const auto listed = readNameLists(QAST_NAMES_DIR, &duplicates);
  // Stops here on an empty map, since comparing against no names would bury the real cause under
  // one complaint for each prefixed export.
  ASSERT_FALSE(listed.empty()) << "no name lists in " << QAST_NAMES_DIR;
  EXPECT_TRUE(duplicates.empty()) << "listed twice:\n" << joined(duplicates);
  const std::vector<std::string> problems = compareExports(exported, listed);
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

class PlantedNames : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    mExported = readDynamicSymbols(QAST_MEDIA_LIBRARY, &error);
    ASSERT_TRUE(error.empty()) << error;
    std::vector<std::string> duplicates;
    mListed = readNameLists(QAST_NAMES_DIR, &duplicates);
    // A fatal failure in SetUp keeps the test body from running. The bodies count on this: they
    // expect a problem count of exactly 1, which holds only when the unaltered inputs give 0.
    ASSERT_TRUE(compareExports(mExported, mListed).empty());
  }

  // Matches by substring, so a test can give just the telling part of a message and leave the rest
  // of its wording free.
  static bool mentions(const std::vector<std::string>& problems, const std::string& what) {
    for (const std::string& p : problems) {
      if (p.find(what) != std::string::npos) return true;
    }
    return false;
  }

  std::set<std::string> mExported;
  std::map<std::string, std::string> mListed;
};

TEST_F(PlantedNames, AListedNameThatIsNotExportedFails) {
  // The fixture object is built anew for each test, so changing mListed here does not reach the
  // others.
  mListed.emplace("nrxsPlanted_32f", "planted.txt");
  const auto problems = compareExports(mExported, mListed);
  ASSERT_EQ(problems.size(), 1u) << joined(problems);
  EXPECT_TRUE(mentions(problems, "nrxsPlanted_32f (planted.txt) is not exported"));
}

TEST_F(PlantedNames, AnExportedPrefixedSymbolInNoListFails) {
  for (const std::string extra : {"ownsPlanted_32f", "nrx_planted", "ps_planted", "onwsPlanted", "DotProd_planted"}) {
    // A fresh copy for each name keeps the plants from adding up; with a shared set the second
    // round would report 2 problems.
    std::set<std::string> exported = mExported;
    exported.insert(extra);
    const auto problems = compareExports(exported, mListed);
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_TRUE(mentions(problems, extra + " is exported but in no name list"));
  }
}

TEST_F(PlantedNames, ANameExportedOnlyMangledFails) {
  std::set<std::string> exported = mExported;
  // The plain name has to go, or the list entry would still be satisfied. In the planted symbol 11
  // is the length of nrxsCopy_8u, followed by the parameter types. The count of 1 also shows that
  // the name is not reported a second time as simply missing.
  exported.erase("nrxsCopy_8u");
  exported.insert("_Z11nrxsCopy_8uPKhPhi");
  const auto problems = compareExports(exported, mListed);
  ASSERT_EQ(problems.size(), 1u) << joined(problems);
  EXPECT_TRUE(mentions(problems, "nrxsCopy_8u (core.txt) is exported only in mangled form"));
}

TEST(PrimitiveNames, UnprefixedAndMangledSymbolsAreNotTheListsConcern) {
  EXPECT_FALSE(hasPrimitivePrefix("_ZN3nrx5cpuid5queryEjj"));
  EXPECT_FALSE(hasPrimitivePrefix("getRemoteDisplay"));
  EXPECT_TRUE(hasPrimitivePrefix("ownnrxsSum_32f"));
  EXPECT_TRUE(hasPrimitivePrefix("nrxs_cRadix4FwdNorm_32fc"));
  EXPECT_TRUE(hasPrimitivePrefix("ownps_helper"));
}


TEST(LibraryExports, EveryExportIsAListedCNameOrPartOfTheCppInterface) {
  std::string error;
  const std::set<std::string> exported = readDynamicSymbols(QAST_MEDIA_LIBRARY, &error);
  ASSERT_TRUE(error.empty()) << error;
  std::vector<std::string> duplicates;
  const auto listed = readNameLists(QAST_NAMES_DIR, &duplicates);
  const std::vector<std::string> problems = unexpectedExports(exported, listed);
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(LibraryExports, TheOutermostNamespaceLooksThroughSpecialAndLocalNames) {
  const struct {
    const char* mangled;
    const char* ns;
  } cases[] = {
      {"_ZN3nrx5cpuid5queryEjj", "nrx"},
      {"_ZNK5norla4qast13DeferredQueue4sizeEv", "norla"},
      {"_ZTVN5norla4qast3FooE", "norla"},
      {"_ZTIN3KVR7EncoderE", "KVR"},
      {"_ZThn16_N5norla4qast3Foo3barEv", "norla"},
      {"_ZTv0_n24_N5norla4qast3FooD1Ev", "norla"},
      {"_ZGVZN5norla4qast3FooEvE1x", "norla"},
      {"_ZZN3nrx4vmath5tableEvE4rows", "nrx"},
      {"_ZN7android2spINS_7AStringEED1Ev", "android"},
      {"_ZNSt6vectorIiSaIiEED1Ev", "std"},
      {"_ZSt4cout", "std"},
      {"_Z11nrxsCopy_8uPKhPhi", ""},
      {"getRemoteDisplay", ""},
  };
  // Each name is peeled from the left. For _ZGVZN5norla4qast3FooEvE1x, GV marks a guard variable,
  // Z a local entity, and the N that follows opens the enclosing function's name, whose first part
  // is the five letters norla.
  for (const auto& c : cases) EXPECT_EQ(outermostNamespace(c.mangled), c.ns) << c.mangled;
}

TEST_F(PlantedNames, AnExportOutsideTheListsAndTheCppInterfaceFails) {
  for (const std::string extra : {
           "plantedHelper",                             // a C name in no list
           "_ZN3nrx5cpuid5queryEjj",                    // a primitives internal
           "_ZTVN3nrx3fft4PlanE",                       // its vtable
           "_Z11nrxsCopy_8uPKhPhi",                     // a global C++ function
           "_ZN3foo3barEv",                             // an undeclared namespace
           "_ZNSt6vectorIN3nrx3iir4KindESaIS2_EED1Ev",  // a container of an internal type
           "__odr_asan._ZN3nrx5vmath13kCosValueRowsE",  // the sanitizer's indicator of one
       }) {
    std::set<std::string> exported = mExported;
    exported.insert(extra);
    // Checks the unaltered exports with this function too, because SetUp cleared them only through
    // compareExports. The vector of nrx::iir::Kind among the plants has std as its outermost
    // namespace, so its template arguments must count as well.
    EXPECT_TRUE(unexpectedExports(mExported, mListed).empty());
    const auto problems = unexpectedExports(exported, mListed);
    ASSERT_EQ(problems.size(), 1u) << extra << "\n" << joined(problems);
    EXPECT_TRUE(mentions(problems, extra)) << joined(problems);
  }
}

TEST_F(PlantedNames, TheCppInterfaceAndListedNamesPass) {
  std::set<std::string> exported = mExported;
  for (const char* ok : {"_ZN5norla4qast3FooC1Ev", "_ZTVN5norla4qast3FooE", "_ZN3KVR7Encoder5startEv",
                         "_ZN7android2spINS_7AStringEED1Ev", "_ZNSt6vectorIiSaIiEED1Ev", "getRemoteDisplay",
                         "nrxsCopy_8u", "__odr_asan._ZN5norla4qast11kMp4BitMaskE"}) {
    // All the names go into one set, as none may cause a complaint. Inserting one the library
    // already exports changes nothing.
    exported.insert(ok);
  }
  const auto problems = unexpectedExports(exported, mListed);
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

}  // namespace
}  // namespace nrxtest
