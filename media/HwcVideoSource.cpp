#define LOG_TAG "HwcVideoSource"

#include "media/HwcVideoSource.h"

#include <new>

#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <metadatabuffer/NorlaMetadataBuffer.h>
#include <utils/Check.h>
#include <utils/Errors.h>
#include <utils/Log.h>
#include <utils/Timers.h>

#include "media/MetaDataKeys.h"
#include "media/QastStats.h"

namespace norla {
namespace qast {

using android::MediaBuffer;
using android::MetaData;
using android::sp;
using android::status_t;

namespace {

// Beyond this the frame time and the corrected time disagree too much to
// keep correcting.
const int64_t kMaxTimestampErrorNs = 100000000LL;
const int32_t kMaxCorrectorSamples = 500;
const int32_t kMinCorrectorSamples = 5;
// A consumer later than this past the frame deadline skips the grid forward.
const int64_t kMaxLatenessUs = 300000LL;

const int32_t kColorFormatNV12 = 21;

}  // namespace

HwcVideoSource::HwcVideoSource(const sp<SyncedClock>& clock, const sp<Timestamper>& timestamper,
                               const sp<android::IFrameServer>& frameServer, int width,
                               int height, int cropLeft, int cropTop, int bufferWidth,
                               int bufferHeight, int lumaStride, int chromaStride,
                               unsigned format)
    : mClock(clock),
      mTimestamper(timestamper),
      mFrameServer(frameServer),
      mWidth(width),
      mHeight(height),
      mCropLeft(cropLeft),
      mCropTop(cropTop),
      mBufferWidth(bufferWidth),
      mBufferHeight(bufferHeight),
      mLumaStride(lumaStride),
      mChromaStride(chromaStride),
      mFormat(format),
      mMaxPendingFrames(2),
      mFrameWaitMarginUs(16666),
      mLastPrepareTime(android::systemTime(android::SYSTEM_TIME_MONOTONIC)),
      mLastRefTime(-1),
      mLastCorrectedTime(-1),
      mErrorSum(0),
      mSampleCount(0),
      mStopped(false),
      mLastFrame(nullptr),
      mDelivered(false),
      mLastReadyTime(0),
      mReadyCount(0) {
  ALOGI("%s", __PRETTY_FUNCTION__);
}

HwcVideoSource::~HwcVideoSource() {
  android::Mutex::Autolock l(mLock);
  releaseAllBuffers();
}

status_t HwcVideoSource::start(MetaData*) {
  ALOGI("start");
  android::Mutex::Autolock l(mLock);
  mStopped = false;
  mReadyCount = 0;
  mDelivered = false;
  return android::OK;
}

status_t HwcVideoSource::stop() {
  ALOGI("stop");
  android::Mutex::Autolock l(mLock);
  mStopped = true;
  releaseAllBuffers();
  return android::OK;
}

void HwcVideoSource::shutdown() {
  android::Mutex::Autolock l(mLock);
  mStopped = true;
  mCondition.broadcast();
}

sp<MetaData> HwcVideoSource::getFormat() {
  sp<MetaData> format = new (std::nothrow) MetaData;
  if (format == nullptr) {
    ALOGE("Unable to allocate memory for MetaData");
    return nullptr;
  }
  format->setInt32(kKeySourceType, 1);
  format->setInt32(kKeyWidth, mWidth);
  format->setInt32(kKeyHeight, mHeight);
  format->setInt32(kKeyCropLeft, mCropLeft);
  format->setInt32(kKeyCropTop, mCropTop);
  format->setInt32(kKeyBufferWidth, mBufferWidth);
  format->setInt32(kKeyBufferHeight, mBufferHeight);
  format->setInt32(kKeyLumaStride, mLumaStride);
  format->setInt32(kKeyChromaStride, mChromaStride);
  format->setInt32(kKeyBufferFormat, int32_t(mFormat));
  format->setInt32(kKeyHandleMode, 1);
  format->setInt32(kKeyColorFormat, kColorFormatNV12);
  format->setCString(kKeyMIMEType, android::MEDIA_MIMETYPE_VIDEO_RAW);
  android::Mutex::Autolock l(mLock);
  format->setInt32(kKeyFrameRateN, mTimestamper->getFrameRateNum());
  format->setInt32(kKeyFrameRateD, mTimestamper->getFrameRateDen());
  return format;
}

int64_t HwcVideoSource::computeTimestamp(int64_t frameTime, int64_t refTime) {
  if (refTime == -1) {
    mLastRefTime = -1;
    mLastCorrectedTime = -1;
    mErrorSum = 0;
    mSampleCount = 0;
    return frameTime;
  }
  int64_t predicted = mLastCorrectedTime + (refTime - mLastRefTime) * 1000;
  int64_t err;
  int64_t distance = predicted - frameTime;
  if (mSampleCount >= kMaxCorrectorSamples ||
      (mSampleCount >= kMinCorrectorSamples &&
       (distance < -kMaxTimestampErrorNs || distance > kMaxTimestampErrorNs))) {
    int64_t avg = mErrorSum / mSampleCount;
    ALOGI("computeTimestamp: adjusting corrected timestamp by %lld using %d samples",
          (long long)(-avg / 1000), mSampleCount);
    predicted -= avg;
    err = predicted - frameTime;
    mErrorSum = err;
    mSampleCount = 1;
  } else {
    err = distance;
    mErrorSum += err;
    mSampleCount += 1;
  }
  if (mLastRefTime == -1 || mLastCorrectedTime == -1) {
    mErrorSum = 0;
    mSampleCount = 0;
    mLastRefTime = refTime;
    mLastCorrectedTime = frameTime;
    return frameTime;
  }
  if (err < -kMaxTimestampErrorNs || err > kMaxTimestampErrorNs) {
    ALOGI("computeTimestamp: resetting timestamp corrector");
    mErrorSum = 0;
    mSampleCount = 0;
    mLastRefTime = refTime;
    mLastCorrectedTime = frameTime;
    return frameTime;
  }
  mLastRefTime = refTime;
  mLastCorrectedTime = predicted;
  return predicted;
}

status_t HwcVideoSource::onFramePrepare(int64_t frameTime, int64_t refTime) {
  android::Mutex::Autolock l(mLock);
  if (mStopped) return android::OK;
  if (frameTime <= mLastPrepareTime) {
    ALOGI("Ignoring out-of-order onFramePrepare: %lld <= %lld", (long long)frameTime,
          (long long)mLastPrepareTime);
    return android::OK;
  }
  mLastPrepareTime = frameTime;
  int64_t captureTime = mClock->at(computeTimestamp(frameTime, refTime));
  mPreparedFrames.push_back(PrepareEvent{frameTime, captureTime});
  mCondition.broadcast();
  return android::OK;
}

status_t HwcVideoSource::onFrameReady(buffer_handle_t handle, android::HWCBufferHandleType type,
                                      int64_t frameTime, int64_t refTime) {
  android::Mutex::Autolock l(mLock);
  if (mStopped) return android::INVALID_OPERATION;
  mLastPrepareTime = frameTime;

  bool matched = false;
  int64_t captureTime = 0;
  while (!mPreparedFrames.empty() && mPreparedFrames.front().frameTime <= frameTime) {
    if (mPreparedFrames.front().frameTime == frameTime) {
      captureTime = mPreparedFrames.front().captureTime;
      matched = true;
    }
    mPreparedFrames.pop_front();
  }
  if (!matched) captureTime = mClock->at(computeTimestamp(frameTime, refTime));

  // The handle type, not the frame type of the format, says how the handle
  // is to be described to the encoder.
  const int handleType = type;
  android::NorlaMetadataBuffer* imb = new (std::nothrow) android::NorlaMetadataBuffer(
      handleType == 0 ? android::NorlaMetadataBufferTypeGrallocHandle
                      : android::NorlaMetadataBufferTypeHandleWithInfo,
      reinterpret_cast<intptr_t>(handle));
  if (imb == nullptr) return android::NO_MEMORY;
  if (handleType == 1) {
    android::ValueInfo info;
    info.mode = 64;
    info.offset = 0;
    info.alignment = 4;
    info.width = mBufferWidth;
    info.height = mBufferHeight;
    info.lumaStride = mLumaStride;
    info.chromaStride = mChromaStride;
    info.format = int32_t(mFormat);
    info.fence = -1;
    info.reserved = 0;
    imb->SetValueInfo(&info);
  }
  uint8_t* data = nullptr;
  uint32_t size = 0;
  MediaBuffer* buffer = nullptr;
  if (imb->Serialize(data, size) != android::OK ||
      (buffer = new (std::nothrow) MediaBuffer(data, size)) == nullptr) {
    delete imb;
    return android::NO_MEMORY;
  }
  buffer->meta_data()->setInt64(kKeyComputedTime, captureTime);
  buffer->meta_data()->setPointer(kKeyIMB, imb);
  buffer->meta_data()->setPointer(kKeyHandle, const_cast<native_handle*>(handle));
  buffer->setObserver(this);
  buffer->add_ref();

  if (int32_t(mReadyFrames.size()) >= mMaxPendingFrames) {
    ALOGI("Maximum pending frames, releasing buffer");
    MediaBuffer* oldest = mReadyFrames.front();
    mReadyFrames.pop_front();
    oldest->release();
  }

  int64_t now = android::systemTime(android::SYSTEM_TIME_MONOTONIC);
  if (mReadyCount > 0) QastStats::getInstance()->updateInputFPS(now - mLastReadyTime);
  mLastReadyTime = now;
  ++mReadyCount;

  mReadyFrames.push_back(buffer);
  mCondition.broadcast();
  return android::OK;
}

status_t HwcVideoSource::onFrameReady(buffer_handle_t handle, int64_t frameTime, int64_t refTime,
                                      int, int*) {
  return onFrameReady(handle, android::HWCBufferHandleType(0), frameTime, refTime);
}

bool HwcVideoSource::takeNextFrame() {
  while (!mReadyFrames.empty()) {
    std::list<MediaBuffer*>::iterator frame = mReadyFrames.begin();
    int64_t computedTimestamp = 0;
    CHECK((*frame)->meta_data()->findInt64(kKeyComputedTime, &computedTimestamp));
    if (mLastFrame == nullptr) {
      mLastFrame = *frame;
      mReadyFrames.erase(frame);
      return true;
    }
    if (computedTimestamp > mTimestamper->getDupFrameDeadline()) {
      // It belongs to a later slot; the last frame is still due.
      return true;
    }
    mLastFrame->release();
    mLastFrame = *frame;
    mReadyFrames.erase(frame);
    mDelivered = false;
    if (computedTimestamp >= mTimestamper->getFrameStart()) return true;
    // Too old for the current slot already: look at the next one.
  }
  return false;
}

status_t HwcVideoSource::read(MediaBuffer** out, const ReadOptions*) {
  android::Mutex::Autolock l(mLock);
  for (;;) {
    if (mStopped) return android::ERROR_END_OF_STREAM;
    if (takeNextFrame()) break;
    if (mPreparedFrames.empty()) {
      int64_t waitUs = mTimestamper->getDupFrameDeadline() - mClock->get();
      if (mLastRefTime != -1) waitUs += mFrameWaitMarginUs;
      if (waitUs <= 0) break;
      mCondition.waitRelative(mLock, waitUs * 1000);
    } else {
      // A frame is announced; wait for it unless it belongs to a later slot.
      if (mPreparedFrames.front().captureTime > mTimestamper->getDupFrameDeadline()) break;
      mCondition.wait(mLock);
    }
  }
  if (mStopped) return android::ERROR_END_OF_STREAM;

  bool repeated = mDelivered;
  mDelivered = true;
  int64_t ts;
  if (repeated) {
    ts = mTimestamper->timeStampDupFrame();
  } else {
    if (mLastFrame != nullptr) {
      int64_t computedTimestamp = 0;
      CHECK(mLastFrame->meta_data()->findInt64(kKeyComputedTime, &computedTimestamp));
      mTimestamper->advanceTS(computedTimestamp);
    }
    ts = mTimestamper->timeStampFrame();
  }

  int64_t now = mClock->get();
  if (now > mTimestamper->getFrameDeadline() + kMaxLatenessUs) {
    ALOGW("We are %lld ms behind, skipping forward", (long long)((now - ts) / 1000));
    mTimestamper->advanceTS(now);
    takeNextFrame();
    repeated = mDelivered;
    // The frame now goes out, so handing it out again is a repeat.
    mDelivered = true;
    ts = mTimestamper->timeStampFrame();
  }

  QastStats::getInstance()->updateFrameType(repeated ? QastStats::DUPLICATE_FRAME
                                                     : QastStats::NEW_FRAME);

  if (mLastFrame == nullptr) return android::NOT_ENOUGH_DATA;

  mLastFrame->meta_data()->setInt64(kKeyTime, ts);
  mLastFrame->add_ref();
  *out = mLastFrame;
  return android::OK;
}

void HwcVideoSource::signalBufferReturned(MediaBuffer* buffer) {
  // No lock: the buffer is off every list by now, and when the source
  // itself dropped it the lock is held already.
  void* ptr = nullptr;
  CHECK(buffer->meta_data()->findPointer(kKeyIMB, &ptr));
  buffer_handle_t handle = nullptr;
  CHECK(buffer->meta_data()->findPointer(kKeyHandle, (void **)&handle));
  buffer->setObserver(nullptr);
  buffer->release();
  delete static_cast<android::NorlaMetadataBuffer*>(ptr);
  mFrameServer->returnBuffer(handle);
}

void HwcVideoSource::releaseAllBuffers() {
  for (MediaBuffer* buffer : mReadyFrames) buffer->release();
  mReadyFrames.clear();
  if (mLastFrame != nullptr) {
    mLastFrame->release();
    mLastFrame = nullptr;
  }
  mPreparedFrames.clear();
}

}  // namespace qast
}  // namespace norla
