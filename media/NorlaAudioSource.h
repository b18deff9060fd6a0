#ifndef QAST_MEDIA_NORLAAUDIOSOURCE_H
#define QAST_MEDIA_NORLAAUDIOSOURCE_H

#include <stdint.h>

#include <audio/AudioRecord.h>
#include <audio/AudioTypes.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String16.h>

#include "media/SyncedClock.h"

namespace norla {
namespace qast {

// Captures the system's audio mix as 16-bit PCM buffers of a fixed number of
// frames. For now it only opens the recorder and describes its stream; no
// audio is delivered yet.
class NorlaAudioSource : public android::MediaSource {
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
  android::status_t read(android::MediaBuffer** buffer,
                         const ReadOptions* options = nullptr) override;

 protected:
  ~NorlaAudioSource() override;

 private:
  static void AudioRecordCallback(int event, void* user, void* info);

  android::sp<android::AudioRecord> mRecord;
  android::status_t mInitCheck;
  const android::sp<SyncedClock> mClock;
  const uint32_t mSampleRate;
  const uint32_t mFramesPerBuffer;
};

}  // namespace qast
}  // namespace norla

#endif
