#ifndef ANDROID_UTILS_CONDITION_H
#define ANDROID_UTILS_CONDITION_H

#include <pthread.h>

#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/Timers.h>

namespace android {

// A condition variable on the real monotonic clock (the test controls of
// systemTime do not move it).
class Condition {
 public:
  Condition();
  ~Condition();
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  status_t wait(Mutex& mutex);
  // 0 when woken, TIMED_OUT when the time ran out first.
  status_t waitRelative(Mutex& mutex, nsecs_t reltime);
  void signal();
  void broadcast();

 private:
  pthread_cond_t mCond;
};

}  // namespace android

#endif
