/*
 * Checks an AudioRecord whose setup results, latency, captured bytes and pacing a test can script.
 * AudioRecordControl sets outcomes globally and lists the constructor arguments of the recorders
 * made, while an AudioRecordScript drives one recorder. Data goes from the script to the callback
 * on the recorder's own thread, where Recorder copies what it sees into a list under its lock; the
 * tests compare copies of that list with the script's delivery log. A recorder must be started
 * before data can be requested. The stream position runs on through content changes and lost
 * frames, so expected bytes depend on what was delivered before.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <audio/AudioRecord.h>
#include <audio/testing/AudioRecordControl.h>
#include <utils/Errors.h>
#include <utils/String16.h>

#include "tests/support/AudioStreams.h"
#include "support/host/Sysroot.h"

namespace android {
namespace {

using testing::AudioDelivery;
using testing::AudioRecordArgs;
using testing::AudioRecordControl;
using testing::AudioRecordScript;
using testing::AudioRecordStart;
using qast_test::rampBytes;

// Ten seconds in nanoseconds. It only bounds how long a failing test hangs; a passing wait ends as
// soon as its condition holds.
constexpr nsecs_t kWaitNs = 10000000000LL;

// Needed only for its address, which the test finds again in the recorded arguments; the recorders
// given it are not started.
void callback(int, void*, void*) {}

TEST(AudioRecordTest, MinFrameCountIsTwentyMillisecondsOfFrames) {
  struct Case {
    uint32_t rate;
    audio_channel_mask_t mask;
    size_t frames;
  };
  // The count is rate / 50, in frames and not bytes: 48000 gives 960, 44100 gives 882 and 8000
  // gives 160.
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
  // A scripted failure overrides arguments that would otherwise succeed. The 7 set above must
  // survive this call and the two rejected ones before it.
  AudioRecordControl::failMinFrameCount(NO_INIT);
  EXPECT_EQ(AudioRecord::getMinFrameCount(&frames, 48000, AUDIO_FORMAT_PCM_16_BIT,
                                          AUDIO_CHANNEL_IN_STEREO),
            NO_INIT);
  EXPECT_EQ(frames, 7u);
}

// The numeric arguments differ from each other, 882 frames against 480 for notification and uid
// 1000 against pid 77, so two swapped in the record would show up.
TEST(AudioRecordTest, RecordsEveryConstructionWithAllItsArguments) {
  int user = 0;
  audio_attributes_t attributes;
  sp<AudioRecord> stereo = new AudioRecord(
      AUDIO_SOURCE_REMOTE_SUBMIX, 44100, AUDIO_FORMAT_PCM_16_BIT, AUDIO_CHANNEL_IN_STEREO,
      String16("com.example.cast"), 882, &callback, &user, 480, AUDIO_SESSION_ALLOCATE,
      AudioRecord::TRANSFER_DEFAULT, AUDIO_INPUT_FLAG_NONE, uid_t(1000), pid_t(77), &attributes);
  sp<AudioRecord> mono = new AudioRecord(AUDIO_SOURCE_DEFAULT, 16000, AUDIO_FORMAT_PCM_16_BIT,
                                         AUDIO_CHANNEL_IN_MONO, String16("mono"));

  // The list is in construction order, so index 0 is the stereo recorder and index 1 the mono one.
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

  // A frame is one 16-bit sample per channel: 2 * 2 = 4 bytes for stereo, 2 for mono. Byte counts
  // further down rest on this.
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
  // A bad channel mask does not stop construction; the error only shows when initCheck is called.
  EXPECT_EQ(record(3)->initCheck(), BAD_VALUE);

  // These settings are taken up when a recorder is constructed, so they must come before the one
  // they are meant for.
  AudioRecordControl::failInitCheck(NO_INIT);
  AudioRecordControl::setLatency(25);
  sp<AudioRecord> failing = record(AUDIO_CHANNEL_IN_STEREO);
  EXPECT_EQ(failing->initCheck(), NO_INIT);
  EXPECT_EQ(failing->latency(), 25u);
  // Recorders made before keep what they had.
  EXPECT_EQ(plain->initCheck(), OK);
  EXPECT_EQ(plain->latency(), 40u);

  // Reset empties the construction list and removes the scripted failure, even though recorders
  // made earlier are still held here.
  AudioRecordControl::reset();
  EXPECT_TRUE(AudioRecordControl::created().empty());
  EXPECT_EQ(record(AUDIO_CHANNEL_IN_STEREO)->initCheck(), OK);
}

// What one callback saw.
struct Call {
  int event = 0;
  std::thread::id thread;
  // The defaults describe an event without data: the frame count, bytes and lost count are filled
  // in only for EVENT_MORE_DATA with a buffer.
  bool nullInfo = true;
  size_t frameCount = 0;
  std::vector<uint8_t> bytes;
  uint32_t lost = 0;  // getInputFramesLost inside the callback
  std::chrono::steady_clock::time_point at;
};

// A recorder user that keeps every callback; it may hold callbacks back at a
// gate to show what runs meanwhile.
struct Recorder {
  // The platform takes a plain function pointer, so the Recorder travels in user. The call is
  // assembled without the lock, then stored and announced, and only then may it block at the gate;
  // that order lets a test see a call that is still being held.
  static void onEvent(int event, void* user, void* info) {
    Recorder* self = static_cast<Recorder*>(user);
    Call call;
    call.event = event;
    call.thread = std::this_thread::get_id();
    // Taken on entry, so time spent copying, waiting for the lock or held at the gate does not
    // count.
    call.at = std::chrono::steady_clock::now();
    call.nullInfo = info == nullptr;
    if (event == AudioRecord::EVENT_MORE_DATA && info != nullptr) {
      const AudioRecord::Buffer* b = static_cast<const AudioRecord::Buffer*>(info);
      call.frameCount = b->frameCount;
      const uint8_t* p = static_cast<const uint8_t*>(b->raw);
      // Copied because the buffer belongs to the recorder and is only good during the callback.
      call.bytes.assign(p, p + b->size);
      // The query uses up the count it returns, so it is made once per data callback. The tests'
      // totals of lost queries rely on that.
      call.lost = self->raw->getInputFramesLost();
    }
    std::unique_lock<std::mutex> l(self->lock);
    self->calls.push_back(call);
    self->changed.notify_all();
    // Waiting releases the lock, so snapshot, waitForCalls and openGate still work while a
    // callback is held. With the gate open this returns at once.
    self->changed.wait(l, [&] { return !self->gateClosed; });
  }

  // Passing this before construction ends works because the members a callback touches are in
  // place before start is called. latest() must be asked right after the recorder is made, or it
  // would name another one. With real time off, chunks come only when the script asks for them.
  explicit Recorder(audio_channel_mask_t mask = AUDIO_CHANNEL_IN_STEREO, uint32_t rate = 48000,
                    uint32_t notificationFrames = 480, bool scripted = true)
      : record(new AudioRecord(AUDIO_SOURCE_REMOTE_SUBMIX, rate, AUDIO_FORMAT_PCM_16_BIT, mask,
                               String16("p"), 960, &onEvent, this, notificationFrames)),
        raw(record.get()),
        script(AudioRecordControl::latest()) {
    if (scripted) script.setRealTime(false);
  }
  // The gate must open first: clearing the last reference joins the callback thread, which would
  // wait forever if it were held there. Clearing here also ends callbacks while the lock and list
  // still exist.
  ~Recorder() {
    openGate();
    record.clear();
  }

  // Returns a copy, so the caller can walk it while further callbacks append.
  std::vector<Call> snapshot() {
    std::lock_guard<std::mutex> l(lock);
    return calls;
  }
  // Counts calls that arrived before the wait too, so there is no race with an early callback.
  // False means the time ran out.
  bool waitForCalls(size_t n) {
    std::unique_lock<std::mutex> l(lock);
    return changed.wait_for(l, std::chrono::nanoseconds(kWaitNs), [&] { return calls.size() >= n; });
  }
  // Holds callbacks from the next one on; each is still recorded before it blocks.
  void closeGate() {
    std::lock_guard<std::mutex> l(lock);
    gateClosed = true;
  }
  void openGate() {
    std::lock_guard<std::mutex> l(lock);
    gateClosed = false;
    changed.notify_all();
  }

  std::mutex lock;
  // Shared by waitForCalls and the gate, hence notify_all: waking a single waiter could pick the
  // wrong one.
  std::condition_variable changed;
  std::vector<Call> calls;
  bool gateClosed = false;
  // Declared after the lock and the list, since its callbacks use them, and before raw, which is
  // initialized from it.
  sp<AudioRecord> record;
  // For the callbacks, which may run while record is being cleared.
  AudioRecord* const raw;
  AudioRecordScript script;
};

TEST(AudioRecordTest, MinFrameCountAndStartCanBeScripted) {
  size_t frames = 0;
  AudioRecordControl::setMinFrameCount(1234);
  EXPECT_EQ(AudioRecord::getMinFrameCount(&frames, 48000, AUDIO_FORMAT_PCM_16_BIT,
                                          AUDIO_CHANNEL_IN_STEREO),
            OK);
  EXPECT_EQ(frames, 1234u);
  // Zero drops the scripted value and brings back the computed one, 48000 / 50 = 960.
  AudioRecordControl::setMinFrameCount(0);
  EXPECT_EQ(AudioRecord::getMinFrameCount(&frames, 48000, AUDIO_FORMAT_PCM_16_BIT,
                                          AUDIO_CHANNEL_IN_STEREO),
            OK);
  EXPECT_EQ(frames, 960u);

  Recorder r;
  AudioRecordControl::failStart(INVALID_OPERATION);
  EXPECT_EQ(r.record->start(SYNC_EVENT_NONE, AUDIO_SESSION_NONE), INVALID_OPERATION);
  EXPECT_TRUE(r.record->stopped());
  // Data cannot be requested while the recorder is stopped, and a failed start leaves it stopped.
  EXPECT_EQ(r.script.post(4), INVALID_OPERATION);
  // Setting OK clears the scripted failure.
  AudioRecordControl::failStart(OK);
  EXPECT_EQ(r.record->start(), OK);
  EXPECT_FALSE(r.record->stopped());
  EXPECT_EQ(r.record->start(), OK);  // already running
  std::vector<AudioRecordStart> starts = r.script.starts();
  // Failed and redundant starts are logged as well: one refused, one that started the recorder,
  // one while already running.
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[0].result, INVALID_OPERATION);
  EXPECT_EQ(starts[1].event, SYNC_EVENT_NONE);
  EXPECT_EQ(starts[1].triggerSession, AUDIO_SESSION_NONE);
  EXPECT_EQ(starts[1].result, OK);
  r.record->stop();
  EXPECT_TRUE(r.record->stopped());
  EXPECT_EQ(r.script.stops(), 1u);

  // A recorder that could not be set up never starts.
  AudioRecordControl::failInitCheck(NO_INIT);
  Recorder broken;
  EXPECT_EQ(broken.record->start(), NO_INIT);
  EXPECT_FALSE(broken.script.started());
}

TEST(AudioRecordTest, ScriptedDataArrivesOnTheRecordersThreadAsTheStream) {
  // deliver returns once the callback is done, so the snapshot below needs no wait.
  Recorder r;
  ASSERT_EQ(r.record->start(), OK);
  EXPECT_EQ(r.script.deliver(6), OK);
  // Two stereo frames lost, then an odd count on purpose.
  EXPECT_EQ(r.script.deliver(7, 2), OK);
  EXPECT_EQ(r.script.deliver(0), OK);

  std::vector<Call> calls = r.snapshot();
  ASSERT_EQ(calls.size(), 3u);
  for (const Call& c : calls) {
    EXPECT_NE(c.thread, std::this_thread::get_id());
    EXPECT_EQ(c.thread, calls[0].thread);
    EXPECT_EQ(c.event, AudioRecord::EVENT_MORE_DATA);
  }
  // The ramp is a 16-bit little-endian counter that goes up by one per two bytes. Six bytes hold
  // only one whole 4-byte stereo frame, which is why the frame count is 1.
  EXPECT_EQ(calls[0].bytes, std::vector<uint8_t>({0, 0, 1, 0, 2, 0}));
  EXPECT_EQ(calls[0].frameCount, 1u);
  EXPECT_EQ(calls[0].lost, 0u);
  // The 8 bytes of the lost frames are skipped in the stream.
  EXPECT_EQ(calls[1].bytes, rampBytes(14, 7));
  EXPECT_EQ(calls[1].lost, 2u);
  EXPECT_TRUE(calls[2].bytes.empty());
  EXPECT_EQ(calls[2].lost, 0u);  // reported once only

  std::vector<AudioDelivery> d = r.script.deliveries();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[1].lostFrames, 2u);
  EXPECT_EQ(d[1].firstByte, 14u);
  EXPECT_EQ(d[1].bytes, 7u);
  EXPECT_EQ(d[2].firstByte, 21u);
  // One query per data callback, the empty chunk included.
  EXPECT_EQ(r.script.lostQueries(), 3u);

  // Lost frames on their own, reported by the next query.
  r.script.addLostFrames(5);
  // Asking before the next delivery still gives 0. The five frames are reported in the callback of
  // the chunk that follows the gap, and its data starts 5 * 4 = 20 bytes further on.
  EXPECT_EQ(r.record->getInputFramesLost(), 0u);
  EXPECT_EQ(r.script.deliver(4), OK);
  EXPECT_EQ(r.snapshot().back().lost, 5u);
  EXPECT_EQ(r.snapshot().back().bytes, rampBytes(21 + 20, 4));
}

TEST(AudioRecordTest, ContentIsSilenceSineRampOrAFile) {
  qast_test::TempDir dir;
  dir.writeFile("pcm.raw", std::string("\x01\x02\x03", 3));
  Recorder r(AUDIO_CHANNEL_IN_MONO, 8000);
  ASSERT_EQ(r.record->start(), OK);
  r.script.setSilence();
  ASSERT_EQ(r.script.deliver(4), OK);
  EXPECT_FALSE(r.script.setRawFile(dir.path() + "/missing.raw"));
  ASSERT_TRUE(r.script.setRawFile(dir.path() + "/pcm.raw"));
  ASSERT_EQ(r.script.deliver(8), OK);
  // 1 kHz at 8 kHz: a quarter period is two samples.
  r.script.setSine(1000, 1000);
  ASSERT_EQ(r.script.deliver(8), OK);
  r.script.setRamp();
  ASSERT_EQ(r.script.deliver(2), OK);

  std::vector<Call> calls = r.snapshot();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].bytes, std::vector<uint8_t>(4, 0));
  // The file goes on where the stream stands: position 4 is its byte 1.
  EXPECT_EQ(calls[1].bytes, std::vector<uint8_t>({2, 3, 1, 2, 3, 1, 2, 3}));
  // Frames 12..15: sin of 3/2 pi, 7/4 pi, 2 pi, 9/4 pi.
  std::vector<int16_t> sine(4);
  memcpy(sine.data(), calls[2].bytes.data(), 8);
  // Four silent bytes and eight from the file come first, so the sine starts at byte 12, which is
  // mono frame 6. With eight samples to a period that is 270 degrees, giving -1000, then -707, 0
  // and 707.
  EXPECT_EQ(sine, std::vector<int16_t>({-1000, -707, 0, 707}));
  // The stream now stands at byte 20, where the 16-bit ramp has counted to 10.
  EXPECT_EQ(calls[3].bytes, std::vector<uint8_t>({10, 0}));
  EXPECT_EQ(r.script.contentByte(2 * 300), 44);  // 300 mod 256
}

// Played once, the file starts at the stream's next byte and silence
// follows it; the tap sees exactly what each callback got, in order.
TEST(AudioRecordTest, FilePlayedOnceThenSilenceAndTheDeliveryTap) {
  qast_test::TempDir dir;
  dir.writeFile("pcm.raw", std::string("\x01\x02\x03", 3));
  Recorder r(AUDIO_CHANNEL_IN_MONO, 8000);
  std::mutex lock;
  std::vector<uint8_t> tapped;
  std::vector<std::thread::id> tapThreads;
  // The tap runs on the recorder's thread and not on the test's, so what it collects has its own
  // lock.
  r.script.setDeliveryTap([&](const uint8_t* data, size_t bytes) {
    std::lock_guard<std::mutex> l(lock);
    tapped.insert(tapped.end(), data, data + bytes);
    tapThreads.push_back(std::this_thread::get_id());
  });
  ASSERT_EQ(r.record->start(), OK);
  r.script.setSilence();
  ASSERT_EQ(r.script.deliver(4), OK);
  EXPECT_FALSE(r.script.setRawFile(dir.path() + "/missing.raw", false));
  ASSERT_TRUE(r.script.setRawFile(dir.path() + "/pcm.raw", /*repeat=*/false));
  ASSERT_EQ(r.script.deliver(2), OK);
  // A lost frame skips the file's last byte and one byte past its end.
  ASSERT_EQ(r.script.deliver(4, 1), OK);
  ASSERT_EQ(r.script.deliver(2), OK);

  std::vector<Call> calls = r.snapshot();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1].bytes, std::vector<uint8_t>({1, 2}));
  EXPECT_EQ(calls[2].bytes, std::vector<uint8_t>({0, 0, 0, 0}));
  EXPECT_EQ(calls[3].bytes, std::vector<uint8_t>({0, 0}));
  std::vector<uint8_t> delivered;
  for (const Call& c : calls) delivered.insert(delivered.end(), c.bytes.begin(), c.bytes.end());
  std::lock_guard<std::mutex> l(lock);
  EXPECT_EQ(tapped, delivered);
  ASSERT_EQ(tapThreads.size(), 4u);
  EXPECT_NE(tapThreads[0], std::this_thread::get_id());
}

