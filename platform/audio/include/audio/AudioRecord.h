#ifndef ANDROID_AUDIO_AUDIORECORD_H
#define ANDROID_AUDIO_AUDIORECORD_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <audio/AudioTypes.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String16.h>

namespace android {

// A recording of one audio input, delivered to a callback.
class AudioRecord : public RefBase {
 public:
  // Called on the recorder's own thread with an event code and the user
  // pointer given at construction.
  typedef void (*callback_t)(int event, void* user, void* info);

  enum transfer_type : int32_t {
    TRANSFER_DEFAULT = 0,
  };

  // The smallest buffer, in frames, that a recording of this kind needs;
  // frameCount is left untouched on an error.
  static status_t getMinFrameCount(size_t* frameCount, uint32_t sampleRate,
                                   audio_format_t format, audio_channel_mask_t channelMask);

  // Whether the recorder can be used is told by initCheck.
  AudioRecord(audio_source_t inputSource, uint32_t sampleRate, audio_format_t format,
              audio_channel_mask_t channelMask, const String16& opPackageName,
              size_t frameCount = 0, callback_t cbf = nullptr, void* user = nullptr,
              uint32_t notificationFrames = 0,
              audio_session_t sessionId = AUDIO_SESSION_ALLOCATE,
              transfer_type transferType = TRANSFER_DEFAULT,
              audio_input_flags_t flags = AUDIO_INPUT_FLAG_NONE, uid_t uid = uid_t(-1),
              pid_t pid = -1, const audio_attributes_t* pAttributes = nullptr);

  // 0 when the recorder was set up; BAD_VALUE for a format, mask or rate it
  // cannot record.
  status_t initCheck() const { return mStatus; }
  // The input latency in milliseconds.
  uint32_t latency() const { return mLatencyMs; }
  // Bytes per frame: one 16-bit sample per channel.
  size_t frameSize() const { return size_t(mChannelCount) * 2; }
  uint32_t channelCount() const { return mChannelCount; }

 protected:
  ~AudioRecord() override;

 private:
  AudioRecord(const AudioRecord&) = delete;
  AudioRecord& operator=(const AudioRecord&) = delete;

  status_t mStatus;
  uint32_t mChannelCount;
  uint32_t mLatencyMs;
};

}  // namespace android

#endif
