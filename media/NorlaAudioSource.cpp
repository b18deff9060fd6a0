#define LOG_TAG "NorlaAudioSource"

#include "media/NorlaAudioSource.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <utils/Check.h>
#include <utils/Log.h>
#include <utils/Properties.h>

#include "media/MetaDataKeys.h"

namespace norla {
namespace qast {

using android::AudioRecord;
using android::MediaBuffer;
using android::MetaData;
using android::Mutex;
using android::OK;
using android::sp;
using android::status_t;

namespace {

const char kAudioLeadProperty[] = "qast.audio.lead";
// Audio time between two clock adjustments.
const int64_t kAdjustIntervalUs = 30000000;
// The consumer may fall this far behind before the oldest audio goes.
const int64_t kMaxBufferedUs = 100000;

}  // namespace

NorlaAudioSource::NorlaAudioSource(android::audio_source_t inputSource,
                                   const sp<SyncedClock>& clock, uint32_t sampleRate,
                                   uint32_t framesPerBuffer,
                                   const android::String16& packageName, uint32_t channelCount)
    : mInitCheck(android::NO_INIT),
      mStarted(false),
      mClock(clock),
      mSampleRate(sampleRate),
      mFramesPerBuffer(framesPerBuffer),
      mChannelCount(0),
      mFrameSize(0),
      mNextAdjustTimeUs(0),
      mNumFramesReceived(0),
      mOffsetSumUs(0),
      mOffsetCount(0),
      mCurrentBuffer(nullptr),
      mBytesInBuffer(0),
      mBufferSize(0) {
  CHECK(channelCount == 1 || channelCount == 2);
  android::audio_channel_mask_t mask =
      channelCount == 2 ? android::AUDIO_CHANNEL_IN_STEREO : android::AUDIO_CHANNEL_IN_MONO;
  // Empty buffers could never be filled: a callback would queue them for
  // ever.
  if (framesPerBuffer == 0) {
    ALOGE("Invalid frames per buffer %u", framesPerBuffer);
    mInitCheck = android::BAD_VALUE;
    return;
  }
  size_t minFrames = 0;
  status_t err = AudioRecord::getMinFrameCount(&minFrames, sampleRate,
                                               android::AUDIO_FORMAT_PCM_16_BIT, mask);
  if (err != OK) {
    mInitCheck = err;
    return;
  }
  mRecord = new AudioRecord(inputSource, sampleRate, android::AUDIO_FORMAT_PCM_16_BIT, mask,
                            packageName, minFrames, &AudioRecordCallback, this, framesPerBuffer,
                            android::AUDIO_SESSION_ALLOCATE, AudioRecord::TRANSFER_DEFAULT,
                            android::AUDIO_INPUT_FLAG_NONE, uid_t(-1), pid_t(-1), nullptr);
  mChannelCount = mRecord->channelCount();
  mFrameSize = uint32_t(mRecord->frameSize());
  mInitCheck = mRecord->initCheck();
  ALOGI("Min frame count = %d, latency = %u ms", int(minFrames), mRecord->latency());
}

NorlaAudioSource::~NorlaAudioSource() {
  // Stopping releases every buffer the source still holds.
  if (mStarted) stop();
  // The recorder joins its callback thread, which uses the clock and the
  // mutex, so it goes first.
  mRecord.clear();
}

void NorlaAudioSource::AudioRecordCallback(int event, void* user, void* info) {
  NorlaAudioSource* source = static_cast<NorlaAudioSource*>(user);
  switch (event) {
    case AudioRecord::EVENT_MORE_DATA:
      source->dataCallback(*static_cast<AudioRecord::Buffer*>(info));
      break;
    case AudioRecord::EVENT_OVERRUN:
      ALOGW("AudioRecord reported overrun!");
      break;
    default:
      break;
  }
}

status_t NorlaAudioSource::start(MetaData*) {
  // A recorder dropped here joins its callback thread, which may be waiting
  // for the mutex, so it is let go only after the mutex.
  sp<AudioRecord> failed;
  Mutex::Autolock l(mLock);
  if (mStarted) return android::UNKNOWN_ERROR;
  if (mInitCheck != OK || mRecord == nullptr) return android::NO_INIT;
  status_t err = mRecord->start(android::SYNC_EVENT_NONE, android::AUDIO_SESSION_NONE);
  if (err != OK) {
    failed = mRecord;
    mRecord.clear();
    return err;
  }
  mStarted = true;
  return OK;
}

status_t NorlaAudioSource::stop() {
  Mutex::Autolock l(mLock);
  if (!mStarted) return android::UNKNOWN_ERROR;
  if (mInitCheck != OK) return android::NO_INIT;
  mStarted = false;
  mNextAdjustTimeUs = 0;
  mNumFramesReceived = 0;
  mOffsetSumUs = 0;
  mOffsetCount = 0;
  mBytesInBuffer = 0;
  mBufferSize = 0;
  if (mCurrentBuffer != nullptr) {
    mCurrentBuffer->release();
    mCurrentBuffer = nullptr;
  }
  // Only ends the delivery: a callback waiting for the mutex finds the
  // source stopped and drops its data.
  mRecord->stop();
  releaseQueuedFrames_l();
  mFrameAvailableCondition.broadcast();
  return OK;
}

sp<MetaData> NorlaAudioSource::getFormat() {
  Mutex::Autolock l(mLock);
  if (mInitCheck != OK) return nullptr;
  sp<MetaData> meta = new MetaData;
  meta->setCString(kKeyMIMEType, android::MEDIA_MIMETYPE_AUDIO_RAW);
  meta->setInt32(kKeySampleRate, int32_t(mSampleRate));
  meta->setInt32(kKeyChannelCount, int32_t(mChannelCount));
  meta->setInt32(kKeyMaxInputSize, int32_t(mFrameSize * mFramesPerBuffer));
  return meta;
}

status_t NorlaAudioSource::read(MediaBuffer** out, const ReadOptions*) {
  Mutex::Autolock l(mLock);
  *out = nullptr;
  if (mInitCheck != OK) return android::NO_INIT;
  if (!mStarted) {
    ALOGE("Audio Source not yet started.");
    return android::NO_INIT;
  }
  while (mBuffersReceived.empty()) {
    mFrameAvailableCondition.wait(mLock);
    if (!mStarted) {
      ALOGE("Audio Source not yet started.");
      return android::NO_INIT;
    }
  }
  MediaBuffer* buffer = mBuffersReceived.front();
  mBuffersReceived.pop_front();
  buffer->setObserver(this);
  buffer->add_ref();
  *out = buffer;
  return OK;
}

void NorlaAudioSource::signalBufferReturned(MediaBuffer* buffer) {
  buffer->setObserver(nullptr);
  buffer->release();
}

int64_t NorlaAudioSource::audioLeadUs_l() const {
  char value[PROPERTY_VALUE_MAX];
  property_get(kAudioLeadProperty, value, "");
  if (value[0] != '\0' && strcmp(value, "auto") != 0) return atoll(value);
  // Half the recorder's latency.
  return int64_t(mRecord->latency()) * 1000 / 2;
}

void NorlaAudioSource::dataCallback(const AudioRecord::Buffer& audioBuffer) {
  // Read first, so that waiting for the mutex does not age the sample.
  const int64_t nowUs = mClock->get();
  Mutex::Autolock l(mLock);
  if (!mStarted) {
    ALOGW("Spurious callback from AudioRecord. Drop the audio data.");
    return;
  }
  uint32_t lost = mNumFramesReceived > 0 ? mRecord->getInputFramesLost() : 0;
  CHECK_EQ(audioBuffer.size & 1, 0u);
  if (lost != 0) {
    ALOGW("Lost audio record data: %d frames", int(lost));
    // Whole buffers of lost frames only move the audio time on; the rest
    // becomes silence below.
    if (lost > mFramesPerBuffer) {
      mNumFramesReceived += int64_t(lost / mFramesPerBuffer) * mFramesPerBuffer;
      lost %= mFramesPerBuffer;
    }
  }
  if (audioBuffer.size == 0) {
    ALOGW("Nothing is available from AudioRecord callback buffer");
    return;
  }

  // The audio time at the end of everything delivered so far.
  const int64_t endUs =
      (mNumFramesReceived + int64_t(lost) +
       int64_t((uint64_t(mBytesInBuffer) + audioBuffer.size) / mFrameSize)) *
      1000000LL / int64_t(mSampleRate);
  mOffsetSumUs += endUs - nowUs;
  mOffsetCount += 1;
  if (endUs >= mNextAdjustTimeUs && mOffsetCount > 0) {
    mClock->adjust(mOffsetSumUs / mOffsetCount - audioLeadUs_l());
    mOffsetSumUs = 0;
    mOffsetCount = 0;
    mNextAdjustTimeUs = endUs + kAdjustIntervalUs;
  }

  const uint8_t* data = static_cast<const uint8_t*>(audioBuffer.raw);
  const size_t bufferSize = size_t(mFrameSize) * mFramesPerBuffer;
  size_t silenceBytes = size_t(lost) * mFrameSize;
  size_t consumed = 0;
  while (consumed < audioBuffer.size) {
    if (mCurrentBuffer == nullptr) {
      mCurrentBuffer = new MediaBuffer(bufferSize);
      mCurrentBuffer->set_range(0, bufferSize);
      mBytesInBuffer = 0;
      mBufferSize = uint32_t(bufferSize);
    }
    uint8_t* dst = static_cast<uint8_t*>(mCurrentBuffer->data()) + mBytesInBuffer;
    const size_t space = mBufferSize - mBytesInBuffer;
    size_t n;
    if (silenceBytes > 0) {
      n = std::min(silenceBytes, space);
      memset(dst, 0, n);
      silenceBytes -= n;
    } else {
      n = std::min(audioBuffer.size - consumed, space);
      memcpy(dst, data + consumed, n);
      consumed += n;
    }
    mBytesInBuffer += uint32_t(n);
    if (mBytesInBuffer == mBufferSize) {
      queueInputBuffer_l(mCurrentBuffer);
      mCurrentBuffer = nullptr;
    }
  }
}

void NorlaAudioSource::queueInputBuffer_l(MediaBuffer* buffer) {
  const int64_t timeUs = mNumFramesReceived * 1000000LL / int64_t(mSampleRate);
  if (!mBuffersReceived.empty()) {
    MediaBuffer* oldest = mBuffersReceived.front();
    int64_t oldestUs = 0;
    CHECK(oldest->meta_data()->findInt64(kKeyTime, &oldestUs));
    if (timeUs - oldestUs > kMaxBufferedUs) {
      ALOGI("Too much audio buffered - dropping oldest data");
      oldest->release();
      mBuffersReceived.pop_front();
    }
  }
  buffer->meta_data()->setInt64(kKeyTime, timeUs);
  mNumFramesReceived += int64_t(buffer->range_length() / mFrameSize);
  mBuffersReceived.push_back(buffer);
  mFrameAvailableCondition.signal();
}

void NorlaAudioSource::releaseQueuedFrames_l() {
  for (MediaBuffer* buffer : mBuffersReceived) buffer->release();
  mBuffersReceived.clear();
}

}  // namespace qast
}  // namespace norla
