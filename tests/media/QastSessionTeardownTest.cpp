#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <binder/IRemoteDisplay.h>
#include <binder/testing/RecordingClient.h>
#include <rtsp/testing/ScriptedRtspBackend.h>
#include <uibc/testing/UibcRecorder.h>
#include <utils/Log.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/TestState.h>

#include "media/QastSession.h"
#include "support/host/ProcessState.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/SessionTestPeer.h"

namespace qast_test {
namespace {

using android::ANDROID_LOG_DEBUG;
using android::ANDROID_LOG_INFO;
using android::IRemoteDisplay;
using android::sp;
using android::testing::DisplayEvent;
using android::testing::LogLine;
using android::testing::UibcEvent;
using android::testing::UibcRecorder;
using norla::qast::QastSession;
using norla::qast::QastSessionTestPeer;
using norla::qast::testing::RtspCall;
using norla::qast::testing::RtspCallback;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

const char kSessionLooper[] = "qast_session_ha";
const char kPipelineLooper[] = "qast_handler";

// One dispose call of the platform on a binder thread of its own.
class DisposeCall {
 public:
  explicit DisposeCall(const sp<IRemoteDisplay>& display)
      : mStart(steady_clock::now()),
        mDone(std::async(std::launch::async, [held = sp<IRemoteDisplay>(display), this]() mutable {
                // The future keeps this function: it must not keep the
                // session too.
                sp<IRemoteDisplay> target = std::move(held);
                EXPECT_EQ(target->dispose(), 0);
                mReturnSequence = android::testing::nextEventSequence();
                mElapsed = steady_clock::now() - mStart;
              }).share()) {}
  // Copies of the future elsewhere must not let the call outlive this.
  ~DisposeCall() { mDone.wait(); }

  // False when it has not returned in time.
  bool returnsWithin(milliseconds limit) const {
    return mDone.wait_until(mStart + limit) == std::future_status::ready;
  }
  bool stillWaitingAfter(milliseconds span) const {
    return mDone.wait_for(span) == std::future_status::timeout;
  }
  // For a wait on another thread.
  std::shared_future<void> done() const { return mDone; }
  // Valid once it returned.
  uint64_t returnSequence() const { return mReturnSequence; }
  double elapsedSeconds() const { return std::chrono::duration<double>(mElapsed).count(); }

 private:
  const steady_clock::time_point mStart;
  uint64_t mReturnSequence = 0;
  steady_clock::duration mElapsed{};
  const std::shared_future<void> mDone;
};

// Tells whether a dispose call returned while the client was still being
// told of the disconnection: the client gives it a moment to do so.
class DisconnectionWatch {
 public:
  explicit DisconnectionWatch(android::testing::RecordingClient* client)
      : mState(std::make_shared<State>()) {
    std::shared_ptr<State> state = mState;
    client->setHook([state](const DisplayEvent& event) {
      if (event.kind != DisplayEvent::kDisconnected) return;
      std::shared_future<void> dispose;
      {
        std::lock_guard<std::mutex> l(state->lock);
        dispose = state->dispose;
      }
      bool early = dispose.valid() &&
                   dispose.wait_for(milliseconds(200)) == std::future_status::ready;
      std::lock_guard<std::mutex> l(state->lock);
      state->returnedEarly = early;
    });
  }
  void watch(const DisposeCall& call) {
    std::lock_guard<std::mutex> l(mState->lock);
    mState->dispose = call.done();
  }
  bool returnedEarly() const {
    std::lock_guard<std::mutex> l(mState->lock);
    return mState->returnedEarly;
  }