TEST(AudioRecordTest, OtherEventsAreDeliveredWithoutData) {
  Recorder r;
  ASSERT_EQ(r.record->start(), OK);
  EXPECT_EQ(r.script.sendEvent(AudioRecord::EVENT_OVERRUN), OK);
  // An event number with no special handling passes through unchanged.
  EXPECT_EQ(r.script.sendEvent(7), OK);
  std::vector<Call> calls = r.snapshot();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].event, AudioRecord::EVENT_OVERRUN);
  EXPECT_TRUE(calls[0].nullInfo);
  EXPECT_EQ(calls[1].event, 7);
  EXPECT_NE(calls[1].thread, std::this_thread::get_id());
  // onEvent asks for lost frames only when there is data, so neither event adds a query.
  EXPECT_EQ(r.script.lostQueries(), 0u);
}

TEST(AudioRecordTest, StopEndsTheDeliveryWithoutWaitingForACallback) {
  Recorder r;
  ASSERT_EQ(r.record->start(), OK);
  r.closeGate();
  // post only queues a request, so the test can go on to stop while the gate is closed; deliver
  // would wait for the held callback.
  ASSERT_EQ(r.script.post(4), OK);
  ASSERT_EQ(r.script.post(4), OK);
  // The first callback must be at the gate before stop is called, otherwise both requests could be
  // dropped and no call recorded.
  ASSERT_TRUE(r.waitForCalls(1));
  // The first callback is held at the gate: stop returns all the same and
  // the request behind it is dropped.
  r.record->stop();
  EXPECT_EQ(r.script.deliver(4), INVALID_OPERATION);
  r.openGate();
  // Waiting for idle gives a wrongly kept second request the chance to show up before the calls
  // are counted.
  EXPECT_TRUE(r.script.waitIdle(kWaitNs));
  EXPECT_EQ(r.snapshot().size(), 1u);
  EXPECT_EQ(r.script.callbacksEntered(), 1u);

  // A later start delivers again, on the same thread.
  ASSERT_EQ(r.record->start(), OK);
  EXPECT_EQ(r.script.deliver(4), OK);
  std::vector<Call> calls = r.snapshot();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].thread, calls[0].thread);
}

