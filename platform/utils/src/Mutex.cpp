/*
 * Wraps pthread mutexes and condition variables. Failures come back as negated errno values,
 * except that a timed wait which runs out returns TIMED_OUT.
 */
#include <utils/Condition.h>
#include <utils/Mutex.h>

#include <errno.h>
#include <time.h>

namespace android {

Mutex::Mutex() { pthread_mutex_init(&mMutex, nullptr); }

Mutex::Mutex(const char*) { pthread_mutex_init(&mMutex, nullptr); }

Mutex::~Mutex() { pthread_mutex_destroy(&mMutex); }

status_t Mutex::lock() { return -pthread_mutex_lock(&mMutex); }

void Mutex::unlock() { pthread_mutex_unlock(&mMutex); }

status_t Mutex::tryLock() { return -pthread_mutex_trylock(&mMutex); }

Condition::Condition() {
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  // Must be the same clock that waitRelative reads for its deadline; being monotonic, it ignores
  // changes of the wall clock.
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&mCond, &attr);
  pthread_condattr_destroy(&attr);
}

Condition::~Condition() { pthread_cond_destroy(&mCond); }

status_t Condition::wait(Mutex& mutex) { return -pthread_cond_wait(&mCond, &mutex.mMutex); }

status_t Condition::waitRelative(Mutex& mutex, nsecs_t reltime) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  if (reltime < 0) reltime = 0;
  // Carries whole seconds out of the nanosecond sum, since tv_nsec must stay below one second. At
  // 0.9 s past a second, a wait of 1.2 s gives ns = 1100000000, so tv_sec grows by 2 and tv_nsec
  // becomes 100000000.
  int64_t ns = int64_t(ts.tv_nsec) + reltime % 1000000000LL;
  ts.tv_sec += time_t(reltime / 1000000000LL + ns / 1000000000LL);
  ts.tv_nsec = long(ns % 1000000000LL);
  int rc = pthread_cond_timedwait(&mCond, &mutex.mMutex, &ts);
  return rc == ETIMEDOUT ? TIMED_OUT : -rc;
}

void Condition::signal() { pthread_cond_signal(&mCond); }

void Condition::broadcast() { pthread_cond_broadcast(&mCond); }

}  // namespace android
