#include "tests/support/ScriptedSource.h"

#include <string.h>

#include <thread>

#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>

#include "media/MetaDataKeys.h"

namespace qast_test {

using android::MediaBuffer;
using android::MetaData;
using android::sp;
using android::status_t;

constexpr std::chrono::milliseconds ScriptedSource::kIdleRead;

ScriptedSource::Format ScriptedSource::avc() {
  return {android::MEDIA_MIMETYPE_VIDEO_AVC, 0x1B, 0xEA, 0};
}

ScriptedSource::Format ScriptedSource::aac() {
  return {android::MEDIA_MIMETYPE_AUDIO_AAC, 0x0F, 0xCA, 0};
}

ScriptedSource::Format ScriptedSource::lpcm(int32_t sampleRate) {
  return {android::MEDIA_MIMETYPE_AUDIO_RAW, 0x83, 0xBD, sampleRate};
}

ScriptedSource::Format ScriptedSource::raw(int32_t sampleRate, int32_t channels) {
  Format format{android::MEDIA_MIMETYPE_AUDIO_RAW, 0, 0, sampleRate};
  format.channels = channels;
  format.withPmtStreamType = false;
  format.withPesStreamId = false;
  return format;
}

ScriptedSource::ScriptedSource(const Format& format) : mFormat(format) {}

ScriptedSource::~ScriptedSource() {}

void ScriptedSource::pushUnit(const std::vector<uint8_t>& bytes, int64_t timeUs,
                              size_t rangeOffset, bool withTime) {
  std::lock_guard<std::mutex> l(mLock);
  mSteps.push_back({true, 0, bytes, timeUs, rangeOffset, withTime});
  mChanged.notify_all();
}

void ScriptedSource::pushStatus(status_t status) {
  std::lock_guard<std::mutex> l(mLock);
  mSteps.push_back({false, status, {}, 0, 0, false});
  mChanged.notify_all();
}

void ScriptedSource::pushStartResult(status_t status) {
  std::lock_guard<std::mutex> l(mLock);
  mStartResults.push_back(status);
}

void ScriptedSource::setStopResult(status_t status) {
  std::lock_guard<std::mutex> l(mLock);
  mStopResult = status;
}

void ScriptedSource::generate(size_t size, std::chrono::microseconds interval,
                              int formatChangeEvery) {
  std::lock_guard<std::mutex> l(mLock);
  mGenerate = true;
  mGenerateSize = size;
  mGenerateInterval = interval;
  mFormatChangeEvery = formatChangeEvery;
  mChanged.notify_all();
}

void ScriptedSource::holdReleases() {
  std::lock_guard<std::mutex> l(mLock);
  mHoldReleases = true;
}

void ScriptedSource::openReleases() {
  std::lock_guard<std::mutex> l(mLock);
  mHoldReleases = false;
  mChanged.notify_all();
}

bool ScriptedSource::releaseHeld() const {
  std::lock_guard<std::mutex> l(mLock);
  return mReleasesWaiting > 0;
}

int ScriptedSource::starts() const {
  std::lock_guard<std::mutex> l(mLock);
  return mStarts;
}

int ScriptedSource::stops() const {
  std::lock_guard<std::mutex> l(mLock);
  return mStops;
}

int ScriptedSource::reads() const {
  std::lock_guard<std::mutex> l(mLock);
  return mReads;
}

size_t ScriptedSource::delivered() const {
  std::lock_guard<std::mutex> l(mLock);
  return mDelivered;
}

size_t ScriptedSource::held() const {
  std::lock_guard<std::mutex> l(mLock);
  return mHeld;
}

size_t ScriptedSource::mostHeldAtStop() const {
  std::lock_guard<std::mutex> l(mLock);
  return mMostHeldAtStop;
}

bool ScriptedSource::scriptDone() const {
  std::lock_guard<std::mutex> l(mLock);
  return mSteps.empty();
}

bool ScriptedSource::started() const {
  std::lock_guard<std::mutex> l(mLock);
  return mStarted;
}

status_t ScriptedSource::start(MetaData*) {
  std::lock_guard<std::mutex> l(mLock);
  mStarts++;
  status_t result = 0;
  if (!mStartResults.empty()) {
    result = mStartResults.front();
    mStartResults.pop_front();
  }
  mStarted = result == 0;
  return result;
}

status_t ScriptedSource::stop() {
  std::lock_guard<std::mutex> l(mLock);
  mStops++;
  mStarted = false;
  if (mHeld > mMostHeldAtStop) mMostHeldAtStop = mHeld;
  return mStopResult;
}

sp<MetaData> ScriptedSource::getFormat() {
  sp<MetaData> meta = new MetaData;
  if (mFormat.mime != nullptr) meta->setCString(norla::qast::kKeyMIMEType, mFormat.mime);
  if (mFormat.withPmtStreamType) {
    meta->setInt32(norla::qast::kKeyPMT_stream_type, mFormat.pmtStreamType);
  }
  if (mFormat.withPesStreamId) meta->setInt32(norla::qast::kKeyPES_stream_id, mFormat.pesStreamId);
  if (mFormat.sampleRate != 0) meta->setInt32(norla::qast::kKeySampleRate, mFormat.sampleRate);
  if (mFormat.channels != 0) meta->setInt32(norla::qast::kKeyChannelCount, mFormat.channels);
  return meta;
}

MediaBuffer* ScriptedSource::makeBuffer(const Step& step) {
  MediaBuffer* buffer = new MediaBuffer(step.rangeOffset + step.bytes.size());
  if (!step.bytes.empty()) {
    memcpy(static_cast<uint8_t*>(buffer->data()) + step.rangeOffset, step.bytes.data(),
           step.bytes.size());
  }
  buffer->set_range(step.rangeOffset, step.bytes.size());
  if (step.withTime) buffer->meta_data()->setInt64(norla::qast::kKeyTime, step.timeUs);
  buffer->setObserver(this);
  buffer->add_ref();
  mHeld++;
  mDelivered++;
  return buffer;
}

status_t ScriptedSource::read(MediaBuffer** out, const ReadOptions*) {
  *out = nullptr;
  std::unique_lock<std::mutex> l(mLock);
  mReads++;
  if (mSteps.empty() && !mGenerate) {
    mChanged.wait_for(l, kIdleRead, [&] { return !mSteps.empty() || mGenerate; });
  }
  if (!mSteps.empty()) {
    Step step = std::move(mSteps.front());
    mSteps.pop_front();
    if (!step.isUnit) return step.status;
    *out = makeBuffer(step);
    return 0;
  }
  if (!mGenerate) return android::NOT_ENOUGH_DATA;
  std::chrono::microseconds interval = mGenerateInterval;
  l.unlock();
  if (interval.count() > 0) std::this_thread::sleep_for(interval);
  l.lock();
  mGenerated++;
  if (mFormatChangeEvery > 0 && mGenerated % mFormatChangeEvery == 0) {
    return android::INFO_FORMAT_CHANGED;
  }
  Step step{true, 0, patternBytes(mGenerateSize, uint8_t(mGenerated)), mNextTimeUs, 0, true};
  mNextTimeUs += 1000;
  *out = makeBuffer(step);
  return 0;
}

void ScriptedSource::signalBufferReturned(MediaBuffer* buffer) {
  {
    std::unique_lock<std::mutex> l(mLock);
    mReleasesWaiting++;
    mChanged.wait(l, [&] { return !mHoldReleases; });
    mReleasesWaiting--;
    mHeld--;
  }
  buffer->setObserver(nullptr);
  buffer->release();
}

std::vector<uint8_t> patternBytes(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; i++) bytes[i] = uint8_t(seed + i * 7 + (i >> 8));
  return bytes;
}

}  // namespace qast_test
