#define LOG_TAG "FrameRepeater"

#include "media/FrameRepeater.h"

#include <mediafw/MediaErrors.h>
#include <utils/Log.h>

namespace norla {
namespace qast {

using android::MetaData;
using android::Mutex;
using android::OK;
using android::sp;
using android::status_t;

FrameRepeater::FrameRepeater(const sp<SyncedClock>& clock, const sp<Timestamper>& timestamper)
    : mClock(clock), mTimestamper(timestamper), mStarted(false), mFramesAvailable(0) {}

FrameRepeater::~FrameRepeater() {
  // A started source must not outlive its consumer running.
  stop();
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
  Mutex::Autolock l(mLock);
  if (mStarted) return OK;
  if (mSource == nullptr) return android::UNKNOWN_ERROR;
  status_t err = mSource->start(params);
  if (err == OK) mStarted = true;
  return err;
}

status_t FrameRepeater::stop() {
  Mutex::Autolock l(mLock);
  if (!mStarted) return OK;
  mSource->stop();
  mStarted = false;
  return OK;
}

sp<MetaData> FrameRepeater::getFormat() {
  Mutex::Autolock l(mLock);
  return mSource != nullptr ? mSource->getFormat() : nullptr;
}

status_t FrameRepeater::read(android::MediaBuffer** buffer, const ReadOptions*) {
  if (buffer != nullptr) *buffer = nullptr;
  return android::ERROR_END_OF_STREAM;
}

void FrameRepeater::onFrameAvailable() {
  Mutex::Autolock l(mLock);
  ++mFramesAvailable;
}

}  // namespace qast
}  // namespace norla
