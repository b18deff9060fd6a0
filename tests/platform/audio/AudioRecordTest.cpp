#include <gtest/gtest.h>

#include <vector>

#include <audio/AudioRecord.h>
#include <audio/testing/AudioRecordControl.h>
#include <utils/Errors.h>
#include <utils/String16.h>

namespace android {
namespace {

using testing::AudioRecordArgs;
using testing::AudioRecordControl;

void callback(int, void*, void*) {}

TEST(AudioRecordTest, MinFrameCountIsTwentyMillisecondsOfFrames) {
  struct Case {
    uint32_t rate;
    audio_channel_mask_t mask;
    size_t frames;
  };
  for (const Case& c : {Case{48000, AUDIO_CHANNEL_IN_STEREO, 960},
                        Case{44100, AUDIO_CHANNEL_IN_STEREO, 882},
                        Case{8000, AUDIO_CHANNEL_IN_MONO, 160}}) {
    size_t frames = 0;
    EXPECT_EQ(AudioRecord::getMinFrameCount(&frames, c.rate, AUDIO_FORMAT_PCM_16_BIT, c.mask), OK);
    EXPECT_EQ(frames, c.frames) << c.rate;
  }
  // Nothing it cannot record, and an error leaves the count alone.
  size_t frames = 7;
  EXPECT_EQ(AudioRecord::getMinFrameCount(&frames, 48000, AUDIO_FORMAT_PCM_16_BIT, 3), BAD_VALUE);
  EXPECT_EQ(AudioRecord::getMinFrameCount(&frames, 0, AUDIO_FORMAT_PCM_16_BIT,
                                          AUDIO_CHANNEL_IN_STEREO),
            BAD_VALUE);
  EXPECT_EQ(AudioRecord::getMinFrameCount(nullptr, 48000, AUDIO_FORMAT_PCM_16_BIT,
                                          AUDIO_CHANNEL_IN_STEREO),
            BAD_VALUE);
  AudioRecordControl::failMinFrameCount(NO_INIT);
  EXPECT_EQ(AudioRecord::getMinFrameCount(&frames, 48000, AUDIO_FORMAT_PCM_16_BIT,
                                          AUDIO_CHANNEL_IN_STEREO),
            NO_INIT);
  EXPECT_EQ(frames, 7u);
}

TEST(AudioRecordTest, RecordsEveryConstructionWithAllItsArguments) {
  int user = 0;
  audio_attributes_t attributes;
  sp<AudioRecord> stereo = new AudioRecord(
      AUDIO_SOURCE_REMOTE_SUBMIX, 44100, AUDIO_FORMAT_PCM_16_BIT, AUDIO_CHANNEL_IN_STEREO,
      String16("com.example.cast"), 882, &callback, &user, 480, AUDIO_SESSION_ALLOCATE,
      AudioRecord::TRANSFER_DEFAULT, AUDIO_INPUT_FLAG_NONE, uid_t(1000), pid_t(77), &attributes);
  sp<AudioRecord> mono = new AudioRecord(AUDIO_SOURCE_DEFAULT, 16000, AUDIO_FORMAT_PCM_16_BIT,
                                         AUDIO_CHANNEL_IN_MONO, String16("mono"));

  std::vector<AudioRecordArgs> created = AudioRecordControl::created();
  ASSERT_EQ(created.size(), 2u);
  const AudioRecordArgs& a = created[0];
  EXPECT_EQ(a.inputSource, AUDIO_SOURCE_REMOTE_SUBMIX);
  EXPECT_EQ(a.sampleRate, 44100u);
  EXPECT_EQ(a.format, AUDIO_FORMAT_PCM_16_BIT);
  EXPECT_EQ(a.channelMask, AUDIO_CHANNEL_IN_STEREO);
  EXPECT_EQ(a.packageName, String16("com.example.cast"));
  EXPECT_EQ(a.frameCount, 882u);
  EXPECT_EQ(a.callback, &callback);
  EXPECT_EQ(a.user, &user);
  EXPECT_EQ(a.notificationFrames, 480u);
  EXPECT_EQ(a.sessionId, AUDIO_SESSION_ALLOCATE);
  EXPECT_EQ(a.transferType, AudioRecord::TRANSFER_DEFAULT);
  EXPECT_EQ(a.flags, AUDIO_INPUT_FLAG_NONE);
  EXPECT_EQ(a.uid, uid_t(1000));
  EXPECT_EQ(a.pid, pid_t(77));
  EXPECT_EQ(a.attributes, &attributes);

  // The platform's defaults for what the caller leaves out.
  const AudioRecordArgs& b = created[1];
  EXPECT_EQ(b.frameCount, 0u);
  EXPECT_EQ(b.callback, nullptr);
  EXPECT_EQ(b.notificationFrames, 0u);
  EXPECT_EQ(b.uid, uid_t(-1));
  EXPECT_EQ(b.pid, pid_t(-1));
  EXPECT_EQ(b.attributes, nullptr);

  EXPECT_EQ(stereo->channelCount(), 2u);
  EXPECT_EQ(stereo->frameSize(), 4u);
  EXPECT_EQ(mono->channelCount(), 1u);
  EXPECT_EQ(mono->frameSize(), 2u);
}

TEST(AudioRecordTest, InitCheckAndLatencyFollowTheControls) {
  auto record = [](audio_channel_mask_t mask) {
    return sp<AudioRecord>(new AudioRecord(AUDIO_SOURCE_REMOTE_SUBMIX, 48000,
                                           AUDIO_FORMAT_PCM_16_BIT, mask, String16("p")));
  };
  sp<AudioRecord> plain = record(AUDIO_CHANNEL_IN_STEREO);
  EXPECT_EQ(plain->initCheck(), OK);
  EXPECT_EQ(plain->latency(), 40u);
  EXPECT_EQ(record(3)->initCheck(), BAD_VALUE);

  AudioRecordControl::failInitCheck(NO_INIT);
  AudioRecordControl::setLatency(25);
  sp<AudioRecord> failing = record(AUDIO_CHANNEL_IN_STEREO);
  EXPECT_EQ(failing->initCheck(), NO_INIT);
  EXPECT_EQ(failing->latency(), 25u);
  // Recorders made before keep what they had.
  EXPECT_EQ(plain->initCheck(), OK);
  EXPECT_EQ(plain->latency(), 40u);

  AudioRecordControl::reset();
  EXPECT_TRUE(AudioRecordControl::created().empty());
  EXPECT_EQ(record(AUDIO_CHANNEL_IN_STEREO)->initCheck(), OK);
}

}  // namespace
}  // namespace android
