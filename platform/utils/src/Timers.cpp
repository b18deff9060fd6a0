/*
 * Reads the system clocks in nanoseconds and lets tests shift or freeze the monotonic one. The
 * controls are atomics without a lock, and gReset has resetTestState restore real time.
 */
#include <utils/Timers.h>

#include <time.h>

#include <atomic>

#include <utils/testing/TestState.h>
#include <utils/testing/Time.h>

namespace android {

namespace {
std::atomic<int64_t> gMonotonicOffset{0};
std::atomic<bool> gFrozen{false};
std::atomic<int64_t> gFrozenValue{0};

const testing::TestStateResetRegistration gReset(&testing::resetMonotonicTime);
}  // namespace

nsecs_t systemTime(int clock) {
  // The acquire load pairs with the release store in freezeMonotonicTime, so a reader that sees
  // the flag also sees the value stored before it.
  if (clock == SYSTEM_TIME_MONOTONIC && gFrozen.load(std::memory_order_acquire)) {
    return gFrozenValue.load(std::memory_order_relaxed);
  }
  struct timespec ts;
  clock_gettime(clock == SYSTEM_TIME_REALTIME ? CLOCK_REALTIME : CLOCK_MONOTONIC, &ts);
  nsecs_t t = nsecs_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  if (clock == SYSTEM_TIME_MONOTONIC) {
    t += gMonotonicOffset.load(std::memory_order_relaxed);
  }
  return t;
}

namespace testing {

bool advanceMonotonicTime(nsecs_t ns) {
  if (ns < 0) return false;
  // Advances add up. While time is frozen they do not show, but they count once it is unfrozen.
  gMonotonicOffset.fetch_add(ns, std::memory_order_relaxed);
  return true;
}

void freezeMonotonicTime(nsecs_t ns) {
  gFrozenValue.store(ns, std::memory_order_relaxed);
  gFrozen.store(true, std::memory_order_release);
}

void unfreezeMonotonicTime() { gFrozen.store(false, std::memory_order_release); }

// gFrozenValue may keep its old value, since it is read only while the flag is set.
void resetMonotonicTime() {
  gFrozen.store(false, std::memory_order_release);
  gMonotonicOffset.store(0, std::memory_order_relaxed);
}

}  // namespace testing
}  // namespace android
