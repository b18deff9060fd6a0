/*
 * Wraps a pthread mutex and adds Autolock, which ties the lock to a scope so that every way out of
 * it releases the mutex.
 */
#ifndef ANDROID_UTILS_MUTEX_H
#define ANDROID_UTILS_MUTEX_H

#include <pthread.h>

#include <utils/Errors.h>

namespace android {

class Condition;

class Mutex {
 public:
  Mutex();
  explicit Mutex(const char* name);
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  status_t lock();
  void unlock();
  // 0 when the lock was taken, -EBUSY when another thread holds it.
  status_t tryLock();

  class Autolock {
   public:
    explicit Autolock(Mutex& mutex) : mLock(mutex) { mLock.lock(); }
    explicit Autolock(Mutex* mutex) : mLock(*mutex) { mLock.lock(); }
    ~Autolock() { mLock.unlock(); }
    Autolock(const Autolock&) = delete;
    Autolock& operator=(const Autolock&) = delete;

   private:
    // Held by reference, so the mutex must outlive the Autolock.
    Mutex& mLock;
  };

 private:
  // Condition needs mMutex itself, since pthread waits take the raw mutex.
  friend class Condition;
  pthread_mutex_t mMutex;
};

typedef Mutex::Autolock AutoMutex;

}  // namespace android

#endif
