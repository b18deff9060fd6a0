#ifndef ANDROID_AUDIO_TESTING_AUDIORECORDCONTROL_H
#define ANDROID_AUDIO_TESTING_AUDIORECORDCONTROL_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <vector>

#include <audio/AudioRecord.h>
#include <audio/AudioTypes.h>
#include <utils/Errors.h>
#include <utils/String16.h>

namespace android {
namespace testing {

// The arguments one AudioRecord was constructed with.
struct AudioRecordArgs {
  audio_source_t inputSource = AUDIO_SOURCE_DEFAULT;
  uint32_t sampleRate = 0;
  audio_format_t format = AUDIO_FORMAT_PCM_16_BIT;
  audio_channel_mask_t channelMask = 0;
  String16 packageName;
  size_t frameCount = 0;
  AudioRecord::callback_t callback = nullptr;
  void* user = nullptr;
  uint32_t notificationFrames = 0;
  audio_session_t sessionId = AUDIO_SESSION_ALLOCATE;
  AudioRecord::transfer_type transferType = AudioRecord::TRANSFER_DEFAULT;
  audio_input_flags_t flags = AUDIO_INPUT_FLAG_NONE;
  uid_t uid = 0;
  pid_t pid = 0;
  const audio_attributes_t* attributes = nullptr;
};

// Test controls of AudioRecord; all reset between tests.
class AudioRecordControl {
 public:
  // Every recorder created since the last reset, in order.
  static std::vector<AudioRecordArgs> created();
  // getMinFrameCount answers with this status from now on (0 clears).
  static void failMinFrameCount(status_t status);
  // Recorders created from now on report this from initCheck (0 clears);
  // an argument they cannot record still gives BAD_VALUE.
  static void failInitCheck(status_t status);
  // The latency of recorders created from now on; 40 ms by default.
  static void setLatency(uint32_t ms);
  static void reset();
};

}  // namespace testing
}  // namespace android

#endif
