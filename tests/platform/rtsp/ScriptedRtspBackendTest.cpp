/*
 * Drives a QastSourceRtsp whose backend follows a script. Calls go down to the script, which
 * records them with arguments, order and result; triggers such as play go the other way and reach
 * the Listener on a callback thread. The fixture installs the script before it makes the
 * QastSourceRtsp, and a trigger needs an init with a listener first. As callbacks are
 * asynchronous, tests call waitIdle or waitForCallback before they look at what was heard. Further
 * tests use the script's switches for failures, latches, automatic answers and codec data.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <rtsp/IQastSourceRtspListener.h>
#include <rtsp/QastSourceRtsp.h>
#include <rtsp/testing/ScriptedRtspBackend.h>
#include <utils/String8.h>

namespace norla {
namespace qast {
namespace {

using android::OK;
using android::sp;
using android::status_t;
using testing::RtspCall;
using testing::RtspCallback;
using testing::RtspCallbackRecord;
using testing::RtspCallRecord;
using testing::ScriptedFormatChangeListener;
using testing::ScriptedRtspBackend;

// Five seconds in nanoseconds, an upper limit that a passing test does not use up.
constexpr android::nsecs_t kWait = 5000000000LL;

int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One callback as the listener saw it. The thread shows that callbacks do not run on the test's
// thread, the time that an answer was delayed.
struct Heard {
  RtspCallback callback;
  std::thread::id thread;
  int64_t atNs;
};

// Records what the backend calls; a test may add an action per callback
// and hold the UIBC enable until it opens the gate.
class Listener : public IQastSourceRtspListener {
 public:
  void onRtspSetup(const QastRtspSinkInfo& info) override {
    {
      // The block releases the mutex before heard() locks it again.
      std::lock_guard<std::mutex> l(mLock);
      setupIp = info.sinkIp.c_str();
      setupWidth = info.width;
      setupHeight = info.height;
      setupReserved0 = info.reserved[0];
      // Kept for comparing addresses only; the bytes are copied in the next line and the pointer
      // is not followed later.
      setupEdidPointer = info.edid;
      if (info.edid != nullptr) setupEdid.assign(info.edid, info.edid + info.edidLength);
    }
    heard(RtspCallback::kSetup);
  }
  void onRtspPlay() override { heard(RtspCallback::kPlay); }
  void onRtspPause() override { heard(RtspCallback::kPause); }
  void onRtspEnableUibc(const QastUibcCaps& caps) override {
    std::unique_lock<std::mutex> l(mLock);
    uibcCaps.assign(caps.data, caps.data + sizeof(caps.data));
    // Tells waitInUibc that the callback is inside, then blocks the callback thread while the gate
    // is closed. The wait gives up the mutex, so openUibcGate can take it. The gate is open by
    // default, and then this passes straight through.
    inUibc = true;
    mChanged.notify_all();
    mChanged.wait(l, [&] { return !uibcGateClosed; });
    inUibc = false;
    // heard() takes the same mutex and may run a test's action, so the lock has to go first.
    l.unlock();
    heard(RtspCallback::kEnableUibc);
  }
  void onRtspDisableUibc() override { heard(RtspCallback::kDisableUibc); }
  void onRtspTeardown() override { heard(RtspCallback::kTeardown); }
  void onRtspError(QastRtspError error) override {
    // Atomic, so it is stored here and read by the test without the mutex.
    errorCode = int32_t(error);
    heard(RtspCallback::kError);
  }
  void onRtspIdrRequest() override { heard(RtspCallback::kIdr); }

  // Call this before the trigger; a callback that has already passed the gate is not held back.
  void closeUibcGate() {
    std::lock_guard<std::mutex> l(mLock);
    uibcGateClosed = true;
  }
  void openUibcGate() {
    std::lock_guard<std::mutex> l(mLock);
    uibcGateClosed = false;
    mChanged.notify_all();
  }
  // The same condition variable serves this wait and the gate, which is why both sides use
  // notify_all.
  bool waitInUibc() {
    std::unique_lock<std::mutex> l(mLock);
    return mChanged.wait_for(l, std::chrono::seconds(5), [&] { return inUibc; });
  }
  std::vector<Heard> heardList() {
    std::lock_guard<std::mutex> l(mLock);
    return mHeard;
  }

  // Runs on the callback thread and is read without a lock, so set or clear it only while no
  // callback can arrive.
  std::function<void(RtspCallback)> action;
  std::string setupIp;
  uint16_t setupWidth = 0;
  uint16_t setupHeight = 0;
  uint8_t setupReserved0 = 0;
  const uint8_t* setupEdidPointer = nullptr;
  std::vector<uint8_t> setupEdid;
  std::vector<uint8_t> uibcCaps;
  std::atomic<int32_t> errorCode{0};

 private:
  void heard(RtspCallback callback) {
    // Called without the mutex, so an action may use the listener or the backend freely. The
    // callback is recorded only after the action has returned.
    if (action) action(callback);
    std::lock_guard<std::mutex> l(mLock);
    mHeard.push_back(Heard{callback, std::this_thread::get_id(), steadyNs()});
  }

  std::mutex mLock;
  std::condition_variable mChanged;
  std::vector<Heard> mHeard;
  bool uibcGateClosed = false;
  bool inUibc = false;
};

class ScriptedRtspBackendTest : public ::testing::Test {
 protected:
  // A QastSourceRtsp gets its backend at construction, so one made before the install would not
  // reach this script.
  void SetUp() override {
    script->install();
    rtsp = new QastSourceRtsp;
  }

  sp<ScriptedRtspBackend> script = new ScriptedRtspBackend;
  sp<Listener> listener = new Listener;
  sp<QastSourceRtsp> rtsp;
};

TEST_F(ScriptedRtspBackendTest, RecordsEveryCallInOrderWithItsArguments) {
  EXPECT_EQ(rtsp->init(android::String8("127.0.0.1:7236"), listener), OK);
  EXPECT_EQ(rtsp->start(), OK);
  EXPECT_EQ(rtsp->requestPause(), OK);
  EXPECT_EQ(rtsp->requestPlay(), OK);
  char* id = nullptr;
  EXPECT_EQ(rtsp->getSessionId(&id), OK);
  VideoFormat format;
  format.width = 1920;
  format.height = 1080;
  format.fpsNum = 30;
  format.fpsDen = 1;
  rtsp->renegotiateFormat(format);
  // The same variable is changed and passed again. The checks at the end find 1920 in record 5 and
  // 1280 in record 6, so each record holds a copy of the format as it was at the call.
  format.width = 1280;
  rtsp->selectCodec(format);
  EXPECT_EQ(rtsp->requestTeardown(), OK);
  EXPECT_EQ(rtsp->stop(), OK);

  const RtspCall expected[] = {RtspCall::kInit,          RtspCall::kStart,
                               RtspCall::kRequestPause,  RtspCall::kRequestPlay,
                               RtspCall::kGetSessionId,  RtspCall::kRenegotiateFormat,
                               RtspCall::kSelectCodec,   RtspCall::kRequestTeardown,
                               RtspCall::kStop};
  std::vector<RtspCallRecord> calls = script->calls();
  ASSERT_EQ(calls.size(), sizeof(expected) / sizeof(expected[0]));
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].call, expected[i]) << i;
    // Instances are numbered from 1, and the fixture made just one backend.
    EXPECT_EQ(calls[i].instance, 1u);
    EXPECT_TRUE(calls[i].returned);
    if (i > 0) {
      // Sequence numbers must strictly rise, so the order of the list is also the order in which
      // the calls were made.
      EXPECT_LT(calls[i - 1].sequence, calls[i].sequence);
    }
  }
  EXPECT_EQ(calls[0].address, "127.0.0.1:7236");
  EXPECT_EQ(calls[0].listener, listener.get());
  EXPECT_EQ(calls[5].format.width, 1920);
  EXPECT_EQ(calls[6].format.width, 1280);
  EXPECT_EQ(calls[6].format.height, 1080);
  EXPECT_EQ(script->count(RtspCall::kStop), 1u);
  EXPECT_EQ(script->backendCount(), 1u);
  EXPECT_TRUE(script->stopped());
}

TEST_F(ScriptedRtspBackendTest, ScriptedResults) {
  struct Case {
    RtspCall call;
    std::function<status_t()> make;
  };
  const Case cases[] = {
      {RtspCall::kInit, [&] { return rtsp->init(android::String8("a:1"), listener); }},
      {RtspCall::kStart, [&] { return rtsp->start(); }},
      {RtspCall::kRequestPause, [&] { return rtsp->requestPause(); }},
      {RtspCall::kRequestPlay, [&] { return rtsp->requestPlay(); }},
      {RtspCall::kRequestTeardown, [&] { return rtsp->requestTeardown(); }},
      {RtspCall::kStop, [&] { return rtsp->stop(); }},
  };
  // Each kind of call gets a result of its own just before it is made, and the code must appear
  // both at the caller and in the record. Even a stop can be told to fail.
  for (const Case& c : cases) {
    script->setResult(c.call, -98);
    EXPECT_EQ(c.make(), -98) << int(c.call);
    EXPECT_EQ(script->calls(c.call).back().result, -98);
  }
  // A failed teardown request is not followed by a teardown report.
  ASSERT_TRUE(script->waitIdle(kWait));
  // Looked at only after the callback thread has gone idle; a report still in the queue would
  // otherwise be missed.
  EXPECT_EQ(script->callbackCount(RtspCallback::kTeardown), 0u);
}

TEST_F(ScriptedRtspBackendTest, TriggersReachTheListenerOnTheCallbackThreadInOrder) {
  EXPECT_FALSE(script->play()) << "no backend listens yet";
  ASSERT_EQ(rtsp->init(android::String8("127.0.0.1:7236"), listener), OK);
  QastUibcCaps caps;
  // Gives 1, 8, 15 and so on up to 106, so a swapped or lost byte is noticed.
  for (size_t i = 0; i < sizeof(caps.data); ++i) caps.data[i] = uint8_t(i * 7 + 1);
  EXPECT_TRUE(script->play());
  EXPECT_TRUE(script->pause());
  EXPECT_TRUE(script->enableUibc(caps));
  EXPECT_TRUE(script->disableUibc());
  EXPECT_TRUE(script->error(5));
  EXPECT_TRUE(script->idr());
  EXPECT_TRUE(script->teardown());
  // The triggers only queue their callbacks. Without this wait the lists below could still be
  // incomplete.
  ASSERT_TRUE(script->waitIdle(kWait));

  const RtspCallback expected[] = {RtspCallback::kPlay,       RtspCallback::kPause,
                                   RtspCallback::kEnableUibc, RtspCallback::kDisableUibc,
                                   RtspCallback::kError,      RtspCallback::kIdr,
                                   RtspCallback::kTeardown};
  std::vector<Heard> heard = listener->heardList();
  ASSERT_EQ(heard.size(), 7u);
  std::vector<RtspCallbackRecord> records = script->callbacks();
  ASSERT_EQ(records.size(), 7u);
  for (size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].callback, expected[i]);
    EXPECT_NE(heard[i].thread, std::this_thread::get_id());
    // One thread delivers all of them, which is what keeps the callbacks in the order of their
    // triggers.
    EXPECT_EQ(heard[i].thread, heard[0].thread);
    EXPECT_EQ(records[i].callback, expected[i]);
    EXPECT_TRUE(records[i].delivered);
    // Entry and return each take a number from the sequence, so a callback's span can be ordered
    // against other events.
    EXPECT_LT(records[i].sequence, records[i].returnSequence);
    EXPECT_LE(records[i].beginNs, records[i].endNs);
  }
  EXPECT_EQ(listener->uibcCaps, std::vector<uint8_t>(caps.data, caps.data + 16));
  EXPECT_EQ(listener->errorCode, 5);
  EXPECT_TRUE(script->waitForCallback(RtspCallback::kTeardown, 1, kWait));
}

TEST_F(ScriptedRtspBackendTest, SetupRecordIsTheBackendsOwnCopy) {
  ASSERT_EQ(rtsp->init(android::String8("127.0.0.1:7236"), listener), OK);
  std::vector<uint8_t> edid(256);
  // Holds each value from 0 to 255 once, so a truncated or shifted copy cannot match.
  for (size_t i = 0; i < edid.size(); ++i) edid[i] = uint8_t(i);
  QastRtspSinkInfo info;
  info.sinkIp = "192.168.49.2";
  info.width = 1280;
  info.height = 720;
  info.edid = edid.data();
  info.edidLength = uint16_t(edid.size());
  info.reserved[0] = 0x42;
  ASSERT_TRUE(script->setup(info));
  // The trigger took its copy at once.
  edid.assign(edid.size(), 0);
  ASSERT_TRUE(script->waitIdle(kWait));
  EXPECT_EQ(listener->setupIp, "192.168.49.2");
  EXPECT_EQ(listener->setupWidth, 1280);
  EXPECT_EQ(listener->setupHeight, 720);
  EXPECT_EQ(listener->setupReserved0, 0x42);
  // Overwriting the vector with the same number of elements keeps its storage, so its address is
  // still the one passed to setup. A different pointer together with the old contents proves a
  // real copy.
  EXPECT_NE(listener->setupEdidPointer, edid.data());
  ASSERT_EQ(listener->setupEdid.size(), 256u);
  for (size_t i = 0; i < 256; ++i) ASSERT_EQ(listener->setupEdid[i], uint8_t(i));
}

// The listener is held weakly: a listener that died is not called.
TEST_F(ScriptedRtspBackendTest, ListenerIsHeldWeakly) {
  ASSERT_EQ(rtsp->init(android::String8("127.0.0.1:7236"), listener), OK);
  // The only strong reference is the test's own, even after init.
  EXPECT_EQ(listener->getStrongCount(), 1);
  // Destroys the listener. The trigger below is still accepted, as the backend exists, but its
  // record is marked as not delivered.
  listener.clear();
  EXPECT_TRUE(script->play());
  ASSERT_TRUE(script->waitIdle(kWait));
  std::vector<RtspCallbackRecord> records = script->callbacks();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(records[0].delivered);
}

// A listener that calls into the backend and the script from inside a
// callback does not deadlock.
TEST_F(ScriptedRtspBackendTest, ListenerMayCallBackIntoTheBackend) {
  ASSERT_EQ(rtsp->init(android::String8("127.0.0.1:7236"), listener), OK);
  sp<QastSourceRtsp> r = rtsp;
  sp<ScriptedRtspBackend> s = script;
  listener->action = [r, s](RtspCallback callback) {
    // The idr below brings a second callback through this same action; the filter keeps that one
    // from starting another round.
    if (callback != RtspCallback::kPlay) return;
    r->requestPause();
    char* id = nullptr;
    r->getSessionId(&id);
    s->idr();
    s->calls();
  };
  EXPECT_TRUE(script->play());
  // Also covers the IDR callback that was queued from inside the play callback.
  ASSERT_TRUE(script->waitIdle(kWait));
  EXPECT_EQ(script->count(RtspCall::kRequestPause), 1u);
  EXPECT_EQ(script->callbackCount(RtspCallback::kIdr), 1u);
  // The action holds strong references to the QastSourceRtsp and the script. It is dropped while
  // the callback thread is idle, so nothing reads it at the same time.
  listener->action = nullptr;
}

TEST_F(ScriptedRtspBackendTest, StopReturnsWhileACallbackIsBlockedInUibcEnable) {
  ASSERT_EQ(rtsp->init(android::String8("127.0.0.1:7236"), listener), OK);
  // Closed before the trigger, so the callback is sure to be caught. The play queued after it has
  // to wait behind it on the one callback thread.
  listener->closeUibcGate();
  ASSERT_TRUE(script->enableUibc(QastUibcCaps()));
  ASSERT_TRUE(script->play());
  // Without this the stop could come before the callback has begun, and the test would show
  // nothing about a blocked one.
  ASSERT_TRUE(listener->waitInUibc());

  auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(rtsp->stop(), OK);
  // Dropping the backend does not wait for the thread either.
  rtsp.clear();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(500));
  EXPECT_TRUE(script->stopped());
  EXPECT_FALSE(script->play());
  // 20 ms in nanoseconds. It has to run out, because the callback is still held at the gate
  // although the backend is stopped and dropped.
  EXPECT_FALSE(script->waitIdle(20000000));

  listener->openUibcGate();
  ASSERT_TRUE(script->waitIdle(kWait));
  // What was queued behind the blocked call was dropped by the stop.
  EXPECT_EQ(script->callbackCount(RtspCallback::kEnableUibc), 1u);
  // The call under way ran to its end and counts, while the play waiting behind it never reached
  // the listener.
  EXPECT_EQ(script->callbackCount(RtspCallback::kPlay), 0u);
}

TEST_F(ScriptedRtspBackendTest, AutomaticModeAnswersPauseAndPlayRequests) {
  ASSERT_EQ(rtsp->init(android::String8("127.0.0.1:7236"), listener), OK);
  EXPECT_EQ(rtsp->requestPause(), OK);
  ASSERT_TRUE(script->waitIdle(kWait));
  EXPECT_TRUE(listener->heardList().empty()) << "not automatic by default";

  // Applies to later requests only: the pause asked for above stays unanswered, so exactly one
  // pause is counted from here on.
  script->setAutomatic(true);
  int64_t asked = steadyNs();
  EXPECT_EQ(rtsp->requestPause(), OK);
  ASSERT_TRUE(script->waitForCallback(RtspCallback::kPause, 1, kWait));
  EXPECT_EQ(rtsp->requestPlay(), OK);
  ASSERT_TRUE(script->waitForCallback(RtspCallback::kPlay, 1, kWait));
  std::vector<Heard> heard = listener->heardList();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].callback, RtspCallback::kPause);
  EXPECT_EQ(heard[1].callback, RtspCallback::kPlay);
  // The time was read before the request, so the span cannot come out shorter than the delay,
  // given in microseconds and converted here.
  EXPECT_GE(heard[0].atNs - asked, ScriptedRtspBackend::kAutomaticDelayUs * 1000);

  // A failed request is not answered.
  script->setResult(RtspCall::kRequestPause, -1);
  EXPECT_EQ(rtsp->requestPause(), -1);
  // An unwanted answer would come with a delay, so time is allowed for it before the count is
  // read. It must still be the 1 from the earlier success.
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ASSERT_TRUE(script->waitIdle(kWait));
  EXPECT_EQ(script->callbackCount(RtspCallback::kPause), 1u);
}

TEST_F(ScriptedRtspBackendTest, TeardownRequestIsReportedOrNot) {
  ASSERT_EQ(rtsp->init(android::String8("127.0.0.1:7236"), listener), OK);
  // Teardown is reported even without automatic mode, unlike pause and play. After
  // setTeardownReported(false) the request still returns OK but the count stays at 1.
  EXPECT_EQ(rtsp->requestTeardown(), OK);
  ASSERT_TRUE(script->waitForCallback(RtspCallback::kTeardown, 1, kWait));
  script->setTeardownReported(false);
  EXPECT_EQ(rtsp->requestTeardown(), OK);
  ASSERT_TRUE(script->waitIdle(kWait));
  EXPECT_EQ(script->callbackCount(RtspCallback::kTeardown), 1u);
}

TEST_F(ScriptedRtspBackendTest, SessionIdIsAnAlignedWord) {
  char* id = nullptr;
  EXPECT_EQ(rtsp->getSessionId(nullptr), android::BAD_VALUE);
  EXPECT_EQ(rtsp->getSessionId(&id), OK);
  ASSERT_NE(id, nullptr);
  // The pointer is typed as char* but leads to a 32-bit word, not to text. A caller that reads it
  // as a uint32_t relies on this alignment.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(id) % alignof(uint32_t), 0u);
  uint32_t word = 0;
  memcpy(&word, id, sizeof(word));
  EXPECT_EQ(word, 0x51A5E001u);

  script->setSessionId(77);
  EXPECT_EQ(rtsp->getSessionId(&id), OK);
  memcpy(&word, id, sizeof(word));
  EXPECT_EQ(word, 77u);

  // A failure still points at the word, so a caller that ignores the
  // status would pass the value on.
  script->setResult(RtspCall::kGetSessionId, -5);
  // Cleared so that a non-null pointer afterwards must come from the failed call.
  id = nullptr;
  EXPECT_EQ(rtsp->getSessionId(&id), -5);
  EXPECT_NE(id, nullptr);

  script->setResult(RtspCall::kGetSessionId, OK);
  script->setNullSessionId(true);
  // OK does not promise a session id, so a caller has to check the pointer as well as the status.
  EXPECT_EQ(rtsp->getSessionId(&id), OK);
  EXPECT_EQ(id, nullptr);
}

TEST_F(ScriptedRtspBackendTest, CodecChoice) {
  VideoFormat asked;
  asked.width = 1280;
  asked.height = 720;
  asked.fpsNum = 30;
  asked.fpsDen = 1;
  VideoFormat answered = rtsp->renegotiateFormat(asked);
  EXPECT_EQ(memcmp(&answered, &asked, sizeof(asked)), 0);

  struct Case {
    const char* name;
    VideoFormat request;
    bool zeroRate;
    uint32_t num, den;
  };
  // The codec takes over the size and rate of the request. Only a rate of 0/0 is replaced, by
  // 60/1; 0/1 goes through unchanged. With zeroRate set, the answer is 0/0 although 30/1 was asked
  // for.
  const Case cases[] = {
      {"requested rate", {1280, 720, 30, 1}, false, 30, 1},
      {"0/0 becomes 60/1", {640, 480, 0, 0}, false, 60, 1},
      {"only a zero numerator is kept", {640, 480, 0, 1}, false, 0, 1},
      {"scripted 0/0", {1920, 1080, 30, 1}, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script->setZeroCodecRate(c.zeroRate);
    sp<IFormatChangeListener> listener = rtsp->selectCodec(c.request);
    ASSERT_NE(listener, nullptr);
    SelectedCodec codec = listener->getSelectedCodec();
    EXPECT_EQ(codec.width, c.request.width);
    EXPECT_EQ(codec.height, c.request.height);
    EXPECT_EQ(codec.fpsNum, c.num);
    EXPECT_EQ(codec.fpsDen, c.den);
    EXPECT_EQ(codec.profile, 1u);
    EXPECT_EQ(codec.level, 16u);
    EXPECT_EQ(codec.maxSlices, 4);
    EXPECT_EQ(codec.frameDropSupported, 1);
    EXPECT_EQ(codec.frameRateControlSupported, 0);
  }
  script->setZeroCodecRate(false);

  SelectedCodec mine;
  mine.width = 320;
  mine.profile = 2;
  mine.maxSlices = 1;
  // A codec set as a whole replaces the derived one: the request is for 1280x720 at 30/1, but the
  // width comes back as 320 with the other fields as set here.
  script->setSelectedCodec(mine);
  sp<IFormatChangeListener> listener = rtsp->selectCodec(asked);
  SelectedCodec got = listener->getSelectedCodec();
  EXPECT_EQ(memcmp(&got, &mine, sizeof(mine)), 0);
  listener->onFirstInputFrame(1234);
  listener->onFirstAccessUnit();
  std::vector<sp<ScriptedFormatChangeListener>> handed = script->formatChangeListeners();
  // Four listeners from the loop and this one. Each keeps its own counts, so the four earlier
  // queries do not show up in the last one's.
  ASSERT_EQ(handed.size(), 5u);
  EXPECT_EQ(handed.back().get(), listener.get());
  EXPECT_EQ(handed.back()->getSelectedCodecCount(), 1u);
  EXPECT_EQ(handed.back()->firstInputFrames(), std::vector<int64_t>{1234});
  EXPECT_EQ(handed.back()->firstAccessUnitCount(), 1u);

  script->setNullFormatChangeListener(true);
  EXPECT_EQ(rtsp->selectCodec(asked), nullptr);
}

TEST_F(ScriptedRtspBackendTest, LatchesHoldInitAndStop) {
  for (RtspCall call : {RtspCall::kInit, RtspCall::kStop}) {
    SCOPED_TRACE(int(call));
    // Closed before the thread starts, since otherwise the call could slip through.
    script->closeLatch(call);
    std::atomic<bool> returned{false};
    std::thread caller([&] {
      if (call == RtspCall::kInit) {
        rtsp->init(android::String8("127.0.0.1:7236"), listener);
      } else {
        rtsp->stop();
      }
      returned = true;
    });
    // The call is recorded on entry, before it is held at the latch, so this returns while the
    // caller is still blocked.
    ASSERT_TRUE(script->waitForCall(call, 1, kWait));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned);
    // The record exists but is not yet marked as returned, which lets a test tell a call in
    // progress from a finished one.
    EXPECT_FALSE(script->calls(call).back().returned);
    script->openLatch(call);
    // The thread uses local variables by reference and must end before the loop's next round.
    caller.join();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(script->calls(call).back().returned);
  }
}

// The reset between tests opens latches, so that a test that forgot one does
// not leave a thread waiting for ever.
TEST_F(ScriptedRtspBackendTest, ReleaseAllOpensEveryLatch) {
  script->closeLatch(RtspCall::kInit);
  std::thread caller([&] { rtsp->init(android::String8("x:1"), listener); });
  ASSERT_TRUE(script->waitForCall(RtspCall::kInit, 1, kWait));
  // If this left the latch closed, the join below would never return.
  ScriptedRtspBackend::releaseAll();
  caller.join();
}

// Every QastSourceRtsp made after install has a backend of its own; the
// triggers go to the newest.
TEST_F(ScriptedRtspBackendTest, TriggersGoToTheNewestBackend) {
  sp<Listener> second = new Listener;
  // Made after the fixture's own object, so its backend is the newest, whatever the order of the
  // init calls.
  sp<QastSourceRtsp> other = new QastSourceRtsp;
  ASSERT_EQ(rtsp->init(android::String8("a:1"), listener), OK);
  ASSERT_EQ(other->init(android::String8("b:2"), second), OK);
  EXPECT_EQ(script->backendCount(), 2u);
  EXPECT_TRUE(script->play());
  ASSERT_TRUE(script->waitIdle(kWait));
  EXPECT_TRUE(listener->heardList().empty());
  EXPECT_EQ(second->heardList().size(), 1u);
  EXPECT_EQ(script->calls(RtspCall::kInit)[1].instance, 2u);
  // With the newest backend gone, the triggers fall back to the one before it, and the first
  // listener hears its first callback.
  other.clear();
  EXPECT_TRUE(script->play());
  ASSERT_TRUE(script->waitIdle(kWait));
  EXPECT_EQ(listener->heardList().size(), 1u);
}

}  // namespace
}  // namespace qast
}  // namespace norla