TEST(AudioRecordTest, StopHookRunsOnTheStoppingThreadBeforeTheDeliveryEnds) {
  Recorder r;
  ASSERT_EQ(r.record->start(), OK);
  std::thread::id hookThread;
  bool startedInHook = false;
  // The hook sees the recorder as still started, so a test can act at the last moment before
  // delivery ends.
  r.script.setStopHook([&] {
    hookThread = std::this_thread::get_id();
    startedInHook = r.script.started();
  });
  r.record->stop();
  EXPECT_EQ(hookThread, std::this_thread::get_id());
  EXPECT_TRUE(startedInHook);
  EXPECT_FALSE(r.script.started());
}

TEST(AudioRecordTest, RealTimeChunksAreNeverAheadOfTheSampleClock) {
  // Real time is the default.
  Recorder r(AUDIO_CHANNEL_IN_STEREO, 48000, 480, false);
  // Taken before start, so the measured times can only be longer than the true capture time.
  auto before = std::chrono::steady_clock::now();
  ASSERT_EQ(r.record->start(), OK);
  ASSERT_TRUE(r.waitForCalls(3));
  // Added while chunks are flowing; waiting for further calls leaves time for the gap of 960
  // frames to be reported.
  r.script.addLostFrames(960);
  ASSERT_TRUE(r.waitForCalls(8));
  r.record->stop();
  // Once idle, the call list and the delivery log stop growing and can be paired by index.
  ASSERT_TRUE(r.script.waitIdle(kWaitNs));

  std::vector<Call> calls = r.snapshot();
  std::vector<AudioDelivery> d = r.script.deliveries();
  ASSERT_EQ(calls.size(), d.size());
  uint64_t captured = 0;
  uint32_t lost = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].frameCount, 480u);
    // A chunk is 480 stereo frames of 4 bytes, 1920 bytes.
    EXPECT_EQ(calls[i].bytes, rampBytes(d[i].firstByte, 1920));
    captured += d[i].lostFrames + 480;
    lost += d[i].lostFrames;
    // The last frame of the chunk was captured before it was handed over.
    EXPECT_GE(calls[i].at - before, std::chrono::microseconds(captured * 1000000 / 48000));
  }
  EXPECT_EQ(lost, 960u);
  // The stream ends exactly where captured and lost frames together put it, so no byte was skipped
  // unreported.
  EXPECT_EQ(d.back().firstByte + 1920, captured * 4);
}

