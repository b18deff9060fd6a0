#include <gtest/gtest.h>

#include <vector>

#include <audio/testing/AudioRecordControl.h>
#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <utils/Log.h>
#include <utils/String16.h>
#include <utils/testing/LogCapture.h>

#include "media/MetaDataKeys.h"
#include "media/NorlaAudioSource.h"
#include "media/SyncedClock.h"

namespace norla {
namespace qast {
namespace {

using android::ANDROID_LOG_INFO;
using android::sp;
using android::testing::AudioRecordArgs;
using android::testing::AudioRecordControl;
using android::testing::LogCapture;

const char kTag[] = "NorlaAudioSource";

class NorlaAudioSourceTest : public ::testing::Test {
 protected:
  sp<NorlaAudioSource> create(uint32_t rate, uint32_t frames, uint32_t channels) {
    return new NorlaAudioSource(android::AUDIO_SOURCE_REMOTE_SUBMIX, clock, rate, frames,
                                android::String16("com.example.cast"), channels);
  }

  LogCapture log;
  sp<SyncedClock> clock = new SyncedClock;
};

TEST_F(NorlaAudioSourceTest, OpensTheRecorderAndDescribesItsStream) {
  struct Case {
    uint32_t rate;
    uint32_t frames;
    uint32_t channels;
    android::audio_channel_mask_t mask;
    size_t minFrames;
    int32_t maxInputSize;
  };
  const Case cases[] = {
      {48000, 480, 2, android::AUDIO_CHANNEL_IN_STEREO, 960, 1920},
      {48000, 1024, 2, android::AUDIO_CHANNEL_IN_STEREO, 960, 4096},
      {44100, 480, 1, android::AUDIO_CHANNEL_IN_MONO, 882, 960},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.frames << " frames, "
                                      << c.channels << " channels");
    AudioRecordControl::reset();
    log.clear();
    sp<NorlaAudioSource> source = create(c.rate, c.frames, c.channels);
    EXPECT_EQ(source->initCheck(), 0);

    std::vector<AudioRecordArgs> created = AudioRecordControl::created();
    ASSERT_EQ(created.size(), 1u);
    const AudioRecordArgs& r = created[0];
    EXPECT_EQ(r.inputSource, android::AUDIO_SOURCE_REMOTE_SUBMIX);
    EXPECT_EQ(r.sampleRate, c.rate);
    EXPECT_EQ(r.format, android::AUDIO_FORMAT_PCM_16_BIT);
    EXPECT_EQ(r.channelMask, c.mask);
    EXPECT_EQ(r.packageName, android::String16("com.example.cast"));
    EXPECT_EQ(r.frameCount, c.minFrames);
    EXPECT_NE(r.callback, nullptr);
    EXPECT_EQ(r.user, static_cast<void*>(source.get()));
    EXPECT_EQ(r.notificationFrames, c.frames);
    EXPECT_EQ(r.sessionId, android::AUDIO_SESSION_ALLOCATE);
    EXPECT_EQ(r.transferType, android::AudioRecord::TRANSFER_DEFAULT);
    EXPECT_EQ(r.flags, android::AUDIO_INPUT_FLAG_NONE);
    EXPECT_EQ(r.uid, uid_t(-1));
    EXPECT_EQ(r.pid, pid_t(-1));
    EXPECT_EQ(r.attributes, nullptr);
    EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag,
                        "Min frame count = " + std::to_string(c.minFrames) + ", latency = 40 ms"),
              1u);

    sp<android::MetaData> format = source->getFormat();
    ASSERT_NE(format, nullptr);
    const char* mime = nullptr;
    int32_t rate = 0, channels = 0, maxInputSize = 0;
    ASSERT_TRUE(format->findCString(kKeyMIMEType, &mime));
    EXPECT_STREQ(mime, android::MEDIA_MIMETYPE_AUDIO_RAW);
    ASSERT_TRUE(format->findInt32(kKeySampleRate, &rate));
    EXPECT_EQ(rate, int32_t(c.rate));
    ASSERT_TRUE(format->findInt32(kKeyChannelCount, &channels));
    EXPECT_EQ(channels, int32_t(c.channels));
    ASSERT_TRUE(format->findInt32(kKeyMaxInputSize, &maxInputSize));
    EXPECT_EQ(maxInputSize, c.maxInputSize);
  }
}

TEST_F(NorlaAudioSourceTest, UnusableRecorderLeavesASourceWithoutFormat) {
  AudioRecordControl::failMinFrameCount(-22);
  sp<NorlaAudioSource> noMinimum = create(48000, 480, 2);
  EXPECT_EQ(noMinimum->initCheck(), -22);
  EXPECT_TRUE(AudioRecordControl::created().empty());
  EXPECT_EQ(noMinimum->getFormat(), nullptr);
  EXPECT_TRUE(log.lines().empty());

  AudioRecordControl::reset();
  AudioRecordControl::failInitCheck(-19);
  AudioRecordControl::setLatency(26);
  sp<NorlaAudioSource> notOpened = create(48000, 480, 2);
  EXPECT_EQ(notOpened->initCheck(), -19);
  EXPECT_EQ(AudioRecordControl::created().size(), 1u);
  EXPECT_EQ(notOpened->getFormat(), nullptr);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "Min frame count = 960, latency = 26 ms"), 1u);
}

TEST_F(NorlaAudioSourceTest, DeliversNothingYet) {
  sp<NorlaAudioSource> source = create(48000, 480, 2);
  EXPECT_EQ(source->start(), 0);
  android::MediaBuffer* buffer = reinterpret_cast<android::MediaBuffer*>(1);
  EXPECT_EQ(source->read(&buffer), android::ERROR_END_OF_STREAM);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(source->stop(), 0);
}

TEST_F(NorlaAudioSourceTest, ChannelCountOtherThanOneOrTwoAborts) {
  for (uint32_t channels : {0u, 3u}) {
    EXPECT_DEATH(create(48000, 480, channels),
                 "CHECK\\(channelCount == 1 \\|\\| channelCount == 2\\) failed");
  }
}

}  // namespace
}  // namespace qast
}  // namespace norla