 private:
  struct State {
    std::mutex lock;
    std::shared_future<void> dispose;
    bool returnedEarly = false;
  };
  const std::shared_ptr<State> mState;
};

class QastSessionTeardownTest : public SessionFixture {
 protected:
  uint64_t disconnectedSequence() const {
    std::vector<DisplayEvent> events = client->events(DisplayEvent::kDisconnected);
    return events.empty() ? 0 : events[0].sequence;
  }
  bool sessionDestroyed() const {
    return log.count(ANDROID_LOG_INFO, kSessionTag,
                     "virtual norla::qast::QastSession::~QastSession()") > 0;
  }
  static bool loopersGone() {
    return threadsNamed(kSessionLooper) == 0 && threadsNamed(kPipelineLooper) == 0;
  }
  static std::string signature(const char* operation) {
    return std::string("void norla::qast::QastSession::") + operation + "()";
  }
};

TEST_F(QastSessionTeardownTest, TeardownRunsInOrderAndOnce) {
  sp<IRemoteDisplay> display = playingSession();
  ASSERT_TRUE(rtsp->enableUibc(norla::qast::QastUibcCaps()));
  ASSERT_TRUE(rtsp->waitForCallback(RtspCallback::kEnableUibc, 1, kWaitNs));
  ASSERT_TRUE(rtsp->teardown());
  ASSERT_TRUE(client->waitFor(DisplayEvent::kDisconnected, 1, kWaitNs));

  uint64_t stopMedia = logSequence(ANDROID_LOG_INFO, kSessionTag, signature("stopMediaPipe"));
  uint64_t uninitMedia = logSequence(ANDROID_LOG_INFO, kSessionTag, signature("uninitMediaPipe"));
  std::vector<UibcEvent> uibc = UibcRecorder::events();
  ASSERT_EQ(uibc.back().kind, UibcEvent::kStopped);
  std::vector<norla::qast::testing::RtspCallRecord> stops = rtsp->calls(RtspCall::kStop);
  ASSERT_EQ(stops.size(), 1u);
  ASSERT_NE(stopMedia, 0u);
  EXPECT_LT(stopMedia, uninitMedia);
  EXPECT_LT(uninitMedia, uibc.back().sequence);
  EXPECT_LT(uibc.back().sequence, stops[0].sequence);
  EXPECT_LT(stops[0].sequence, disconnectedSequence());

  // A late report and one more request change nothing.
  sp<QastSession> session = QastSessionTestPeer::of(display);
  QastSessionTestPeer::post(session, 9);
  session->onRtspTeardown();
  ASSERT_TRUE(settle(display));
  EXPECT_EQ(logCount(ANDROID_LOG_INFO, kSessionTag, "Tearing down the session"), 1u);
  EXPECT_EQ(client->count(DisplayEvent::kDisconnected), 1u);
  EXPECT_EQ(rtsp->count(RtspCall::kStop), 1u);
  EXPECT_EQ(UibcRecorder::count(UibcEvent::kStopped), 1u);
  EXPECT_EQ(QastSessionTestPeer::playState(session), 0);
}

TEST_F(QastSessionTeardownTest, DisposeReturnsOnceTheSinkAnsweredTheTeardown) {
  sp<IRemoteDisplay> display = playingSession();
  DisposeCall dispose(display);
  ASSERT_TRUE(dispose.returnsWithin(milliseconds(1000)));
  EXPECT_EQ(rtsp->count(RtspCall::kRequestTeardown), 1u);
  ASSERT_EQ(client->count(DisplayEvent::kDisconnected), 1u);
  EXPECT_GT(dispose.returnSequence(), disconnectedSequence());
  EXPECT_EQ(logCount(ANDROID_LOG_DEBUG, kSessionTag, "processing first dispose"), 1u);
}

TEST_F(QastSessionTeardownTest, DisposeForcesTheTeardownWhenTheSinkStaysSilent) {
  rtsp->setTeardownReported(false);
  sp<IRemoteDisplay> display = playingSession();
  DisposeCall dispose(display);
  ASSERT_TRUE(dispose.returnsWithin(milliseconds(10000)));
  EXPECT_GE(dispose.elapsedSeconds(), 6.0);
  EXPECT_LE(dispose.elapsedSeconds(), 7.0);
  ASSERT_EQ(client->count(DisplayEvent::kDisconnected), 1u);
  EXPECT_GT(dispose.returnSequence(), disconnectedSequence());
}

TEST_F(QastSessionTeardownTest, DisposeTearsDownAtOnceWhenTheRequestFails) {
  rtsp->setResult(RtspCall::kRequestTeardown, -1);
  sp<IRemoteDisplay> display = playingSession();
  DisposeCall dispose(display);
  ASSERT_TRUE(dispose.returnsWithin(milliseconds(1000)));
  EXPECT_EQ(logCount(ANDROID_LOG_INFO, kSessionTag, "Tearing down the session"), 1u);
  EXPECT_GT(dispose.returnSequence(), disconnectedSequence());
}

TEST_F(QastSessionTeardownTest, DisposeAfterTheSinkToreDownIsAnsweredAtOnce) {
  sp<IRemoteDisplay> display = playingSession();
  ASSERT_TRUE(rtsp->teardown());
  ASSERT_TRUE(client->waitFor(DisplayEvent::kDisconnected, 1, kWaitNs));
  ASSERT_TRUE(settle(display));
  EXPECT_EQ(logCount(ANDROID_LOG_INFO, kSessionTag, "No dispose call waiting for response"), 1u);
  DisposeCall dispose(display);
  ASSERT_TRUE(dispose.returnsWithin(milliseconds(100)));
  EXPECT_EQ(rtsp->count(RtspCall::kRequestTeardown), 0u);
}

TEST_F(QastSessionTeardownTest, EveryDisposeInSequenceReturns) {
  sp<IRemoteDisplay> display = playingSession();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    DisposeCall dispose(display);
    ASSERT_TRUE(dispose.returnsWithin(milliseconds(1000)));
  }
  EXPECT_EQ(logCount(ANDROID_LOG_DEBUG, kSessionTag, "respond to second dispose"), 2u);
  EXPECT_EQ(client->count(DisplayEvent::kDisconnected), 1u);
  EXPECT_EQ(rtsp->count(RtspCall::kRequestTeardown), 1u);
}

TEST_F(QastSessionTeardownTest, ConcurrentDisposesBothReturnAfterTheRemoval) {
  rtsp->setTeardownReported(false);
  sp<IRemoteDisplay> display = playingSession();
  DisposeCall first(display);
  ASSERT_TRUE(waitForLog(ANDROID_LOG_DEBUG, kSessionTag, "processing first dispose"));
  DisposeCall second(display);
  ASSERT_TRUE(waitForLog(ANDROID_LOG_DEBUG, kSessionTag, "processing second dispose"));
  // The sink's late report ends both waits long before the forced teardown.
  ASSERT_TRUE(rtsp->teardown());
  ASSERT_TRUE(first.returnsWithin(milliseconds(5000)));
  ASSERT_TRUE(second.returnsWithin(milliseconds(5000)));
  uint64_t disconnected = disconnectedSequence();
  ASSERT_NE(disconnected, 0u);
  EXPECT_GT(first.returnSequence(), disconnected);
  EXPECT_GT(second.returnSequence(), disconnected);
}

TEST_F(QastSessionTeardownTest, DisposeDuringTheTeardownWaitsForTheDisconnection) {
  sp<IRemoteDisplay> display = playingSession();
  rtsp->closeLatch(RtspCall::kStop);
  ASSERT_TRUE(rtsp->teardown());
  ASSERT_TRUE(rtsp->waitForCall(RtspCall::kStop, 1, kWaitNs));
  DisconnectionWatch watch(client.get());
  DisposeCall dispose(display);
  watch.watch(dispose);
  ASSERT_TRUE(waitForLog(ANDROID_LOG_INFO, kSessionTag,
                         "virtual android::status_t norla::qast::QastSession::dispose()"));
  // The dispose message is queued behind the teardown in progress.
  EXPECT_TRUE(dispose.stillWaitingAfter(milliseconds(200)));
  EXPECT_EQ(client->count(DisplayEvent::kDisconnected), 0u);
  rtsp->openLatch(RtspCall::kStop);
  ASSERT_TRUE(dispose.returnsWithin(milliseconds(5000)));
  ASSERT_EQ(client->count(DisplayEvent::kDisconnected), 1u);
  EXPECT_GT(dispose.returnSequence(), disconnectedSequence());
  EXPECT_FALSE(watch.returnedEarly());
  // The teardown under way was the only one.
  EXPECT_EQ(rtsp->count(RtspCall::kRequestTeardown), 0u);
  EXPECT_EQ(logCount(ANDROID_LOG_INFO, kSessionTag, "Tearing down the session"), 1u);
}

TEST_F(QastSessionTeardownTest, ReleaseWhileTheLooperIsBusyDropsTheQueuedMessages) {
  rtsp->closeLatch(RtspCall::kInit);
  sp<IRemoteDisplay> display = createSession();
  ASSERT_NE(display, nullptr);
  ASSERT_TRUE(rtsp->waitForCall(RtspCall::kInit, 1, kWaitNs));
  display->pause();
  display->resume();
  QastSessionTestPeer::of(display)->onRtspError(norla::qast::QastRtspError(3));
  display.clear();
  rtsp->openLatch(RtspCall::kInit);
  ASSERT_TRUE(eventually([this] { return sessionDestroyed(); }));
  ASSERT_TRUE(eventually(loopersGone));
  EXPECT_EQ(logCount(ANDROID_LOG_INFO, kSessionTag, "Session pause request"), 0u);
  EXPECT_EQ(logCount(ANDROID_LOG_INFO, kSessionTag, "Session resume request"), 0u);
  EXPECT_EQ(client->count(DisplayEvent::kError), 0u);
  EXPECT_EQ(logCount(ANDROID_LOG_INFO, kPipelineTag, "Destructor ~QastMediaPipeline()"), 1u);
}

TEST_F(QastSessionTeardownTest, ClientMayDropTheSessionInsideTheDisconnection) {
  struct Holder {
    std::mutex lock;
    sp<IRemoteDisplay> display;
  };
  auto holder = std::make_shared<Holder>();
  holder->display = playingSession();
  client->setHook([holder](const DisplayEvent& event) {
    if (event.kind != DisplayEvent::kDisconnected) return;
    sp<IRemoteDisplay> last;
    {
      std::lock_guard<std::mutex> l(holder->lock);
      last = std::move(holder->display);
    }
    last.clear();
  });
  ASSERT_TRUE(rtsp->teardown());
  ASSERT_TRUE(client->waitFor(DisplayEvent::kDisconnected, 1, kWaitNs));
  EXPECT_EQ(client->events(DisplayEvent::kDisconnected)[0].threadName, kSessionLooper);
  ASSERT_TRUE(eventually([this] { return sessionDestroyed(); }));
  ASSERT_TRUE(eventually(loopersGone));
}

TEST_F(QastSessionTeardownTest, RepeatedSessionsLeaveNoThreadOrDescriptorBehind) {
  // Let the first session start every helper thread that the runtime keeps.
  playingSession()->dispose();
  ASSERT_TRUE(eventually(loopersGone));
  int threads = threadCount();
  int descriptors = openFileDescriptorCount();
  for (int i = 0; i < 50; ++i) {
    sp<IRemoteDisplay> display = playingSession();
    display->dispose();
  }
  for (int i = 0; i < 50; ++i) {
    // Cancelled before the sink's SETUP.
    sp<IRemoteDisplay> display = startSession();
    display->dispose();
  }
  ASSERT_TRUE(eventually(loopersGone));
  EXPECT_TRUE(eventually([&] { return threadCount() == threads; })) << threadCount();
  EXPECT_EQ(openFileDescriptorCount(), descriptors);
  EXPECT_EQ(client->count(DisplayEvent::kDisconnected), 101u);
}

}  // namespace
}  // namespace qast_test
