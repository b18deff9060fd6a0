/*
 * Puts a recording function in place of the media engine's sleep and, when asked, blocks the
 * sleeping threads until the test lets them go. Sleeps are numbered from 1 as they arrive, and a
 * held one may return once mReleased reaches its number. mLock guards this state and mChanged
 * announces its changes.
 */
#include "tests/support/SleepSeam.h"

#include <pthread.h>
#include <time.h>

#include <utils/testing/TestState.h>

#include "media/Nanosleep.h"

namespace qast_test {

SleepSeam::SleepSeam(bool hold) : mHold(hold) {
  norla::qast::setNanosleepFunction(
      [this](const struct timespec* request, struct timespec* remaining) {
        return sleep(request, remaining);
      });
}

SleepSeam::~SleepSeam() {
  setHold(false);
  norla::qast::setNanosleepFunction(nullptr);
}

void SleepSeam::setHold(bool hold) {
  {
    std::lock_guard<std::mutex> l(mLock);
    mHold = hold;
    // Whatever was held has gone.
    if (!hold) mReleased = mSleeps.size();
  }
  mChanged.notify_all();
}

void SleepSeam::release(size_t count) {
  {
    std::lock_guard<std::mutex> l(mLock);
    // Credit given early is kept: with two sleeps begun and both released, release(1) lets the
    // third pass as soon as it arrives.
    mReleased += count;
  }
  mChanged.notify_all();
}

bool SleepSeam::waitForSleeps(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> l(mLock);
  return mChanged.wait_for(l, timeout, [&] { return mSleeps.size() >= count; });
}

bool SleepSeam::step(std::chrono::milliseconds timeout) {
  size_t next;
  {
    std::lock_guard<std::mutex> l(mLock);
    // Read before the release, since the loop may start its next sleep immediately. With four
    // begun, step waits for the fifth.
    next = mSleeps.size() + 1;
  }
  release(1);
  return waitForSleeps(next, timeout);
}

int SleepSeam::sleep(const struct timespec* request, struct timespec* remaining) {
  Sleep record;
  record.ns = int64_t(request->tv_sec) * 1000000000 + request->tv_nsec;
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof(name));
  record.thread = name;
  std::unique_lock<std::mutex> l(mLock);
  // Drawn under the lock, so numbers are taken in the order of the list.
  record.sequence = android::testing::nextEventSequence();
  mSleeps.push_back(record);
  const size_t number = mSleeps.size();
  mChanged.notify_all();
  if (!mHold) {
    // The real sleep runs unlocked so that other threads can record theirs meanwhile.
    l.unlock();
    return ::nanosleep(request, remaining);
  }
  mChanged.wait(l, [&] { return !mHold || mReleased >= number; });
  // Reports a completed sleep although no time was slept; remaining is not written.
  return 0;
}

std::vector<SleepSeam::Sleep> SleepSeam::sleeps() const {
  std::lock_guard<std::mutex> l(mLock);
  return mSleeps;
}

size_t SleepSeam::count() const {
  std::lock_guard<std::mutex> l(mLock);
  return mSleeps.size();
}

}  // namespace qast_test
