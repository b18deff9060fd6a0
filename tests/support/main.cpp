// The one test main: death tests fork safely from threaded tests, and every
// stand-in's test controls are reset around each test.
#include <gtest/gtest.h>

#include <utils/testing/TestState.h>

namespace {

class ResetStandIns : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { android::testing::resetTestState(); }
  void OnTestEnd(const ::testing::TestInfo&) override { android::testing::resetTestState(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetStandIns);
  return RUN_ALL_TESTS();
}
