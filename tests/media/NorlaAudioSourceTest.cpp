/*
 * Feeds a NorlaAudioSource with scripted AudioRecord callbacks and checks the buffers that read()
 * gives back. Callback bytes are cut into buffers of fixed size, and each time stamp comes from
 * the number of frames counted since start, with lost frames included as silence or as a jump in
 * time. The same count steers the SyncedClock, which is kept a lead behind the audio. Tests create
 * and start the source, deliver data and then read; monotonic time is frozen where the clock's
 * value is checked.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <audio/testing/AudioRecordControl.h>
#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <mediafw/testing/MediaBufferCount.h>
#include <utils/Log.h>
#include <utils/String16.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>
#include <utils/testing/Time.h>

#include "media/MetaDataKeys.h"
#include "media/NorlaAudioSource.h"
#include "media/SyncedClock.h"
#include "tests/support/AudioStreams.h"

namespace norla {
namespace qast {
namespace {

using android::ANDROID_LOG_ERROR;
using android::ANDROID_LOG_INFO;
using android::ANDROID_LOG_WARN;
using android::MediaBuffer;
using android::sp;
using android::testing::AudioRecordArgs;
using android::testing::AudioRecordControl;
using android::testing::AudioRecordScript;
using android::testing::freezeMonotonicTime;
using android::testing::liveMediaBufferCount;
using android::testing::LogCapture;
using android::testing::LogLine;
using qast_test::rampBytes;

const char kTag[] = "NorlaAudioSource";
const char kDropLine[] = "Too much audio buffered - dropping oldest data";
// Ten seconds, an upper bound that only a hanging callback would reach.
constexpr android::nsecs_t kWaitNs = 10000000000LL;
// Any instant far from 0, so that the clock's arithmetic is not trivial.
constexpr int64_t kT0 = 1000000000000LL;

// One buffer as read: its time stamp and its bytes.
struct Captured {
  // Stays -1 if no buffer or no time stamp came; real stamps start at 0.
  int64_t timeUs = -1;
  std::vector<uint8_t> bytes;
};

class NorlaAudioSourceTest : public ::testing::Test {
 protected:
  sp<NorlaAudioSource> create(uint32_t rate, uint32_t frames, uint32_t channels) {
    // Counted before the constructor runs, because a source with unusable arguments creates no
    // recorder and latest() would not belong to it.
    const size_t recorders = AudioRecordControl::created().size();
    sp<NorlaAudioSource> s = new NorlaAudioSource(android::AUDIO_SOURCE_REMOTE_SUBMIX, clock, rate,
                                                  frames, android::String16("com.example.cast"),
                                                  channels);
    // Drops the handle of an earlier source, so a test cannot deliver to the wrong recorder.
    script = AudioRecordScript();
    if (AudioRecordControl::created().size() > recorders) {
      script = AudioRecordControl::latest();
      // Only the callbacks a test delivers.
      script.setRealTime(false);
    }
    return s;
  }
  // A started source with the scripted recorder behind it.
  void startSource(uint32_t rate = 48000, uint32_t frames = 480, uint32_t channels = 2) {
    source = create(rate, frames, channels);
    ASSERT_EQ(source->initCheck(), 0);
    ASSERT_EQ(source->start(), 0);
  }
  // Reads one buffer, which must be there or come.
  Captured readOne() {
    Captured c;
    MediaBuffer* buffer = nullptr;
    // EXPECT and not ASSERT, as a function that returns a value cannot use the latter. On failure
    // the default Captured goes back and its time of -1 fails the caller's checks.
    EXPECT_EQ(source->read(&buffer), 0);
    if (buffer == nullptr) return c;
    EXPECT_TRUE(buffer->meta_data()->findInt64(kKeyTime, &c.timeUs));
    const uint8_t* p = static_cast<const uint8_t*>(buffer->data()) + buffer->range_offset();
    c.bytes.assign(p, p + buffer->range_length());
    buffer->release();
    return c;
  }
  std::vector<Captured> readN(size_t n) {
    std::vector<Captured> out;
    for (size_t i = 0; i < n; ++i) out.push_back(readOne());
    return out;
  }
  size_t count(int level, const std::string& text) const { return log.count(level, kTag, text); }

  // Declared first, so it is destroyed after the source and still captures what is logged while
  // that goes down.
  LogCapture log;
  sp<SyncedClock> clock = new SyncedClock;
  sp<NorlaAudioSource> source;
  AudioRecordScript script;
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
  // The minimum is 20 ms of audio, 960 or 882 frames, and is used as the recorder's frame count
  // even when a buffer is larger, as with 1024. The maximum input size is frames times channels
  // times 2 bytes: 480 * 2 * 2 = 1920.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.frames << " frames, "
                                      << c.channels << " channels");
    // Forgets the recorders of the previous case, so that exactly one is expected below.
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
    // The callback finds its source through this raw pointer, so it must be the object itself and
    // not a copy or a holder.
    EXPECT_EQ(r.user, static_cast<void*>(source.get()));
    // One notification per output buffer, independent of the recorder's own size.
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

    qast_test::expectRawAudioFormat(source->getFormat(), int32_t(c.rate), int32_t(c.channels),
                                    c.maxInputSize);
  }
}

TEST_F(NorlaAudioSourceTest, UnusableRecorderLeavesASourceWithoutFormat) {
  // Without a minimum frame count the source stops before it makes a recorder or logs the latency
  // line. In the second half a recorder is made but fails its own check, so the line is there.
  AudioRecordControl::failMinFrameCount(-22);
  sp<NorlaAudioSource> noMinimum = create(48000, 480, 2);
  EXPECT_EQ(noMinimum->initCheck(), -22);
  EXPECT_TRUE(AudioRecordControl::created().empty());
  EXPECT_EQ(noMinimum->getFormat(), nullptr);
  EXPECT_TRUE(log.lines().empty());

  // Clears the first failure; otherwise the second source would stop at the same point.
  AudioRecordControl::reset();
  AudioRecordControl::failInitCheck(-19);
  AudioRecordControl::setLatency(26);
  sp<NorlaAudioSource> notOpened = create(48000, 480, 2);
  EXPECT_EQ(notOpened->initCheck(), -19);
  EXPECT_EQ(AudioRecordControl::created().size(), 1u);
  EXPECT_EQ(notOpened->getFormat(), nullptr);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "Min frame count = 960, latency = 26 ms"), 1u);
}

TEST_F(NorlaAudioSourceTest, CallbacksAreCutIntoWholeBuffersStampedFromTheFrameCount) {
  startSource();
  // With 4 bytes a frame, 4000 bytes are two buffers of 1920, each 480 frames or 10 ms, and 160
  // bytes left over.
  ASSERT_EQ(script.deliver(4000), 0);
  std::vector<Captured> first = readN(2);
  EXPECT_EQ(first[0].timeUs, 0);
  EXPECT_EQ(first[1].timeUs, 10000);
  EXPECT_EQ(first[0].bytes, rampBytes(0, 1920));
  EXPECT_EQ(first[1].bytes, rampBytes(1920, 1920));
  // 160 bytes wait in the partial buffer for the next callback.
  ASSERT_EQ(script.deliver(1760), 0);
  Captured third = readOne();
  EXPECT_EQ(third.timeUs, 20000);
  EXPECT_EQ(third.bytes, rampBytes(3840, 1920));
}

TEST_F(NorlaAudioSourceTest, TimeStampsAreExactFrameTimesAtEitherRate) {
  for (uint32_t rate : {48000u, 44100u}) {
    SCOPED_TRACE(rate);
    startSource(rate);
    // Callbacks of uneven sizes, none a whole buffer.
    const size_t sizes[] = {4000, 1244, 2, 3838, 960};
    // Total bytes delivered so far; its quotient by 1920 is the number of whole buffers that must
    // be readable.
    uint64_t bytes = 0;
    int64_t read = 0;
    for (int round = 0; round < 60; ++round) {
      for (size_t size : sizes) {
        ASSERT_EQ(script.deliver(size), 0);
        bytes += size;
        for (; read < int64_t(bytes / 1920); ++read) {
          Captured c = readOne();
          // The stamp is computed from the total frame count and divided last. At 44100 Hz the
          // fourth buffer starts at 1440 frames, 32653 us; adding three rounded durations of 10884
          // us would give 32652 and drift further with each buffer.
          ASSERT_EQ(c.timeUs, read * 480 * 1000000 / rate) << read;
          ASSERT_EQ(c.bytes, rampBytes(uint64_t(read) * 1920, 1920)) << read;
        }
      }
    }
    // The 60 rounds bring 602,640 bytes, which is 313 whole buffers.
    EXPECT_GT(read, 300);
    source.clear();
  }
}

TEST_F(NorlaAudioSourceTest, LostFramesBecomeSilenceOrMoveTheTimeOn) {
  struct Case {
    uint32_t lost;
    int64_t secondTimeUs;      // of the buffer after the first
    size_t silence;            // zero bytes at its start
  };
  const Case cases[] = {
      // 480 frames move the time on; 220 frames become 880 bytes of silence.
      {700, 20000, 880},
      // Exactly one buffer's worth is silence, not a jump.
      {480, 10000, 1920},
      {1, 10000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lost);
    log.clear();
    startSource();
    // A whole buffer comes first because losses are not asked for until one has been queued.
    ASSERT_EQ(script.deliver(1920), 0);
    EXPECT_EQ(readOne().timeUs, 0);
    ASSERT_EQ(script.deliver(1920, c.lost), 0);
    EXPECT_EQ(count(ANDROID_LOG_WARN, "Lost audio record data: " + std::to_string(c.lost) +
                                          " frames"),
              1u);
    Captured second = readOne();
    EXPECT_EQ(second.timeUs, c.secondTimeUs);
    std::vector<uint8_t> expected(c.silence, 0);
    // The recorder's ramp runs on under the lost frames, 4 bytes for each. With 700 lost the data
    // resumes at 1920 + 2800 = 4720, and 1040 bytes of it fill the buffer after 880 zeros.
    std::vector<uint8_t> data = rampBytes(1920 + uint64_t(c.lost) * 4, 1920 - c.silence);
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(second.bytes, expected);
    source.clear();
  }
}

TEST_F(NorlaAudioSourceTest, LostFramesAreAskedForOnlyOnceABufferWasQueued) {
  startSource();
  // The loss is reported with this callback, but no buffer is queued before it or before the next
  // one, so the source does not ask yet.
  ASSERT_EQ(script.deliver(1000, 5), 0);
  ASSERT_EQ(script.deliver(1000), 0);
  EXPECT_EQ(script.lostQueries(), 0u);
  // The first buffer is queued now, so the five frames are heard of at last.
  ASSERT_EQ(script.deliver(1000), 0);
  EXPECT_EQ(script.lostQueries(), 1u);
  std::vector<Captured> out = readN(1);
  // The ramp starts at 20 because the five lost frames had already moved it on by 20 bytes; the
  // time line still starts with the first data received.
  EXPECT_EQ(out[0].bytes, rampBytes(20, 1920));
  ASSERT_EQ(script.deliver(2000), 0);
  Captured second = readOne();
  // The first two callbacks left 80 bytes over. Then come the late 20 bytes of silence and 1820
  // bytes of the third and fourth callbacks, 1920 in all.
  std::vector<uint8_t> expected = rampBytes(20 + 1920, 80);
  expected.insert(expected.end(), 20, 0);
  std::vector<uint8_t> rest = rampBytes(20 + 2000, 1920 - 100);
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(second.bytes, expected);
  EXPECT_EQ(second.timeUs, 10000);
}

TEST_F(NorlaAudioSourceTest, WholeStreamIsTheInputWithSilenceAndGapsWhereFramesWereLost) {
  struct Step {
    size_t bytes;
    uint32_t lost;
  };
  // Losses before the first whole buffer too, heard of only after it.
  const Step steps[] = {{1000, 3},   {1000, 0},   {1920, 0},    {3000, 100}, {1244, 0},
                        {4000, 700}, {1920, 480}, {2000, 2000}, {6, 0},      {3838, 960},
                        {1920, 1},   {4000, 479}, {1920, 481},  {5000, 0}};
  startSource();
  size_t read = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.bytes);
    ASSERT_EQ(script.deliver(step.bytes, step.lost), 0);
    // The model works out all buffers from the full delivery list each time; only the new ones are
    // read and compared, so a fault is pinned to the step that caused it.
    std::vector<qast_test::CapturedBuffer> expected =
        qast_test::expectedCapture(script.deliveries(), 48000, 480, 4);
    for (; read < expected.size(); ++read) {
      Captured c = readOne();
      ASSERT_EQ(c.timeUs, expected[read].timeUs) << read;
      ASSERT_EQ(c.bytes, expected[read].bytes) << read;
    }
  }
  EXPECT_GT(read, 15u);
  // Whole buffers of lost frames only move the time on: 700 and 481 lost
  // frames by one buffer each, 960 by two, 2000 by four.
  std::vector<qast_test::CapturedBuffer> expected =
      qast_test::expectedCapture(script.deliveries(), 48000, 480, 4);
  int64_t jumps = 0;
  for (size_t i = 1; i < expected.size(); ++i) {
    // Neighbouring buffers are normally 10000 us apart, which adds 0 here; each skipped buffer
    // adds 1.
    jumps += (expected[i].timeUs - expected[i - 1].timeUs) / 10000 - 1;
  }
  // In the order of the steps: 700, 2000, 960 and 481 lost frames. Losses of up to one buffer,
  // such as 479 and 480, become silence and add nothing.
  EXPECT_EQ(jumps, 1 + 4 + 2 + 1);
}

TEST_F(NorlaAudioSourceTest, OldestBufferGoesOnlyWhenItIsMoreThan100msOlder) {
  // At 1 MHz a frame lasts a microsecond; one frame a buffer.
  startSource(1000000, 1);
  ASSERT_EQ(script.deliver(4), 0);
  // 99,999 lost frames are whole buffers: the next one is 100,000 us newer.
  ASSERT_EQ(script.deliver(4, 99999), 0);
  EXPECT_EQ(count(ANDROID_LOG_INFO, kDropLine), 0u);
  // This buffer is stamped 100,001 us, so the one at 0 is now over the limit. An age of exactly
  // 100,000 us was still kept.
  ASSERT_EQ(script.deliver(4), 0);
  EXPECT_EQ(count(ANDROID_LOG_INFO, kDropLine), 1u);
  std::vector<Captured> out = readN(2);
  EXPECT_EQ(out[0].timeUs, 100000);
  EXPECT_EQ(out[1].timeUs, 100001);
}

TEST_F(NorlaAudioSourceTest, StalledConsumerKeepsAbout100msQueued) {
  startSource();
  size_t buffersBefore = liveMediaBufferCount();
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(script.deliver(1920), 0);
    // The queue and its partial buffer, nothing more.
    ASSERT_LE(liveMediaBufferCount() - buffersBefore, 11u);
  }
  // Eleven buffers, 0 to 100 ms apart from the newest, fit within the limit, so 50 - 11 = 39 go.
  // The oldest one left is number 39, at 390,000 us.
  EXPECT_EQ(count(ANDROID_LOG_INFO, kDropLine), 39u);
  std::vector<Captured> out = readN(11);
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].timeUs, int64_t(390000 + i * 10000));
  ASSERT_EQ(script.deliver(1920), 0);
  // Dropped buffers do not shift the time line: the 51st buffer is stamped as if all had been
  // read.
  EXPECT_EQ(readOne().timeUs, 500000);
}

TEST_F(NorlaAudioSourceTest, FirstCallbackPutsTheClockALeadBehindAudioTime) {
  struct Case {
    const char* property;  // null: unset
    uint32_t latencyMs;
    int64_t leadUs;
  };
  const Case cases[] = {
      {nullptr, 40, 20000}, {"auto", 40, 20000}, {"5000", 40, 5000},
      {"5000", 100, 5000},  {nullptr, 100, 50000}, {"", 100, 50000},
  };
  // Unset and "auto" take half the recorder's latency as the lead, 20 ms of 40 or 50 ms of 100. A
  // number is taken as microseconds, whatever the latency is.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.property ? c.property : "unset") << ", "
                                      << c.latencyMs << " ms");
    android::testing::clearProperties();
    if (c.property != nullptr) android::testing::setProperty("qast.audio.lead", c.property);
    AudioRecordControl::setLatency(c.latencyMs);
    // With time frozen, the clock can change only through the adjustment made by the callback.
    freezeMonotonicTime(kT0);
    // Replaced before startSource(), because the source receives its clock on construction.
    clock = new SyncedClock;
    startSource();
    ASSERT_EQ(script.deliver(4000), 0);
    // The data ends 1000 frames, 20,833 us, into the audio time line.
    EXPECT_EQ(clock->get(), 20833 - c.leadUs);
    source.clear();
  }
}

TEST_F(NorlaAudioSourceTest, ClockFollowsAFastRecorderEveryThirtySecondsOfAudio) {
  // 25 ms callbacks from a recorder 1000 ppm fast against monotonic time,
  // for 100 s of audio.
  const int kCallbacks = 4000;
  const int64_t kCallbackUs = 25000;
  const int64_t kLeadUs = 20000;
  freezeMonotonicTime(kT0);
  clock = new SyncedClock;
  startSource();
  std::vector<int> adjusted;
  int64_t read = 0;
  for (int i = 1; i <= kCallbacks; ++i) {
    const int64_t audioUs = i * kCallbackUs;
    // A fast recorder delivers 25,000 us of audio in 24,975 us of monotonic time. Multiplying
    // before dividing keeps the nanoseconds, and the product stays far inside 64 bits.
    freezeMonotonicTime(kT0 + audioUs * 1000 * 1000 / 1001);
    const int64_t before = clock->get();
    ASSERT_EQ(script.deliver(4800), 0);
    const int64_t after = clock->get();
    // Monotonic time stands still between the two readings, so a difference means that the
    // callback adjusted the clock.
    if (after != before) {
      adjusted.push_back(i);
      const int64_t error = after - (audioUs - kLeadUs);
      if (adjusted.size() == 1) {
        // The first adjustment sets the clock exactly. Later ones may leave an error: 30 s at 1000
        // ppm drift by 30 ms, half of which is the 15,000 below.
        EXPECT_EQ(error, 0);
      } else {
        // Half the drift of one window, plus one callback.
        EXPECT_LE(std::abs(error), 15000 + kCallbackUs) << i;
      }
    }
    // A callback brings two and a half buffers. Reading them at once keeps the queue short, so the
    // dropping of old data plays no part here.
    for (; read < int64_t(i) * 4800 / 1920; ++read) readOne();
  }
  // The first callback, then the first whose end is 30 s past the last one.
  EXPECT_EQ(adjusted, std::vector<int>({1, 1201, 2401, 3601}));
  EXPECT_EQ(adjusted.size(), size_t(kCallbacks * kCallbackUs / 30000000 + 1));
}

TEST_F(NorlaAudioSourceTest, StartAndStopKeepTheirOrder) {
  source = create(48000, 480, 2);
  // Stopping a source that is not running and starting one that is are both errors, and the
  // refused start does not reach the recorder.
  EXPECT_EQ(source->stop(), android::UNKNOWN_ERROR);
  ASSERT_EQ(source->start(), 0);
  EXPECT_EQ(source->start(), android::UNKNOWN_ERROR);
  ASSERT_EQ(script.starts().size(), 1u);
  EXPECT_EQ(script.starts()[0].event, android::SYNC_EVENT_NONE);
  EXPECT_EQ(script.starts()[0].triggerSession, 0);
  EXPECT_EQ(source->stop(), 0);
  EXPECT_EQ(script.stops(), 1u);
  EXPECT_EQ(source->stop(), android::UNKNOWN_ERROR);
}

TEST_F(NorlaAudioSourceTest, ReadOnAStoppedSourceFailsAndAWaitingReadEndsWithStop) {
  source = create(48000, 480, 2);
  // Non-null on purpose, to see that the failing read() clears it.
  MediaBuffer* buffer = reinterpret_cast<MediaBuffer*>(1);
  EXPECT_EQ(source->read(&buffer), android::NO_INIT);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(count(ANDROID_LOG_ERROR, "Audio Source not yet started."), 1u);

  ASSERT_EQ(source->start(), 0);
  // Starts at 1, which is neither success nor one of the negative error codes, so a read that
  // never returned a status would be noticed.
  std::atomic<android::status_t> result{1};
  std::thread reader([&] {
    MediaBuffer* b = nullptr;
    result = source->read(&b);
  });
  // Whether the reader waits already or not yet, stop ends its read.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(source->stop(), 0);
  reader.join();
  EXPECT_EQ(result.load(), android::NO_INIT);
  // One line from the first read and one from the thread. The line is the same whether stop() woke
  // the read or came before it.
  EXPECT_EQ(count(ANDROID_LOG_ERROR, "Audio Source not yet started."), 2u);
}

TEST_F(NorlaAudioSourceTest, StopDoesNotWaitForACallbackThatWaitsForTheSource) {
  startSource();
  ASSERT_EQ(script.deliver(1920), 0);
  readOne();
  // The hook runs inside stop, with the source's mutex held: the callback
  // it lets begin waits for that mutex.
  script.setStopHook([&] {
    EXPECT_EQ(script.post(1920), 0);
    // The delivery above was callback 1 and the posted one is callback 2. Once it has begun, a
    // stop() that waited for it while holding the mutex would never return.
    EXPECT_TRUE(script.waitForCallbacks(2, kWaitNs));
  });
  EXPECT_EQ(source->stop(), 0);
  // The callback gets the mutex after stop() has let go of it, finds the source stopped and drops
  // its data. Its log line can be counted only once it has finished.
  EXPECT_TRUE(script.waitIdle(kWaitNs));
  EXPECT_EQ(count(ANDROID_LOG_WARN, "Spurious callback from AudioRecord. Drop the audio data."),
            1u);
  // Later stops must not post another callback.
  script.setStopHook(nullptr);

  // A new start begins a new time line at 0, with none of the late data.
  ASSERT_EQ(source->start(), 0);
  ASSERT_EQ(script.deliver(1920), 0);
  Captured c = readOne();
  EXPECT_EQ(c.timeUs, 0);
  // The stream went on under the dropped callback.
  EXPECT_EQ(c.bytes, rampBytes(2 * 1920, 1920));
}

TEST_F(NorlaAudioSourceTest, StopDropsEverythingHeldAndRestartsTheTimeLine) {
  freezeMonotonicTime(kT0);
  clock = new SyncedClock;
  const size_t buffersBefore = liveMediaBufferCount();
  startSource();
  ASSERT_EQ(script.deliver(1920 * 3 + 100), 0);
  // Three full buffers in the queue and one partial buffer holding the last 100 bytes.
  EXPECT_EQ(liveMediaBufferCount() - buffersBefore, 4u);
  // 1465 frames end at 30,520 us.
  EXPECT_EQ(clock->get(), 30520 - 20000);
  ASSERT_EQ(source->stop(), 0);
  // The partial buffer goes as well, so its 100 bytes cannot turn up at the start of the next run.
  EXPECT_EQ(liveMediaBufferCount(), buffersBefore);

  ASSERT_EQ(source->start(), 0);
  // Moves the clock away from its last adjusted value, so that the new adjustment can be seen.
  clock->set(0);
  size_t queries = script.lostQueries();
  ASSERT_EQ(script.deliver(1920, 7), 0);
  // No lost-frame query before a buffer of the new time line, and the clock
  // adjusted again at once.
  EXPECT_EQ(script.lostQueries(), queries);
  // The 480 frames end at 10,000 us and the lead is 20,000, so the clock is set to -10,000. The 30
  // s interval does not carry over from the run before.
  EXPECT_EQ(clock->get(), 10000 - 20000);
  Captured c = readOne();
  EXPECT_EQ(c.timeUs, 0);
  EXPECT_EQ(liveMediaBufferCount(), buffersBefore);
  source.clear();
  EXPECT_EQ(liveMediaBufferCount(), buffersBefore);
}

TEST_F(NorlaAudioSourceTest, EmptyCallbacksOverrunsAndOtherEventsOnlyLog) {
  startSource();
  ASSERT_EQ(script.deliver(0), 0);
  EXPECT_EQ(count(ANDROID_LOG_WARN, "Nothing is available from AudioRecord callback buffer"), 1u);
  ASSERT_EQ(script.sendEvent(android::AudioRecord::EVENT_OVERRUN), 0);
  EXPECT_EQ(count(ANDROID_LOG_WARN, "AudioRecord reported overrun!"), 1u);
  size_t lines = log.lines().size();
  // These events are accepted and ignored without a log line, the unknown 42 included.
  for (int event : {2, 3, 4, 42}) ASSERT_EQ(script.sendEvent(event), 0);
  EXPECT_EQ(log.lines().size(), lines);
  // None of it reached the time line.
  ASSERT_EQ(script.deliver(1920), 0);
  // A stamp of 0 shows that the empty callback and the events counted no frames.
  EXPECT_EQ(readOne().timeUs, 0);
}

TEST_F(NorlaAudioSourceTest, ZeroFramesPerBufferGivesAnUnusableSourceWithoutRecorder) {
  source = create(48000, 0, 2);
  // The size is checked before a recorder is opened. initCheck() keeps the precise reason, while
  // start() and read() only report that the source is not usable.
  EXPECT_EQ(source->initCheck(), android::BAD_VALUE);
  EXPECT_EQ(count(ANDROID_LOG_ERROR, "Invalid frames per buffer 0"), 1u);
  EXPECT_TRUE(AudioRecordControl::created().empty());
  EXPECT_EQ(source->getFormat(), nullptr);
  EXPECT_EQ(source->start(), android::NO_INIT);
  MediaBuffer* buffer = nullptr;
  EXPECT_EQ(source->read(&buffer), android::NO_INIT);
}

TEST_F(NorlaAudioSourceTest, FailedRecorderStartLeavesTheFormatAndTouchesNoRecorder) {
  AudioRecordControl::failStart(android::INVALID_OPERATION);
  source = create(44100, 480, 1);
  EXPECT_EQ(source->start(), android::INVALID_OPERATION);
  // The source gave up its recorder.
  EXPECT_FALSE(script.alive());
  // With the failure lifted, the NO_INIT of the next start can come only from the source, which no
  // longer has a recorder to start.
  AudioRecordControl::failStart(0);

  // Rate and channels are still known after the failed start, so the format stays available; 960
  // is 480 mono frames of 2 bytes.
  qast_test::expectRawAudioFormat(source->getFormat(), 44100, 1, 960);

  EXPECT_EQ(source->start(), android::NO_INIT);
  MediaBuffer* buffer = nullptr;
  EXPECT_EQ(source->read(&buffer), android::NO_INIT);
  EXPECT_EQ(source->stop(), android::UNKNOWN_ERROR);
  // Still the one failed attempt: the second start() did not reach the recorder.
  EXPECT_EQ(script.starts().size(), 1u);
}

TEST_F(NorlaAudioSourceTest, ChannelCountOtherThanOneOrTwoAborts) {
  for (uint32_t channels : {0u, 3u}) {
    // The constructor itself aborts, in a child process, whereas zero frames per buffer only gives
    // a source that reports an error.
    EXPECT_DEATH(create(48000, 480, channels),
                 "CHECK\\(channelCount == 1 \\|\\| channelCount == 2\\) failed");
  }
}

TEST_F(NorlaAudioSourceTest, OddCallbackSizeAborts) {
  // Callbacks may split a stereo frame, as the 2-byte one in an earlier test does, but not a
  // 16-bit sample. The valid 1920 bytes before show that only the odd size of 3 ends the process.
  EXPECT_DEATH(
      {
        startSource();
        script.deliver(1920);
        script.deliver(3);
      },
      "CHECK_EQ\\(audioBuffer.size & 1, 0u\\) failed");
}

}  // namespace
}  // namespace qast
}  // namespace norla
