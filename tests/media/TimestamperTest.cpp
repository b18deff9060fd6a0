#include <gtest/gtest.h>

#include <stdint.h>

#include <random>
#include <string>

#include <utils/Log.h>
#include <utils/RefBase.h>
#include <utils/testing/LogCapture.h>

#include "media/Timestamper.h"

namespace norla {
namespace qast {
namespace {

using android::sp;
using android::testing::LogCapture;
using android::testing::LogLine;

size_t warnings(const LogCapture& log) {
  size_t n = 0;
  for (const LogLine& l : log.lines()) {
    if (l.tag == "Timestamper" && l.level == android::ANDROID_LOG_WARN) ++n;
  }
  return n;
}

TEST(TimestamperTest, ReducedTermsAndPeriodForCommonRates) {
  struct Case {
    int num, den;
    int32_t a, b, period;
  } cases[] = {
      {60000, 1001, 150, 2502500, 16683}, {30000, 1001, 75, 2502500, 33366},
      {60, 1, 6, 100000, 16666},          {30, 1, 15, 500000, 33333},
      {24, 1, 12, 500000, 41666},
  };
  for (const Case& c : cases) {
    sp<Timestamper> ts = new Timestamper;
    if (c.num != 60000) ts->setFrameRate(c.num, c.den, 0);
    EXPECT_EQ(ts->getRateTerm(), c.a) << c.num << "/" << c.den;
    EXPECT_EQ(ts->getPeriodTerm(), c.b) << c.num << "/" << c.den;
    EXPECT_EQ(ts->getFramePeriod(), c.period) << c.num << "/" << c.den;
  }
}

TEST(TimestamperTest, FreshGridStampsTruncatedMultiplesOfThePeriod) {
  sp<Timestamper> ts = new Timestamper;
  EXPECT_EQ(ts->timeStampFrame(), 0);
  EXPECT_EQ(ts->timeStampFrame(), 16683);
  EXPECT_EQ(ts->timeStampFrame(), 33366);
  EXPECT_EQ(ts->timeStampFrame(), 50050);
  EXPECT_EQ(ts->getFrameCount(), 4);
  EXPECT_EQ(ts->getCurrentTS(), 66733);
  EXPECT_EQ(ts->getFrameStart(), 66733 - 8341);
  EXPECT_EQ(ts->getFrameDeadline(), 66733 + 8341);
  // With idle skip 0 a repeated frame has the same deadline as a new one.
  EXPECT_EQ(ts->getDupFrameDeadline(), ts->getFrameDeadline());
}

TEST(TimestamperTest, RepeatedFramesSkipIdleSlots) {
  sp<Timestamper> ts = new Timestamper;
  ts->setFrameRate(60, 1, 10);
  ASSERT_EQ(ts->getIdleSkip(), 5);
  EXPECT_EQ(ts->getDupFrameDeadline(), 0 + 8333 + 83333);
  EXPECT_EQ(ts->timeStampDupFrame(), 83333);
  EXPECT_EQ(ts->getFrameCount(), 6);
  EXPECT_EQ(ts->timeStampFrame(), 100000);
  EXPECT_EQ(ts->getFrameCount(), 7);

  ts->reset();
  EXPECT_EQ(ts->getFrameCount(), 0);
  EXPECT_EQ(ts->getCurrentTS(), 0);
  EXPECT_EQ(ts->getIdleSkip(), 5);
  EXPECT_EQ(ts->getFramePeriod(), 16666);
  EXPECT_EQ(ts->timeStampFrame(), 0);
  EXPECT_EQ(ts->timeStampFrame(), 16666);
}

TEST(TimestamperTest, AdvanceMovesOnlyForTimesPastTheCurrentSlot) {
  sp<Timestamper> ts = new Timestamper;
  ts->timeStampFrame();
  ts->timeStampFrame();
  ASSERT_EQ(ts->getCurrentTS(), 33366);
  int64_t start = ts->getFrameStart();

  EXPECT_FALSE(ts->advanceTS(start - 1));
  EXPECT_EQ(ts->getFrameCount(), 2);
  EXPECT_TRUE(ts->advanceTS(start));
  EXPECT_TRUE(ts->advanceTS(ts->getFrameDeadline()));
  EXPECT_EQ(ts->getFrameCount(), 2);

  EXPECT_TRUE(ts->advanceTS(33366 + 3 * 16683));
  EXPECT_EQ(ts->getFrameCount(), 5);
  EXPECT_EQ(ts->getCurrentTS(), 83416);
}

TEST(TimestamperTest, SetFrameRateIdleSkipAndWarnings) {
  struct Case {
    int num, den, idleFps;
    int32_t skip;
    const char* warning;  // null for none
  } cases[] = {
      {60000, 1001, 10, 5, nullptr},
      {60, 1, 10, 5, nullptr},
      {30, 1, 60, 0, nullptr},
      {30, 1, 100, 0, "Negative idle skip calculated! Correcting. fps=30/1, idleFps=100, skip=-1"},
      {30, 1, 0, 0, nullptr},
      {30, 1, -5, 0, nullptr},
      // The 32-bit product idleFps x den wraps to a negative value.
      {30, 65536, 65536, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den) + " idle " +
                 std::to_string(c.idleFps));
    LogCapture log;
    sp<Timestamper> ts = new Timestamper;
    ts->setFrameRate(60, 1, 10);  // a non-zero idle skip that the call must replace
    ts->setFrameRate(c.num, c.den, c.idleFps);
    EXPECT_EQ(ts->getIdleSkip(), c.skip);
    if (c.warning) {
      EXPECT_EQ(log.count(android::ANDROID_LOG_WARN, "Timestamper", c.warning), 1u);
    }
    EXPECT_EQ(warnings(log), c.warning ? 1u : 0u);
  }
}

TEST(TimestamperTest, RatesThatAreNotPositiveAreIgnored) {
  struct Case {
    int num, den, idleFps;
    const char* warning;
  } cases[] = {
      {0, 1, 10, "Invalid frame rate 0/1 ignored"},
      {30, 0, 10, "Invalid frame rate 30/0 ignored"},
      {-30, 1, 0, "Invalid frame rate -30/1 ignored"},
      {30, -1, 10, "Invalid frame rate 30/-1 ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    sp<Timestamper> ts = new Timestamper;
    ts->setFrameRate(60, 1, 10);
    for (int i = 0; i < 7; ++i) ts->timeStampFrame();
    LogCapture log;
    ts->setFrameRate(c.num, c.den, c.idleFps);
    EXPECT_EQ(log.count(android::ANDROID_LOG_WARN, "Timestamper", c.warning), 1u);
    EXPECT_EQ(ts->getRateTerm(), 6);
    EXPECT_EQ(ts->getPeriodTerm(), 100000);
    EXPECT_EQ(ts->getFramePeriod(), 16666);
    EXPECT_EQ(ts->getIdleSkip(), 5);
    EXPECT_EQ(ts->getFrameCount(), 7);
    EXPECT_EQ(ts->timeStampFrame(), 116666);
  }
}

// An exact model of the grid: slot k lies at floor(k * den * 10^6 / num) us.
class GridModel {
 public:
  typedef __int128 i128;

  int64_t ts() const { return int64_t(i128(k) * den * 1000000 / num); }
  int64_t half() const { return int64_t(i128(den) * 1000000 / num) / 2; }

  bool advance(int64_t t) {
    int64_t diff = t - ts();
    if (diff < -half()) return false;
    if (diff <= half()) return true;
    k += int64_t(i128(diff + half() + 1) * num / (i128(den) * 1000000));
    return true;
  }

  void setRate(int64_t n, int64_t d, int64_t idleFps) {
    int64_t old = ts();
    num = n;
    den = d;
    skip = 0;
    if (idleFps > 0) {
      int64_t q = idleFps * d;
      skip = (n + q / 2) / q - 1;
      if (skip < 0) skip = 0;
    }
    k = 0;
    advance(old);
    if (old > ts()) ++k;
  }

  int64_t num = 60000, den = 1001, k = 0, skip = 0;
};

TEST(TimestamperTest, RandomStepsStayOnAnExactNonDecreasingGrid) {
  std::mt19937_64 rng(20240611);
  auto uniform = [&](int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
  };
  sp<Timestamper> ts = new Timestamper;
  GridModel model;
  int64_t lastTs = 0;
  int advancedTrue = 0;
  for (int step = 0; step < 10000; ++step) {
    int64_t op = uniform(0, 99);
    if (op < 8) {
      int den = uniform(0, 1) ? 1 : 1001;
      int num = den == 1 ? int(uniform(1, 120)) : int(uniform(1001, 120000));
      int idle = int(uniform(0, 1)) ? int(uniform(1, 15)) : 0;
      ts->setFrameRate(num, den, idle);
      model.setRate(num, den, idle);
      ASSERT_EQ(ts->getIdleSkip(), model.skip) << num << "/" << den << " idle " << idle;
    } else if (op < 45) {
      ASSERT_EQ(ts->timeStampFrame(), model.ts()) << "step " << step;
      model.k += 1;
    } else if (op < 60) {
      model.k += model.skip;
      ASSERT_EQ(ts->timeStampDupFrame(), model.ts()) << "step " << step;
      model.k += 1;
    } else {
      int64_t period = 2 * model.half() + 1;
      int64_t t = model.ts() + (uniform(0, 9) == 0 ? uniform(0, 1000 * period)
                                                     : uniform(-2 * period, 6 * period));
      bool moved = ts->advanceTS(t);
      ASSERT_EQ(moved, model.advance(t)) << "step " << step;
      if (moved) {
        ++advancedTrue;
        // The grid's truncation can leave t one microsecond before the start.
        EXPECT_GE(t, ts->getFrameStart() - 1) << "step " << step;
        EXPECT_LE(t, ts->getFrameDeadline()) << "step " << step;
      }
    }
    ASSERT_EQ(ts->getFrameCount(), model.k) << "step " << step;
    int64_t now = ts->getCurrentTS();
    ASSERT_EQ(now, model.ts()) << "step " << step;
    ASSERT_GE(now, lastTs) << "step " << step;
    lastTs = now;
    // The idle term is 32-bit arithmetic: exact while b x skip fits.
    if (int64_t(ts->getPeriodTerm()) * model.skip <= INT32_MAX) {
      ASSERT_EQ(ts->getDupFrameDeadline() - ts->getFrameDeadline(),
                int64_t(GridModel::i128(model.skip) * model.den * 1000000 / model.num));
    }
  }
  EXPECT_GT(advancedTrue, 1000);
}

}  // namespace
}  // namespace qast
}  // namespace norla
