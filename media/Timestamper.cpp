#define LOG_TAG "Timestamper"

#include "media/Timestamper.h"

#include <utils/Log.h>

namespace norla {
namespace qast {

namespace {

// Two's-complement 32-bit product, as the grid's 32-bit terms need it,
// without the undefined behaviour of a signed overflow.
int32_t mul32(int32_t x, int32_t y) {
  return static_cast<int32_t>(static_cast<uint32_t>(x) * static_cast<uint32_t>(y));
}

}  // namespace

Timestamper::Timestamper()
    : mNum(60000), mDen(1001), mA(0), mB(0), mPeriod(0), mCounter(0), mIdleSkip(0) {
  recalcVarsLocked();
}

Timestamper::~Timestamper() {}

void Timestamper::recalcVars() {
  android::Mutex::Autolock l(mLock);
  recalcVarsLocked();
}

void Timestamper::recalcVarsLocked() {
  int64_t a = mNum;
  int64_t b = int64_t(mDen) * 1000000;
  if (a > 3 && b > 3) {
    // Each candidate divides at most once: the terms stay small enough for
    // 32 bits without a full reduction.
    for (int64_t d = 2;; ++d) {
      if (a % d == 0 && b % d == 0) {
        a /= d;
        b /= d;
      }
      int64_t next = d + 1;
      if (a < next * next || b < next * next) break;
    }
  }
  mA = static_cast<int32_t>(a);
  mB = static_cast<int32_t>(b);
  mPeriod = mB / mA;
}

int64_t Timestamper::getCurrentTS() {
  android::Mutex::Autolock l(mLock);
  return currentLocked();
}

bool Timestamper::advanceTS(int64_t t) {
  android::Mutex::Autolock l(mLock);
  return advanceLocked(t);
}

bool Timestamper::advanceLocked(int64_t t) {
  int64_t diff = t - currentLocked();
  int32_t h = half();
  if (diff < -h) return false;
  if (diff <= h) return true;
  mCounter += static_cast<int32_t>((diff + h + 1) * mA / mB);
  return true;
}

void Timestamper::setFrameRate(int num, int den, int idleFps) {
  // A rate that is not positive would make the period or the idle skip a
  // division by zero; the grid keeps running at the old rate instead.
  if (num <= 0 || den <= 0) {
    ALOGW("Invalid frame rate %d/%d ignored", num, den);
    return;
  }
  android::Mutex::Autolock l(mLock);
  int64_t old = currentLocked();
  mNum = num;
  mDen = den;
  mIdleSkip = 0;
  if (idleFps > 0) {
    int32_t q = mul32(idleFps, den);
    if (q > 0) {
      int32_t skip = static_cast<int32_t>((int64_t(num) + q / 2) / q) - 1;
      if (skip < 0) {
        ALOGW("Negative idle skip calculated! Correcting. fps=%d/%d, idleFps=%d, skip=%d", num,
              den, idleFps, skip);
        skip = 0;
      }
      mIdleSkip = skip;
    }
  }
  recalcVarsLocked();
  mCounter = 0;
  advanceLocked(old);
  // The grid's truncation can put the slot just before the old time; one
  // more slot keeps the time line from running backward.
  if (old > currentLocked()) ++mCounter;
}

int64_t Timestamper::getFrameStart() {
  android::Mutex::Autolock l(mLock);
  return currentLocked() - half();
}

int64_t Timestamper::getFrameDeadline() {
  android::Mutex::Autolock l(mLock);
  return currentLocked() + half();
}

int64_t Timestamper::getDupFrameDeadline() {
  android::Mutex::Autolock l(mLock);
  return currentLocked() + half() + mul32(mB, mIdleSkip) / mA;
}

int64_t Timestamper::stampLocked() {
  int64_t ts = currentLocked();
  ++mCounter;
  return ts;
}

int64_t Timestamper::timeStampFrame() {
  android::Mutex::Autolock l(mLock);
  return stampLocked();
}

int64_t Timestamper::timeStampDupFrame() {
  android::Mutex::Autolock l(mLock);
  mCounter += mIdleSkip;
  return stampLocked();
}

void Timestamper::reset() {
  android::Mutex::Autolock l(mLock);
  mCounter = 0;
}

int32_t Timestamper::getRateTerm() const {
  android::Mutex::Autolock l(mLock);
  return mA;
}

int32_t Timestamper::getPeriodTerm() const {
  android::Mutex::Autolock l(mLock);
  return mB;
}

int32_t Timestamper::getFramePeriod() const {
  android::Mutex::Autolock l(mLock);
  return mPeriod;
}

int32_t Timestamper::getIdleSkip() const {
  android::Mutex::Autolock l(mLock);
  return mIdleSkip;
}

int32_t Timestamper::getFrameRateNum() const {
  android::Mutex::Autolock l(mLock);
  return mNum;
}

int32_t Timestamper::getFrameRateDen() const {
  android::Mutex::Autolock l(mLock);
  return mDen;
}

int64_t Timestamper::getFrameCount() const {
  android::Mutex::Autolock l(mLock);
  return mCounter;
}

}  // namespace qast
}  // namespace norla
