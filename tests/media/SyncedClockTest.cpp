/*
 * Checks a microsecond clock that runs on monotonic nanoseconds. Time is frozen before the clock
 * is built, since construction fixes its zero point, and each test then moves time or shifts the
 * clock and compares exact readings.
 */
#include <gtest/gtest.h>

#include <utils/RefBase.h>
#include <utils/testing/Time.h>

#include "media/SyncedClock.h"

namespace norla {
namespace qast {
namespace {

using android::sp;
using android::testing::freezeMonotonicTime;

// Ends in 345, so dividing before subtracting the offset would show: at kT + 999 such a clock
// would read 1, not 0.
const int64_t kT = 123456789012345LL;  // ns

class SyncedClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    freezeMonotonicTime(kT);
    clock = new SyncedClock;
  }
  sp<SyncedClock> clock;
};

TEST_F(SyncedClockTest, ReadsZeroAfterConstructionAndFollowsMonotonicTime) {
  EXPECT_EQ(clock->get(), 0);
  freezeMonotonicTime(kT + 999);
  EXPECT_EQ(clock->get(), 0);
  freezeMonotonicTime(kT + 7000);
  EXPECT_EQ(clock->get(), 7);
}

TEST_F(SyncedClockTest, SetMakesTheClockReadTheValuePlusElapsedTime) {
  clock->set(5000000);
  EXPECT_EQ(clock->get(), 5000000);
  freezeMonotonicTime(kT + 3000);
  EXPECT_EQ(clock->get(), 5000003);
  clock->set(-20);
  EXPECT_EQ(clock->get(), -20);
}

TEST_F(SyncedClockTest, AdjustMovesTheClockBothWays) {
  clock->set(5000000);
  clock->adjust(1000);
  EXPECT_EQ(clock->get(), 5001000);
  clock->adjust(-1000);
  clock->adjust(-1000);
  EXPECT_EQ(clock->get(), 4999000);
}

TEST_F(SyncedClockTest, AtTruncatesTowardZero) {
  // The offset is kT: clock value 0 lies at monotonic time kT.
  struct Case {
    int64_t ns;
    int64_t us;
  } cases[] = {
      {kT, 0}, {kT + 999, 0}, {kT + 1000, 1}, {kT + 1999, 1},
      {kT - 999, 0}, {kT - 1000, -1}, {kT - 1001, -1}, {kT - 1999, -1}, {kT - 2000, -2},
  };
  // At -1999 ns truncation gives -1 where flooring would give -2; the negative cases tell the two
  // apart.
  for (const Case& c : cases) {
    EXPECT_EQ(clock->at(c.ns), c.us) << "ns - offset = " << (c.ns - kT);
  }
}

}  // namespace
}  // namespace qast
}  // namespace norla
