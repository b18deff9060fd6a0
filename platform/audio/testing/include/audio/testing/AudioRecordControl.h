#ifndef ANDROID_AUDIO_TESTING_AUDIORECORDCONTROL_H
#define ANDROID_AUDIO_TESTING_AUDIORECORDCONTROL_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <audio/AudioRecord.h>
#include <audio/AudioTypes.h>
#include <utils/Errors.h>
#include <utils/String16.h>
#include <utils/Timers.h>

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

// One call of AudioRecord::start.
struct AudioRecordStart {
  sync_event_t event = SYNC_EVENT_NONE;
  audio_session_t triggerSession = AUDIO_SESSION_NONE;
  status_t result = OK;
};

// One callback with captured data. The recorder's stream is an endless
// sequence of bytes of its content; lost frames are skipped in it, so a
// byte's place in the stream is its capture position.
struct AudioDelivery {
  uint32_t lostFrames = 0;  // dropped just before this data
  uint64_t firstByte = 0;   // stream position of the first byte delivered
  size_t bytes = 0;
};

// The script of one recorder. It refers to the recorder's shared state only,
// so holding it never keeps the recorder alive; once the recorder is gone
// every request is refused with NO_INIT.
//
// Two ways of delivery, which may be mixed. Real time, the default: while
// started, the thread delivers chunks of the notification period (else of
// half the frame count, else of 10 ms) on its own, each no earlier than the
// steady clock says its last frame was captured, as a device does, so a
// consumer blocked in a read always gets data. Scripted: each deliver() or
// post() is one callback on the recorder's thread; a test that wants only
// those turns real time off before the start.
class AudioRecordScript {
 public:
  enum Content { kSilence, kRamp, kSine, kRawFile };

  // Refers to no recorder.
  AudioRecordScript();
  explicit AudioRecordScript(std::shared_ptr<AudioRecordState> shared);

  // False when no recorder was ever referred to, or it was destroyed.
  bool alive() const;

  // What the stream holds from its next byte on. The ramp's 16-bit sample
  // at stream sample index i is i mod 2^16, so any lost, doubled or shifted
  // byte shows; the sine has the same value on every channel of a frame.
  void setSilence();
  void setRamp();  // the default
  void setSine(double hz, int16_t amplitude);
  // The file's bytes, again and again; false with the content unchanged when
  // it cannot be read or is empty. Without repeat the file plays once from
  // the stream's next byte on, and silence follows it.
  bool setRawFile(const std::string& path, bool repeat = true);
  // The byte the content holds at a stream position.
  uint8_t contentByte(uint64_t position) const;

  // On by default.
  void setRealTime(bool on);

  // Delivers bytes (any count, odd ones too) after lostFrames that the next
  // getInputFramesLost will report, on the recorder's thread, and returns
  // once the callback returned: OK, or INVALID_OPERATION when the recorder
  // is not started or was stopped first. Never call it from the callback.
  status_t deliver(size_t bytes, uint32_t lostFrames = 0);
  // The same without waiting for it.
  status_t post(size_t bytes, uint32_t lostFrames = 0);
  // Runs the callback with another event and a null info, and waits.
  status_t sendEvent(int event);
  // Frames lost before the next delivery of either kind.
  void addLostFrames(uint32_t frames);
  // Runs on the caller's thread first thing in every stop(), before the
  // delivery ends; a test uses it to let a callback begin while stop's
  // caller holds its own locks.
  void setStopHook(std::function<void()> hook);
  // Sees the bytes of every data callback, on the recorder's thread, in
  // stream order, just before the callback gets them.
  void setDeliveryTap(std::function<void(const uint8_t*, size_t)> tap);

  // Waits until this many callbacks were entered since construction.
  bool waitForCallbacks(uint64_t entered, nsecs_t timeoutNs) const;
  // Waits until no callback is queued or in progress.
  bool waitIdle(nsecs_t timeoutNs) const;

  bool started() const;
  std::vector<AudioRecordStart> starts() const;
  size_t stops() const;
  size_t lostQueries() const;
  uint64_t callbacksEntered() const;
  std::vector<AudioDelivery> deliveries() const;

 private:
  // Every call but alive() needs a script that refers to a recorder.
  AudioRecordState& state() const;

  std::shared_ptr<AudioRecordState> mState;
};

// Test controls of AudioRecord; all reset between tests.
class AudioRecordControl {
 public:
  // Every recorder created since the last reset, in order.
  static std::vector<AudioRecordArgs> created();
  // The script of the recorder created last since the last reset.
  static AudioRecordScript latest();
  // getMinFrameCount reports this many frames from now on; 0 restores the
  // default of 20 ms of frames.
  static void setMinFrameCount(size_t frames);
  // getMinFrameCount answers with this status from now on (0 clears).
  static void failMinFrameCount(status_t status);
  // Recorders created from now on report this from initCheck (0 clears);
  // an argument they cannot record still gives BAD_VALUE.
  static void failInitCheck(status_t status);
  // Every start from now on fails with this status (0 clears).
  static void failStart(status_t status);
  // The latency of recorders created from now on; 40 ms by default.
  static void setLatency(uint32_t ms);
  // Recorders created from now on keep only about the newest `entries`
  // starts and deliveries, and the control as many creations (0, the
  // default after reset: every one), for a process that runs long.
  static void setLogLimit(size_t entries);
  static void reset();
};

}  // namespace testing
}  // namespace android

#endif
