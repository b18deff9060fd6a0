#ifndef QAST_MEDIA_SYNCEDCLOCK_H
#define QAST_MEDIA_SYNCEDCLOCK_H

#include <stdint.h>

#include <utils/Mutex.h>
#include <utils/RefBase.h>

namespace norla {
namespace qast {

// The session's media clock: the monotonic system time shifted by a settable
// offset, read in microseconds. Every media time stamp of a session is a
// value of this clock.
class SyncedClock : public android::RefBase {
 public:
  // Reads 0 right after construction.
  SyncedClock();

  // Makes the clock read us now.
  void set(int64_t us);
  // Moves the clock forward by us (backward for a negative value).
  void adjust(int64_t us);
  // The clock value at the monotonic system time ns, truncated toward zero.
  int64_t at(int64_t ns);
  int64_t get();

 protected:
  ~SyncedClock() override;

 private:
  android::Mutex mLock;
  int64_t mOffsetNs;  // guarded by mLock
};

}  // namespace qast
}  // namespace norla

#endif
