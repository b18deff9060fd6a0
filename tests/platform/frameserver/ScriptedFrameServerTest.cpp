#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <frameserver/FrameInfo.h>
#include <frameserver/IFrameListener.h>
#include <frameserver/IFrameTypeChangeListener.h>
#include <frameserver/testing/ScriptedFrameServer.h>

namespace android {
namespace {

using testing::FrameServerCall;
using testing::ScriptedFrameServer;

constexpr nsecs_t kWait = 5000000000LL;

// Records which thread each callback came on and whether the server was
// inside one of its own operations at the time.
struct CallLog {
  std::mutex lock;
  std::vector<std::thread::id> threads;
  std::atomic<int> insideServerCall{0};
  std::atomic<int> callsInsideServerCall{0};

  void note() {
    std::lock_guard<std::mutex> l(lock);
    threads.push_back(std::this_thread::get_id());
    if (insideServerCall > 0) ++callsInsideServerCall;
  }
};

class TypeListener : public BnFrameTypeChangeListener {
 public:
  explicit TypeListener(CallLog* log) : mLog(log) {}
  status_t frameTypeChanged(const FrameInfo& info) override {
    mLog->note();
    last = info;
    return 7;
  }
  status_t bufferInfoChanged(const FrameInfo& info) override {
    mLog->note();
    last = info;
    return 0;
  }
  status_t shutdownVideo() override {
    mLog->note();
    return WOULD_BLOCK;
  }
  FrameInfo last;

 private:
  CallLog* mLog;
};

class FrameListener : public BnFrameListener {
 public:
  explicit FrameListener(CallLog* log, status_t result = OK) : mLog(log), mResult(result) {}
  status_t onFramePrepare(int64_t, int64_t) override {
    mLog->note();
    ++prepared;
    return OK;
  }
  status_t onFrameReady(buffer_handle_t handle, HWCBufferHandleType type, int64_t frameTime,
                        int64_t refTime) override {
    mLog->note();
    std::unique_lock<std::mutex> l(mLock);
    handles.push_back(handle);
    types.push_back(type);
    frameTimes.push_back(frameTime);
    refTimes.push_back(refTime);
    if (gate) {
      blocked = true;
      mChanged.notify_all();
      mChanged.wait(l, [&] { return !gate; });
    }
    return mResult;
  }
  status_t onFrameReady(buffer_handle_t, int64_t, int64_t, int, int*) override { return OK; }

  void closeGate() {
    std::lock_guard<std::mutex> l(mLock);
    gate = true;
  }
  bool waitBlocked() {
    std::unique_lock<std::mutex> l(mLock);
    return mChanged.wait_for(l, std::chrono::seconds(5), [&] { return blocked; });
  }
  void openGate() {
    std::lock_guard<std::mutex> l(mLock);
    gate = false;
    mChanged.notify_all();
  }

  std::atomic<int> prepared{0};
  std::vector<buffer_handle_t> handles;
  std::vector<HWCBufferHandleType> types;
  std::vector<int64_t> frameTimes;
  std::vector<int64_t> refTimes;

 private:
  CallLog* mLog;
  status_t mResult;
  std::mutex mLock;
  std::condition_variable mChanged;
  bool gate = false;
  bool blocked = false;
};

// In its destructor, asks the server for its counters from another thread
// and notes whether the answer came within two seconds: a server that lets
// its last reference go while holding its own lock keeps the answer back.
class ProbingFrameListener : public FrameListener {
 public:
  ProbingFrameListener(CallLog* log, const sp<ScriptedFrameServer>& server,
                       std::atomic<int>* answered, std::thread* probe)
      : FrameListener(log), mServer(server), mAnswered(answered), mProbe(probe) {}
  ~ProbingFrameListener() override {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> answer = done->get_future();
    sp<ScriptedFrameServer> server = mServer;
    *mProbe = std::thread([server, done] {
      server->counters();
      done->set_value();
    });
    bool inTime = answer.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    *mAnswered = inTime ? 1 : 2;
  }

 private:
  sp<ScriptedFrameServer> mServer;
  std::atomic<int>* mAnswered;
  std::thread* mProbe;
};

class ScriptedFrameServerTest : public ::testing::Test {
 protected:
  // Calls an operation of the server while marking the log, so a callback
  // made from inside the operation is seen.
  template <typename F>
  auto inside(F f) {
    ++log.insideServerCall;
    auto r = f();
    --log.insideServerCall;
    return r;
  }

