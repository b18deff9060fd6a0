#define LOG_TAG "NorlaAudioSource"

#include "media/NorlaAudioSource.h"

#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <utils/Check.h>
#include <utils/Log.h>

#include "media/MetaDataKeys.h"

namespace norla {
namespace qast {

using android::AudioRecord;
using android::MetaData;
using android::OK;
using android::sp;
using android::status_t;

NorlaAudioSource::NorlaAudioSource(android::audio_source_t inputSource,
                                   const sp<SyncedClock>& clock, uint32_t sampleRate,
                                   uint32_t framesPerBuffer,
                                   const android::String16& packageName, uint32_t channelCount)
    : mInitCheck(android::NO_INIT),
      mClock(clock),
      mSampleRate(sampleRate),
      mFramesPerBuffer(framesPerBuffer) {
  CHECK(channelCount == 1 || channelCount == 2);
  android::audio_channel_mask_t mask =
      channelCount == 2 ? android::AUDIO_CHANNEL_IN_STEREO : android::AUDIO_CHANNEL_IN_MONO;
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
  mInitCheck = mRecord->initCheck();
  ALOGI("Min frame count = %d, latency = %u ms", int(minFrames), mRecord->latency());
}

NorlaAudioSource::~NorlaAudioSource() {}

// The recorder is never started yet, so it delivers nothing to act on.
void NorlaAudioSource::AudioRecordCallback(int, void*, void*) {}

status_t NorlaAudioSource::start(MetaData*) { return OK; }

status_t NorlaAudioSource::stop() { return OK; }

sp<MetaData> NorlaAudioSource::getFormat() {
  if (mInitCheck != OK) return nullptr;
  sp<MetaData> meta = new MetaData;
  meta->setCString(kKeyMIMEType, android::MEDIA_MIMETYPE_AUDIO_RAW);
  meta->setInt32(kKeySampleRate, int32_t(mSampleRate));
  meta->setInt32(kKeyChannelCount, int32_t(mRecord->channelCount()));
  meta->setInt32(kKeyMaxInputSize, int32_t(mRecord->frameSize() * mFramesPerBuffer));
  return meta;
}

status_t NorlaAudioSource::read(android::MediaBuffer** buffer, const ReadOptions*) {
  if (buffer != nullptr) *buffer = nullptr;
  return android::ERROR_END_OF_STREAM;
}

}  // namespace qast
}  // namespace norla
