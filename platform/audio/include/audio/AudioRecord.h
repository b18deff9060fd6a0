#ifndef ANDROID_AUDIO_AUDIORECORD_H
#define ANDROID_AUDIO_AUDIORECORD_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <memory>
#include <thread>

#include <audio/AudioTypes.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String16.h>

namespace android {

struct AudioRecordState;

// A recording of one audio input, delivered to a callback.
class AudioRecord : public RefBase {
 public:
  // Called on the recorder's own thread with an event code and the user
  // pointer given at construction; never inside a call of the recorder's
  // user, nor while the recorder holds a lock of its own.
  typedef void (*callback_t)(int event, void* user, void* info);

  enum event_type {
    // info is a Buffer of captured PCM, which stays valid during the call.
    EVENT_MORE_DATA = 0,
    // The input had to drop captured audio; info is null.
    EVENT_OVERRUN = 1,
    EVENT_MARKER = 2,
    EVENT_NEW_POS = 3,
    EVENT_NEW_IAUDIORECORD = 4,
  };

  // Captured 16-bit interleaved PCM.
  struct Buffer {
    size_t frameCount;
    size_t size;  // bytes
    union {
      void* raw;
      int16_t* i16;
      int8_t* i8;
    };
  };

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

  // Begins the delivery of captured audio to the callback; starting a
  // running recording changes nothing. NO_INIT when initCheck failed.
  status_t start(sync_event_t event = SYNC_EVENT_NONE,
                 audio_session_t triggerSession = AUDIO_SESSION_NONE);
  // Ends the delivery. A callback already in progress is not waited for, so
  // the caller may hold a lock that the callback takes.
  void stop();
  bool stopped() const;
  // Frames the input dropped since the last call; the count starts again.
  uint32_t getInputFramesLost() const;

 protected:
  // Joins the callback thread, so it must not run on that thread.
  ~AudioRecord() override;

 private:
  AudioRecord(const AudioRecord&) = delete;
  AudioRecord& operator=(const AudioRecord&) = delete;

  status_t mStatus;
  uint32_t mChannelCount;
  uint32_t mLatencyMs;
  // Shared with the callback thread and the test controls, which never keep
  // the recorder itself alive.
  const std::shared_ptr<AudioRecordState> mState;
  std::thread mThread;
};

}  // namespace android

#endif
