#include <gtest/gtest.h>

#include <vector>

#include <utils/testing/BoundedLog.h>

namespace android {
namespace {

TEST(BoundedLogTest, KeepsTheNewestEntriesWithinTwiceTheLimit) {
  std::vector<int> log;
  for (int i = 0; i < 1000; ++i) {
    testing::appendBounded(&log, i, 8);
    ASSERT_LE(log.size(), 15u);
    ASSERT_EQ(log.back(), i);
    // What is kept is the newest run, in order.
    for (size_t j = 1; j < log.size(); ++j) ASSERT_EQ(log[j], log[j - 1] + 1);
  }
  EXPECT_GE(log.size(), 8u);

  std::vector<int> all;
  for (int i = 0; i < 1000; ++i) testing::appendBounded(&all, i, 0);
  EXPECT_EQ(all.size(), 1000u);
}

}  // namespace
}  // namespace android
