#ifndef QAST_MEDIA_TIMESTAMPFILTER_H
#define QAST_MEDIA_TIMESTAMPFILTER_H

#include <stdint.h>

#include <deque>

namespace norla {
namespace qast {

// Smooths a series of times by the mean interval over a sliding window. The
// caller keeps the running prediction: it hands the value it used back
// through setTimebase.
class TimestampFilter {
 public:
  // windowSize must be at least 1; the time base starts at 0.
  explicit TimestampFilter(unsigned windowSize);

  void setTimebase(int64_t t);
  // Time base 0 and an empty window.
  void reset();
  // t itself until the window is full, or when it lies too far from the time
  // base plus the mean interval; that prediction otherwise.
  int64_t getAdjustedTime(int64_t t);

 private:
  std::deque<int64_t> mWindow;  // oldest first
  uint32_t mWindowSize;
  uint32_t mCount;
  int64_t mTimebase;
};

}  // namespace qast
}  // namespace norla

#endif
