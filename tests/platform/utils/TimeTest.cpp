#include <gtest/gtest.h>

#include <chrono>

#include <utils/Condition.h>
#include <utils/Mutex.h>
#include <utils/Timers.h>
#include <utils/testing/Time.h>

namespace android {
namespace {

constexpr nsecs_t kSecond = 1000000000LL;

TEST(TimeTest, MonotonicAndMovedByTheControls) {
  nsecs_t a = systemTime(SYSTEM_TIME_MONOTONIC);
  nsecs_t b = systemTime(SYSTEM_TIME_MONOTONIC);
  EXPECT_LE(a, b);

  EXPECT_TRUE(testing::advanceMonotonicTime(10 * kSecond));
  nsecs_t c = systemTime(SYSTEM_TIME_MONOTONIC);
  EXPECT_GE(c - b, 10 * kSecond);
  EXPECT_LT(c - b, 11 * kSecond);
  EXPECT_FALSE(testing::advanceMonotonicTime(-1));
  EXPECT_GE(systemTime(SYSTEM_TIME_MONOTONIC), c);

  testing::freezeMonotonicTime(123456789);
  EXPECT_EQ(systemTime(SYSTEM_TIME_MONOTONIC), 123456789);
  EXPECT_EQ(systemTime(), 123456789);
  testing::unfreezeMonotonicTime();
  EXPECT_GE(systemTime(), c);

  testing::resetMonotonicTime();
  nsecs_t d = systemTime();
  EXPECT_LT(d, c);
}

TEST(TimeTest, WaitsKeepRealTimeWhileTheOffsetJumps) {
  Mutex m;
  Condition cond;
  auto t0 = std::chrono::steady_clock::now();
  testing::advanceMonotonicTime(3600 * kSecond);
  {
    Mutex::Autolock l(m);
    EXPECT_EQ(cond.waitRelative(m, 100000000), TIMED_OUT);
  }
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));
}

}  // namespace
}  // namespace android
