#include <audio/AudioRecord.h>

#include <mutex>

#include <audio/testing/AudioRecordControl.h>
#include <utils/testing/TestState.h>

namespace android {

namespace {

constexpr uint32_t kDefaultLatencyMs = 40;
// The shortest buffer the input delivers, in milliseconds.
constexpr uint32_t kMinBufferMs = 20;

struct Controls {
  std::mutex lock;
  std::vector<testing::AudioRecordArgs> created;
  status_t minFrameCountResult = OK;
  status_t initCheckResult = OK;
  uint32_t latencyMs = kDefaultLatencyMs;
};

Controls& controls() {
  static Controls* c = new Controls;
  return *c;
}

const testing::TestStateResetRegistration gReset(&testing::AudioRecordControl::reset);

// Channels of a mask this input records, or 0.
uint32_t channelsOf(audio_channel_mask_t mask) {
  switch (mask) {
    case AUDIO_CHANNEL_IN_STEREO:
      return 2;
    case AUDIO_CHANNEL_IN_MONO:
      return 1;
    default:
      return 0;
  }
}

bool recordable(uint32_t sampleRate, audio_format_t format, audio_channel_mask_t mask) {
  return sampleRate > 0 && format == AUDIO_FORMAT_PCM_16_BIT && channelsOf(mask) != 0;
}

}  // namespace

status_t AudioRecord::getMinFrameCount(size_t* frameCount, uint32_t sampleRate,
                                       audio_format_t format, audio_channel_mask_t channelMask) {
  if (frameCount == nullptr) return BAD_VALUE;
  {
    Controls& c = controls();
    std::lock_guard<std::mutex> l(c.lock);
    if (c.minFrameCountResult != OK) return c.minFrameCountResult;
  }
  if (!recordable(sampleRate, format, channelMask)) return BAD_VALUE;
  *frameCount = size_t(sampleRate) * kMinBufferMs / 1000;
  return OK;
}

AudioRecord::AudioRecord(audio_source_t inputSource, uint32_t sampleRate, audio_format_t format,
                         audio_channel_mask_t channelMask, const String16& opPackageName,
                         size_t frameCount, callback_t cbf, void* user,
                         uint32_t notificationFrames, audio_session_t sessionId,
                         transfer_type transferType, audio_input_flags_t flags, uid_t uid,
                         pid_t pid, const audio_attributes_t* pAttributes)
    : mStatus(OK), mChannelCount(channelsOf(channelMask)), mLatencyMs(kDefaultLatencyMs) {
  testing::AudioRecordArgs args;
  args.inputSource = inputSource;
  args.sampleRate = sampleRate;
  args.format = format;
  args.channelMask = channelMask;
  args.packageName = opPackageName;
  args.frameCount = frameCount;
  args.callback = cbf;
  args.user = user;
  args.notificationFrames = notificationFrames;
  args.sessionId = sessionId;
  args.transferType = transferType;
  args.flags = flags;
  args.uid = uid;
  args.pid = pid;
  args.attributes = pAttributes;

  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.created.push_back(args);
  mLatencyMs = c.latencyMs;
  if (!recordable(sampleRate, format, channelMask)) {
    mStatus = BAD_VALUE;
  } else {
    mStatus = c.initCheckResult;
  }
}

AudioRecord::~AudioRecord() = default;

namespace testing {

std::vector<AudioRecordArgs> AudioRecordControl::created() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  return c.created;
}

void AudioRecordControl::failMinFrameCount(status_t status) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.minFrameCountResult = status;
}

void AudioRecordControl::failInitCheck(status_t status) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.initCheckResult = status;
}

void AudioRecordControl::setLatency(uint32_t ms) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.latencyMs = ms;
}

void AudioRecordControl::reset() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.created.clear();
  c.minFrameCountResult = OK;
  c.initCheckResult = OK;
  c.latencyMs = kDefaultLatencyMs;
}

}  // namespace testing
}  // namespace android
