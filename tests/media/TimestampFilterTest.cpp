#include <gtest/gtest.h>

#include <vector>

#include "media/TimestampFilter.h"

namespace norla {
namespace qast {
namespace {

struct Call {
  int64_t timebase;  // set before the call
  int64_t in;
  int64_t out;
};

void run(TimestampFilter& f, const std::vector<Call>& calls) {
  for (size_t i = 0; i < calls.size(); ++i) {
    f.setTimebase(calls[i].timebase);
    EXPECT_EQ(f.getAdjustedTime(calls[i].in), calls[i].out) << "call " << i + 1;
  }
}

TEST(TimestampFilterTest, FirstWindowPassesThenMeanIntervalPredicts) {
  TimestampFilter f(4);
  run(f, {
             // The window fills: inputs come back unchanged whatever the base.
             {500, 0, 0},
             {500, 1000, 1000},
             {500, 2000, 2000},
             {500, 3000, 3000},
             // Mean interval over the window (4000 - 0) / 4 = 1000: 3900 +
             // 1000 lies 900 from the input.
             {3900, 4000, 4900},
             // (5000 - 1000) / 4 = 1000: 1000 + 1000 lies 3000 below.
             {1000, 5000, 5000},
             // (6000 - 2000) / 4 = 1000: 3000 + 1000 lies exactly 2000 below.
             {3000, 6000, 4000},
             // (7001 - 3000) / 4 = 1000, truncated: exactly 2000 above.
             {8001, 7001, 9001},
             // (8999 - 4000) / 4 = 1249: 10249 + 1249 lies 2499 above.
             {10249, 8999, 8999},
         });
}

TEST(TimestampFilterTest, LongMeanIntervalsAreNotSmoothed) {
  TimestampFilter f(4);
  // Intervals of 83416 us: the prediction would lie within range, but the
  // mean is above the limit.
  run(f, {{0, 0, 0}, {0, 83416, 83416}, {0, 166832, 166832}, {0, 250248, 250248},
          {250248, 333664, 333664}});
  TimestampFilter g(4);
  // 83415 is still smoothed.
  run(g, {{0, 0, 0}, {0, 83415, 83415}, {0, 166830, 166830}, {0, 250245, 250245},
          {250000, 333660, 333415}});
}

TEST(TimestampFilterTest, ResetEmptiesTheWindowAndClearsTheBase) {
  TimestampFilter f(2);
  run(f, {{0, 0, 0}, {0, 100, 100}, {150, 200, 250}});
  f.reset();
  // A full window again passes inputs; the base is 0 until set.
  EXPECT_EQ(f.getAdjustedTime(1000), 1000);
  EXPECT_EQ(f.getAdjustedTime(1100), 1100);
  EXPECT_EQ(f.getAdjustedTime(1200), 1200);  // 0 + 100 is far from 1200
  TimestampFilter fresh(1);
  EXPECT_EQ(fresh.getAdjustedTime(10), 10);
  // Construction sets the base to 0: 0 + 10 lies 10 below the input.
  EXPECT_EQ(fresh.getAdjustedTime(20), 10);
}

TEST(TimestampFilterDeathTest, WindowSizeZeroIsRefused) {
  EXPECT_DEATH(TimestampFilter f(0), "CHECK\\(windowSize > 0\\) failed");
}

}  // namespace
}  // namespace qast
}  // namespace norla
