#ifndef QAST_MEDIA_NORLAAUDIOSOURCE_H
#define QAST_MEDIA_NORLAAUDIOSOURCE_H

#include <stdint.h>

#include <audio/AudioRecord.h>
#include <audio/AudioTypes.h>
#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <utils/Condition.h>
#include <utils/Errors.h>
#include <utils/List.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/String16.h>

#include "media/SyncedClock.h"

namespace norla {
namespace qast {

// Captures the system's audio mix as 16-bit PCM buffers of a fixed number of
// frames. Each buffer is stamped from the count of frames captured since
// start, so audio time runs at exactly the sample rate; every 30 s of audio
// the session clock is moved to run a fixed lead behind that time.
class NorlaAudioSource : public android::MediaSource, public android::MediaBufferObserver {
 public:
  // channelCount must be 1 or 2.
  NorlaAudioSource(android::audio_source_t inputSource, const android::sp<SyncedClock>& clock,
                   uint32_t sampleRate, uint32_t framesPerBuffer,
                   const android::String16& packageName, uint32_t channelCount);

  // Whether the recorder could be opened; the source is useless otherwise.
  android::status_t initCheck() const { return mInitCheck; }

  android::status_t start(android::MetaData* params = nullptr) override;
  android::status_t stop() override;
  // Null when the recorder could not be opened.
  android::sp<android::MetaData> getFormat() override;
  // Waits for a captured buffer; NO_INIT when not started or stopped.
  android::status_t read(android::MediaBuffer** buffer,
                         const ReadOptions* options = nullptr) override;

  void signalBufferReturned(android::MediaBuffer* buffer) override;

  // Runs on the recorder's callback thread.
  void dataCallback(const android::AudioRecord::Buffer& audioBuffer);

 protected:
  ~NorlaAudioSource() override;

 private:
  static void AudioRecordCallback(int event, void* user, void* info);

  void queueInputBuffer_l(android::MediaBuffer* buffer);
  void releaseQueuedFrames_l();
  int64_t audioLeadUs_l() const;

  NorlaAudioSource(const NorlaAudioSource&) = delete;
  NorlaAudioSource& operator=(const NorlaAudioSource&) = delete;

  android::Mutex mLock;
  // Signalled when a buffer was queued, and when the source stops.
  android::Condition mFrameAvailableCondition;
  // Null when never opened, and after a failed start.
  android::sp<android::AudioRecord> mRecord;
  android::status_t mInitCheck;
  bool mStarted;
  const android::sp<SyncedClock> mClock;
  const uint32_t mSampleRate;
  const uint32_t mFramesPerBuffer;
  // Kept from the recorder, so the format outlives a recorder dropped by a
  // failed start.
  uint32_t mChannelCount;
  uint32_t mFrameSize;
  // Audio time, in us, at which the clock is adjusted next.
  int64_t mNextAdjustTimeUs;
  // Frames packed into queued buffers, whole buffers of lost frames included.
  int64_t mNumFramesReceived;
  // Offsets of audio time against the clock since the last adjustment.
  int64_t mOffsetSumUs;
  int32_t mOffsetCount;
  android::MediaBuffer* mCurrentBuffer;
  uint32_t mBytesInBuffer;
  uint32_t mBufferSize;
  // Ready for read, oldest first.
  android::List<android::MediaBuffer*> mBuffersReceived;
};

}  // namespace qast
}  // namespace norla

#endif