  CallLog log;
  sp<ScriptedFrameServer> server = new ScriptedFrameServer;
};

TEST_F(ScriptedFrameServerTest, TheProducerLetsItsListenerGoWithoutItsLock) {
  // The producer's reference is the last once stop dropped the server's
  // during a frame; the listener's destructor may then call the server.
  std::atomic<int> answered{0};
  std::thread probe;
  server->setFrameFormat(ScriptedFrameServer::nv12Format(176, 144, 30));
  server->setRealTime(true);
  sp<TypeListener> types = new TypeListener(&log);
  ASSERT_EQ(server->start(types), OK);
  sp<ProbingFrameListener> frames = new ProbingFrameListener(&log, server, &answered, &probe);
  frames->closeGate();
  FrameServerPolicy policy;
  policy.width = 176;
  policy.height = 144;
  policy.fps = 30;
  ASSERT_EQ(server->setResolution(&policy, frames), OK);
  ASSERT_TRUE(frames->waitBlocked());
  server->stop(false);
  // The producer's copy keeps the listener alive until it lets it go.
  ProbingFrameListener* listener = frames.get();
  frames.clear();
  listener->openGate();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (answered == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(answered, 1) << "the server held its lock while its listener went";
  if (probe.joinable()) probe.join();
}

TEST_F(ScriptedFrameServerTest, ListenersRunOnlyOnTheServersThreads) {
  sp<TypeListener> types = new TypeListener(&log);
  sp<FrameListener> frames = new FrameListener(&log);
  EXPECT_EQ(inside([&] { return server->start(types); }), OK);
  FrameServerPolicy policy;
  policy.width = 1280;
  policy.height = 720;
  policy.fps = 30;
  EXPECT_EQ(inside([&] { return server->setResolution(&policy, frames); }), OK);

  FrameInfo info;
  info.frameType = 1;
  info.width = 1920;
  EXPECT_EQ(server->reportFrameType(info), 7);
  EXPECT_EQ(types->last.width, 1920u);
  EXPECT_EQ(server->reportBufferInfo(info), OK);
  EXPECT_EQ(server->reportShutdownVideo(), WOULD_BLOCK);
  server->deliverFrames(3, 1000000, HWC_BUFFER_HANDLE_VALUE_INFO);
  ASSERT_TRUE(server->waitIdle(kWait));
  EXPECT_EQ(inside([&] { return server->stop(false); }), OK);

  std::lock_guard<std::mutex> l(log.lock);
  ASSERT_EQ(log.threads.size(), 9u);
  std::set<std::thread::id> threads(log.threads.begin(), log.threads.end());
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  // Format reports and frames come from two different threads.
  EXPECT_NE(log.threads[0], log.threads[3]);
  EXPECT_EQ(log.callsInsideServerCall, 0);
}

TEST_F(ScriptedFrameServerTest, RecordsCallsWithPolicyListenerAndFlag) {
  sp<TypeListener> types = new TypeListener(&log);
  sp<FrameListener> first = new FrameListener(&log);
  sp<FrameListener> second = new FrameListener(&log);
  server->setStartResult(-5);
  EXPECT_EQ(server->start(types), -5);
  EXPECT_EQ(server->typeChangeListener(), nullptr);
  server->setStartResult(OK);
  EXPECT_EQ(server->start(types), OK);
  FrameServerPolicy policy{1280, 720, 96, 96, 30};
  EXPECT_EQ(server->setResolution(&policy, first), OK);
  policy.fps = 60;
  EXPECT_EQ(server->setResolution(&policy, second), OK);
  EXPECT_EQ(server->setResolution(nullptr, first), BAD_VALUE);
  EXPECT_EQ(server->frameListener(), second);
  server->setStopResult(-32);
  EXPECT_EQ(server->stop(false), -32);

  std::vector<FrameServerCall> calls = server->calls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].kind, FrameServerCall::kStart);
  EXPECT_EQ(calls[0].result, -5);
  EXPECT_EQ(calls[1].typeChangeListener, types.get());
  EXPECT_EQ(calls[2].kind, FrameServerCall::kSetResolution);
  EXPECT_EQ(calls[2].frameListener, first.get());
  EXPECT_TRUE(calls[2].hasPolicy);
  EXPECT_EQ(calls[2].policy.width, 1280);
  EXPECT_EQ(calls[2].policy.height, 720);
  EXPECT_EQ(calls[2].policy.reserved0, 96);
  EXPECT_EQ(calls[2].policy.reserved1, 96);
  EXPECT_EQ(calls[2].policy.fps, 30);
  EXPECT_EQ(calls[3].frameListener, second.get());
  EXPECT_EQ(calls[3].policy.fps, 60);
  EXPECT_FALSE(calls[4].hasPolicy);
  EXPECT_EQ(calls[4].result, BAD_VALUE);
  EXPECT_EQ(calls[5].kind, FrameServerCall::kStop);
  EXPECT_FALSE(calls[5].stopFlag);
  EXPECT_EQ(calls[5].result, -32);
  for (size_t i = 1; i < calls.size(); ++i) EXPECT_LT(calls[i - 1].sequence, calls[i].sequence);
  EXPECT_EQ(server->count(FrameServerCall::kSetResolution), 3u);
  EXPECT_TRUE(server->waitFor(FrameServerCall::kStop, 1, kWait));
}

TEST_F(ScriptedFrameServerTest, StopDropsBothListeners) {
  sp<TypeListener> types = new TypeListener(&log);
  sp<FrameListener> first = new FrameListener(&log);
  sp<FrameListener> second = new FrameListener(&log);
  FrameServerPolicy policy;
  server->start(types);
  server->setResolution(&policy, first);
  EXPECT_EQ(first->getStrongCount(), 2);
  // A new listener replaces the old one, which is let go.
  server->setResolution(&policy, second);
  EXPECT_EQ(first->getStrongCount(), 1);
  EXPECT_EQ(types->getStrongCount(), 2);
  EXPECT_EQ(second->getStrongCount(), 2);
  server->stop(false);
  EXPECT_EQ(types->getStrongCount(), 1);
  EXPECT_EQ(second->getStrongCount(), 1);
  EXPECT_EQ(server->reportFrameType(FrameInfo()), NO_INIT);
  server->deliverFrames(2, 0);
  ASSERT_TRUE(server->waitIdle(kWait));
  EXPECT_EQ(server->framesTaken() + server->framesRefused(), 0u);
}

TEST_F(ScriptedFrameServerTest, FramesTakenAndRefusedAreCounted) {
  sp<FrameListener> taking = new FrameListener(&log, OK);
  sp<FrameListener> refusing = new FrameListener(&log, INVALID_OPERATION);
  FrameServerPolicy policy;
  server->setResolution(&policy, taking);
  server->deliverFrames(3, 2000000);
  ASSERT_TRUE(server->waitIdle(kWait));
  server->setResolution(&policy, refusing);
  server->deliverFrames(2, 0, HWC_BUFFER_HANDLE_VALUE_INFO);
  ASSERT_TRUE(server->waitIdle(kWait));
  EXPECT_EQ(server->framesTaken(), 3u);
  EXPECT_EQ(server->framesRefused(), 2u);
  EXPECT_EQ(taking->prepared, 3);

  // Each frame has a handle of its own; time stamps follow the interval.
  std::set<buffer_handle_t> handles(taking->handles.begin(), taking->handles.end());
  handles.insert(refusing->handles.begin(), refusing->handles.end());
  EXPECT_EQ(handles.size(), 5u);
  EXPECT_EQ(taking->types[0], HWC_BUFFER_HANDLE_PLAIN);
  EXPECT_EQ(refusing->types[0], HWC_BUFFER_HANDLE_VALUE_INFO);
  EXPECT_EQ(taking->refTimes[1] - taking->refTimes[0], 2000);
  EXPECT_EQ(taking->refTimes[2] - taking->refTimes[1], 2000);
  EXPECT_GE(taking->frameTimes[2] - taking->frameTimes[0], 4000000);

  for (buffer_handle_t h : taking->handles) EXPECT_EQ(server->returnBuffer(h), OK);
  EXPECT_EQ(server->returnedBuffers(), taking->handles);
}

// The pipeline stops the frame server under a lock that a frame callback may
// be waiting for, so stop must not wait for a callback in progress; that
// callback keeps its listener alive until it returns.
TEST_F(ScriptedFrameServerTest, StopDoesNotWaitForACallbackInProgress) {
  sp<FrameListener> frames = new FrameListener(&log);
  FrameServerPolicy policy;
  server->setResolution(&policy, frames);
  frames->closeGate();
  server->deliverFrames(10, 0);
  ASSERT_TRUE(frames->waitBlocked());
  EXPECT_EQ(server->stop(false), OK);
  EXPECT_EQ(server->frameListener(), nullptr);
  EXPECT_EQ(frames->getStrongCount(), 2);  // the callback's own reference
  EXPECT_FALSE(server->waitIdle(20000000));
  frames->openGate();
  ASSERT_TRUE(server->waitIdle(kWait));
  EXPECT_EQ(frames->getStrongCount(), 1);
  // The rest of the request was dropped by the stop.
  EXPECT_EQ(server->framesTaken(), 1u);
}

// A server whose last reference goes inside its own callback ends without
// joining the thread it runs on, and the report waiting for that callback
// still returns.
TEST_F(ScriptedFrameServerTest, LastReferenceDroppedInsideItsOwnCallback) {
  struct Dropper : public BnFrameTypeChangeListener {
    sp<ScriptedFrameServer> holder;
    status_t frameTypeChanged(const FrameInfo&) override { return OK; }
    status_t bufferInfoChanged(const FrameInfo&) override { return OK; }
    status_t shutdownVideo() override {
      holder.clear();
      return 5;
    }
  };
  sp<Dropper> dropper = new Dropper;
  ScriptedFrameServer* raw = new ScriptedFrameServer;
  dropper->holder = raw;
  raw->start(dropper);
  EXPECT_EQ(raw->reportShutdownVideo(), 5);
  EXPECT_EQ(dropper->holder, nullptr);
  // The server dropped its listeners when it died.
  EXPECT_EQ(dropper->getStrongCount(), 1);
}

}  // namespace
}  // namespace android
