#ifndef QAST_TESTS_SUPPORT_SLEEPSEAM_H
#define QAST_TESTS_SUPPORT_SLEEPSEAM_H

#include <stddef.h>
#include <stdint.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace qast_test {

// Stands in for the media engine's nanosleep while it lives and records
// every sleep. It sleeps as asked, or, while holding, keeps each sleep until
// the test releases it: a loop that sleeps between its rounds then runs one
// round per release, and stands still while the test looks at it. One at a
// time.
class SleepSeam {
 public:
  struct Sleep {
    int64_t ns;          // the duration asked for
    std::string thread;  // the calling thread's name
    uint64_t sequence;   // from android::testing::nextEventSequence()
  };

  explicit SleepSeam(bool hold = false);
  // Lets every held sleep go first.
  ~SleepSeam();
  SleepSeam(const SleepSeam&) = delete;
  SleepSeam& operator=(const SleepSeam&) = delete;

  // Switching off lets every held sleep go at once, without sleeping.
  void setHold(bool hold);
  // Lets the next count held sleeps return at once.
  void release(size_t count = 1);
  // Waits until count sleeps have begun; false at the timeout.
  bool waitForSleeps(size_t count,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Releases one sleep and waits for the one after it: one more round.
  bool step(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  std::vector<Sleep> sleeps() const;
  size_t count() const;

 private:
  int sleep(const struct timespec* request, struct timespec* remaining);

  mutable std::mutex mLock;
  mutable std::condition_variable mChanged;
  bool mHold;
  size_t mReleased = 0;  // sleeps, counted from the first, that may return
  std::vector<Sleep> mSleeps;
};

}  // namespace qast_test

#endif
