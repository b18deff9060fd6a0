#ifndef QAST_MEDIA_TIMESTAMPER_H
#define QAST_MEDIA_TIMESTAMPER_H

#include <stdint.h>

#include <utils/Mutex.h>
#include <utils/RefBase.h>

namespace norla {
namespace qast {

// Presentation times of the video path on a fixed frame-rate grid: slot k of
// the grid is at k frame periods, in microseconds of the session clock. No
// lock of its own: callers serialise access.
class Timestamper : public android::RefBase {
 public:
  // 60000/1001 frames per second, counter 0, idle skip 0.
  Timestamper();

  // Derives the reduced terms and the period from the frame rate.
  void recalcVars();
  int64_t getCurrentTS();
  // Moves the grid forward so that t falls into the current slot; false,
  // with nothing changed, when t lies before the current slot.
  bool advanceTS(int64_t t);
  // Changes the rate without moving the current time backward. idleFps > 0
  // is the rate at which repeated frames are stamped while the screen idles.
  void setFrameRate(int num, int den, int idleFps);

  int64_t getFrameStart();
  int64_t getFrameDeadline();
  int64_t getDupFrameDeadline();

  // The current time, then one slot on.
  int64_t timeStampFrame();
  // The time idle skip slots on, then one slot past it.
  int64_t timeStampDupFrame();
  // Counter back to 0; the rate and the idle skip stay.
  void reset();

  // The reduced rate term a and period term b: one frame lasts b / a us.
  int32_t getRateTerm() const;
  int32_t getPeriodTerm() const;
  int32_t getFramePeriod() const;
  int32_t getIdleSkip() const;
  // The rate as it was set.
  int32_t getFrameRateNum() const;
  int32_t getFrameRateDen() const;
  int64_t getFrameCount() const;

 protected:
  ~Timestamper() override;

 private:
  int32_t half() const { return mPeriod / 2; }
  // The same steps, with the lock held.
  void recalcVarsLocked();
  int64_t currentLocked() const { return mCounter * mB / mA; }
  bool advanceLocked(int64_t t);
  int64_t stampLocked();

  mutable android::Mutex mLock;

  int32_t mNum;
  int32_t mDen;
  int32_t mA;
  int32_t mB;
  int32_t mPeriod;
  int64_t mCounter;
  int32_t mIdleSkip;
};

}  // namespace qast
}  // namespace norla

#endif
