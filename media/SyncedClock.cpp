#include "media/SyncedClock.h"

#include <utils/Timers.h>

namespace norla {
namespace qast {

SyncedClock::SyncedClock() : mOffsetNs(0) { set(0); }

SyncedClock::~SyncedClock() {}

void SyncedClock::set(int64_t us) {
  // The clock is read before the lock, so waiting for it does not shift the
  // new origin.
  int64_t now = android::systemTime(android::SYSTEM_TIME_MONOTONIC);
  android::Mutex::Autolock l(mLock);
  mOffsetNs = now - us * 1000;
}

void SyncedClock::adjust(int64_t us) {
  android::Mutex::Autolock l(mLock);
  mOffsetNs -= us * 1000;
}

int64_t SyncedClock::at(int64_t ns) {
  android::Mutex::Autolock l(mLock);
  return (ns - mOffsetNs) / 1000;
}

int64_t SyncedClock::get() { return at(android::systemTime(android::SYSTEM_TIME_MONOTONIC)); }

}  // namespace qast
}  // namespace norla