TEST(AudioRecordTest, ScriptsOutliveTheirRecorderHarmlessly) {
  AudioRecordScript script;
  {
    Recorder r;
    ASSERT_EQ(r.record->start(), OK);
    // Turns pacing back on, so that callbacks keep coming by themselves up to the moment of
    // destruction.
    r.script.setRealTime(true);
    ASSERT_TRUE(r.waitForCalls(1));
    // The copied handle refers to the recorder without keeping it alive.
    script = r.script;
    EXPECT_TRUE(script.alive());
  }
  // Destruction stopped the delivery and joined the thread.
  EXPECT_FALSE(script.alive());
  // The count can still be read after destruction, and a refused delivery must not change it.
  uint64_t entered = script.callbacksEntered();
  EXPECT_EQ(script.deliver(4), NO_INIT);
  EXPECT_EQ(script.callbacksEntered(), entered);
  EXPECT_FALSE(AudioRecordScript().alive());
}

sp<AudioRecord> gSelfHeld;

// Drops the only strong reference from inside the callback, so the destructor runs on the very
// thread it would have to join.
void dropRecorder(int, void*, void*) { gSelfHeld.clear(); }

TEST(AudioRecordDeathTest, DestructionOnTheCallbackThreadAborts) {
  // The statement runs in a child process, so the abort and the global it sets do not touch the
  // other tests. The expected message is a regular expression, hence the escaped brackets and
  // bars.
  EXPECT_DEATH(
      {
        gSelfHeld = new AudioRecord(AUDIO_SOURCE_REMOTE_SUBMIX, 48000, AUDIO_FORMAT_PCM_16_BIT,
                                    AUDIO_CHANNEL_IN_STEREO, String16("p"), 960, &dropRecorder,
                                    nullptr, 480);
        AudioRecordScript script = AudioRecordControl::latest();
        gSelfHeld->start();
        script.deliver(4);
      },
      "CHECK\\(!mThread.joinable\\(\\) \\|\\| mThread.get_id\\(\\) != "
      "std::this_thread::get_id\\(\\)\\) failed");
}

}  // namespace
}  // namespace android
