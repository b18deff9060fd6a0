#define LOG_TAG "FrameRepeater"

#include "media/FrameRepeater.h"

#include <mediafw/MediaErrors.h>
#include <utils/Check.h>
#include <utils/Log.h>

#include "media/MetaDataKeys.h"

namespace norla {
namespace qast {

using android::MediaBuffer;
using android::MetaData;
using android::Mutex;
using android::OK;
using android::sp;
using android::status_t;

FrameRepeater::FrameRepeater(const sp<SyncedClock>& clock, const sp<Timestamper>& timestamper)
    : mClock(clock),
      mTimestamper(timestamper),
      mLastBuffer(nullptr),
      mStarted(false),
      mFramesAvailable(0) {}

FrameRepeater::~FrameRepeater() {
  // A started source must not outlive its consumer running.
  bool started;
  {
    Mutex::Autolock l(mLock);
    started = mStarted;
  }
  if (started) stop();
  Mutex::Autolock l(mLock);
  releaseLastBufferLocked();
}

void FrameRepeater::releaseLastBufferLocked() {
  if (mLastBuffer != nullptr) {
    mLastBuffer->release();
    mLastBuffer = nullptr;
  }
}

status_t FrameRepeater::setSource(const sp<android::MediaSource>& source) {
  Mutex::Autolock l(mLock);
  if (mStarted) {
    ALOGE("mStarted shouldn't be true before calling setSource");
    return android::UNKNOWN_ERROR;
  }
  mSource = source;
  return OK;
}

status_t FrameRepeater::start(MetaData* params) {
  ALOGI("start");
  Mutex::Autolock l(mLock);
  if (mStarted) {
    ALOGW("start() called when already started");
    return OK;
  }
  if (mSource == nullptr) {
    ALOGE("mSource is NULL,Start called before setSource ?");
    return android::UNKNOWN_ERROR;
  }
  status_t err = mSource->start(params);
  if (err == OK) mStarted = true;
  return err;
}

status_t FrameRepeater::stop() {
  ALOGI("stop");
  Mutex::Autolock l(mLock);
  if (!mStarted) {
    ALOGW("stop() called when not started");
    return OK;
  }
  releaseLastBufferLocked();
  mSource->stop();
  mStarted = false;
  return OK;
}

sp<MetaData> FrameRepeater::getFormat() {
  sp<android::MediaSource> source;
  {
    Mutex::Autolock l(mLock);
    source = mSource;
  }
  if (source == nullptr) return nullptr;
  sp<MetaData> format = source->getFormat();
  if (format == nullptr) return nullptr;
  format->setInt32(kKeyFrameRateN, mTimestamper->getFrameRateNum());
  format->setInt32(kKeyFrameRateD, mTimestamper->getFrameRateDen());
  return format;
}

void FrameRepeater::onFrameAvailable() {
  Mutex::Autolock l(mLock);
  ++mFramesAvailable;
  mFrameAvailable.signal();
}

status_t FrameRepeater::read(MediaBuffer** out, const ReadOptions* options) {
  CHECK(!options);
  *out = nullptr;

  // Wait for a frame until the repeated-frame deadline. The clock and the
  // timestamper are read without the lock, and the count is looked at again
  // under it before every wait, so no notification is missed.
  bool newFrame = false;
  sp<android::MediaSource> source;
  {
    Mutex::Autolock l(mLock);
    for (;;) {
      if (mFramesAvailable > 0) {
        newFrame = true;
        break;
      }
      mLock.unlock();
      const int64_t waitUs = mTimestamper->getDupFrameDeadline() - mClock->get();
      mLock.lock();
      if (mFramesAvailable > 0) {
        newFrame = true;
        break;
      }
      if (waitUs <= 0) break;
      mFrameAvailable.waitRelative(mLock, waitUs * 1000);
    }
    if (newFrame) {
      --mFramesAvailable;
      // Released before the next is read: after a failed read there is
      // nothing left to repeat.
      releaseLastBufferLocked();
      source = mSource;
    }
  }

  int64_t ts = 0;
  if (newFrame) {
    MediaBuffer* tmpIn = nullptr;
    status_t err = source != nullptr ? source->read(&tmpIn, nullptr) : android::NO_INIT;
    if (err == android::ERROR_END_OF_STREAM || err == android::INFO_FORMAT_CHANGED) return err;
    if (err == android::NOT_ENOUGH_DATA) return android::NOT_ENOUGH_DATA;
    if (err != OK) {
      ALOGE("Failed to read input video frame: %d", err);
      return err;
    }
    int64_t timestamp = 0;
    CHECK(tmpIn->meta_data()->findInt64(kKeyTime, &timestamp));
    {
      Mutex::Autolock l(mLock);
      releaseLastBufferLocked();
      mLastBuffer = tmpIn;
    }
    if (!mTimestamper->advanceTS(mClock->at(timestamp * 1000))) {
      // Kept as the last buffer: the next deadline repeats it unless a newer
      // frame comes first.
      ALOGI("Got frame late, will delay or drop");
      return android::NOT_ENOUGH_DATA;
    }
    ts = mTimestamper->timeStampFrame();
  } else {
    ts = mTimestamper->timeStampDupFrame();
    const int64_t now = mClock->get();
    if (now > mTimestamper->getDupFrameDeadline()) {
      // Far behind: the grid jumps to now rather than emit a stale repeat.
      mTimestamper->advanceTS(now);
      ts = mTimestamper->timeStampFrame();
    }
  }

  Mutex::Autolock l(mLock);
  if (mLastBuffer == nullptr) return android::NOT_ENOUGH_DATA;
  mLastBuffer->meta_data()->setInt64(kKeyTime, ts);
  mLastBuffer->add_ref();
  *out = mLastBuffer;
  return OK;
}

}  // namespace qast
}  // namespace norla
