#define LOG_TAG "QastMediaInterface"

#include "media/QastMediaInterface.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include <utils/Log.h>
#include <utils/Properties.h>
#include <utils/Timers.h>

namespace norla {
namespace qast {

namespace {

const int32_t kMinBitrate = 2000000;

// Highest bit rates by picture size: up to 30 fps, and above.
struct BitrateTier {
  int64_t maxPixels;
  int upTo30Fps;
  int above30Fps;
};

const BitrateTier kBitrateTiers[] = {
    {76800, 2000000, 2000000},
    {307200, 4000000, 4000000},
    {622592, 6000000, 6000000},
    {942080, 6000000, 10000000},
};
const BitrateTier kLargestTier = {0, 9000000, 16000000};

}  // namespace

QastMediaInterface::QastMediaInterface(IVideoConfig* videoConfig)
    : mVideoConfig(videoConfig),
      mWidth(0),
      mHeight(0),
      mFps(0),
      mEnabled(false),
      mInitialBitrate(6000000),
      mCurrentBitrate(0),
      mBitrateLimit(0),
      mDeadband(0),
      mElapsedSeconds(0.0f),
      mLastDecisionTime(0.0f),
      mReclaimedOctets(0),
      mCredits(0),
      // No report yet: a suggestion of -1 fails the range check, so nothing
      // is decided before the send queue has reported.
      mSuggestedBitrate(-1),
      mAddedFrames(0),
      mAddedBytes(0) {
  ALOGI("%s entry", __PRETTY_FUNCTION__);
}

QastMediaInterface::~QastMediaInterface() { ALOGI("%s entry", __PRETTY_FUNCTION__); }

android::status_t QastMediaInterface::start() {
  ALOGI("%s entry", __PRETTY_FUNCTION__);
  android::Mutex::Autolock l(mFlowLock);
  char value[PROPERTY_VALUE_MAX];
  property_get("qast.abr.enable", value, "false");
  bool enabled = strcmp(value, "true") == 0;
  mEnabled.store(enabled, std::memory_order_relaxed);
  if (enabled) {
    ALOGI("QastMediaController is enabled");
  } else {
    ALOGI("QastMediaController is not enabled");
  }
  return android::OK;
}

android::status_t QastMediaInterface::stop() {
  ALOGI("%s entry", __PRETTY_FUNCTION__);
  android::Mutex::Autolock l(mFlowLock);
  mVideoConfig = nullptr;
  return android::OK;
}

android::status_t QastMediaInterface::updateConfiguration(uint32_t width, uint32_t height,
                                                          uint32_t fps) {
  ALOGI("width =%d, height = %d, fps = %d", int(width), int(height), int(fps));
  if (!isEnabled()) return android::OK;
  android::Mutex::Autolock flow(mFlowLock);
  android::Mutex::Autolock reclaim(mReclaimLock);
  mWidth = width;
  mHeight = height;
  mFps = fps;
  int rate = getBitrate(int(width), int(height), int(fps));
  mInitialBitrate = rate;
  mCurrentBitrate = rate;
  mBitrateLimit = rate;
  ALOGI("mBitrateLimit = %d, mInitialBitrate = %d", rate, rate);
  return android::OK;
}

int QastMediaInterface::getBitrate(int width, int height, int fps) {
  // A 64-bit product: a sink may announce sizes whose product overflows 32 bits.
  int64_t pixels = int64_t(width) * height;
  const BitrateTier* tier = &kLargestTier;
  for (const BitrateTier& t : kBitrateTiers) {
    if (pixels <= t.maxPixels) {
      tier = &t;
      break;
    }
  }
  return fps <= 30 ? tier->upTo30Fps : tier->above30Fps;
}

void QastMediaInterface::addFrame(bool, int bytes) {
  if (!isEnabled()) return;
  android::Mutex::Autolock l(mFlowLock);
  mAddedFrames++;
  mAddedBytes += bytes;
}

int64_t QastMediaInterface::addedFrames() {
  android::Mutex::Autolock l(mFlowLock);
  return mAddedFrames;
}

int64_t QastMediaInterface::addedBytes() {
  android::Mutex::Autolock l(mFlowLock);
  return mAddedBytes;
}

void QastMediaInterface::safeReclaim(int octets, int credits, int suggestedBitrate,
                                     int& initialBitrateOut) {
  android::Mutex::Autolock l(mReclaimLock);
  if (!isEnabled()) return;
  mReclaimedOctets += octets;
  mCredits = credits;
  mSuggestedBitrate = suggestedBitrate;
  initialBitrateOut = mInitialBitrate;
}

int QastMediaInterface::safeConsume(int& credits, int& suggestedBitrate) {
  android::Mutex::Autolock l(mReclaimLock);
  if (!isEnabled()) return 0;
  credits = mCredits;
  suggestedBitrate = mSuggestedBitrate;
  int octets = mReclaimedOctets;
  mReclaimedOctets = 0;
  return octets;
}

void QastMediaInterface::updateTransportFlowControl() {
  android::Mutex::Autolock l(mFlowLock);
  if (!isEnabled()) return;
  int credits = 0;
  int suggested = -1;
  safeConsume(credits, suggested);
  setEncoderBitrate(suggested);
}

void QastMediaInterface::setEncoderBitrate(int target) {
  if (!isEnabled() || mVideoConfig == nullptr || target < 0 || target > mBitrateLimit) return;

  if (std::abs(int64_t(mCurrentBitrate) - target) <= mDeadband) {
    if (mLastDecisionTime == 0.0f) {
      mLastDecisionTime = float(android::systemTime(android::SYSTEM_TIME_MONOTONIC));
    }
    return;
  }

  float now = float(android::systemTime(android::SYSTEM_TIME_MONOTONIC));
  // With no earlier decision the whole uptime counts, so the first change
  // is not delayed.
  mElapsedSeconds += float(int64_t(now - mLastDecisionTime)) / 1000000000.0f;
  mLastDecisionTime = now;

  int32_t next;
  if (target < mCurrentBitrate) {
    // A falling network rate is followed after one second, in one step.
    if (mElapsedSeconds < 1.0f) return;
    next = target;
  } else {
    // The rate climbs back by a tenth of the suggestion every five seconds.
    if (mElapsedSeconds < 5.0f) return;
    next = int32_t(double(mCurrentBitrate) + double(target) * 0.1);
    if (next > mBitrateLimit) next = target;
  }
  next = std::max(next, kMinBitrate);
  mCurrentBitrate = next;
  mDeadband = int32_t(double(next) * 0.05);

  if (mVideoConfig->setVideoBitrate(next) == android::OK) {
    mElapsedSeconds = 0.0f;
  }
}

}  // namespace qast
}  // namespace norla
