#define LOG_TAG "TimestampFilter"

#include "media/TimestampFilter.h"

#include <utils/Check.h>

namespace norla {
namespace qast {

namespace {
// Mean intervals above this (in microseconds, about 12 frames per second)
// are not smoothed.
const int64_t kMaxSmoothedInterval = 83415;
}  // namespace

TimestampFilter::TimestampFilter(unsigned windowSize)
    : mWindowSize(windowSize), mCount(0), mTimebase(0) {
  // The mean interval divides by the window size.
  CHECK(windowSize > 0);
}

void TimestampFilter::setTimebase(int64_t t) { mTimebase = t; }

void TimestampFilter::reset() {
  mTimebase = 0;
  mCount = 0;
  mWindow.clear();
}

int64_t TimestampFilter::getAdjustedTime(int64_t t) {
  uint32_t c = mCount;
  mWindow.push_back(t);
  mCount = c + 1;
  if (mCount <= mWindowSize) return t;

  int64_t avg = (t - mWindow.front()) / int64_t(c);
  mWindow.pop_front();
  mCount--;
  if (avg > kMaxSmoothedInterval) return t;

  int64_t predicted = mTimebase + avg;
  int64_t d = predicted - t;
  if (d < -2 * avg || d > 2 * avg) return t;
  return predicted;
}

}  // namespace qast
}  // namespace norla
