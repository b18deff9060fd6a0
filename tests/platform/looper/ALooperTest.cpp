/*
 * Exercises message delivery, stopping, restarting and handler registration of a looper on real
 * threads and in real time. The fixture registers one recording handler on a fresh looper, and the
 * tests start that looper themselves, since some of them need it stopped first. A typical test
 * posts numbered messages, waits until the handler has recorded enough of them, then checks the
 * recorded order, times or threads. Where messages have to pile up in the queue, a first message
 * blocks the handler until its gate is opened. What happens on the looper's own thread after a
 * handler returns is polled for, because the test can't wait for it directly.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <looper/AHandler.h>
#include <looper/ALooper.h>
#include <looper/AMessage.h>
#include <utils/Timers.h>
#include <utils/testing/Time.h>

#include "tests/platform/looper/LooperTestSupport.h"

namespace android {
namespace {

using namespace looper_test;
using namespace std::chrono_literals;

// threadExists compares whole names. This one has 11 characters, below the 15 that the OS keeps; a
// longer name would be cut and never match.
const char kThreadName[] = "looper_test";

// Supplies a named looper with one registered handler, not yet started, so that a test can post or
// set the handler's action before anything runs.
class LooperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    looper = new ALooper;
    looper->setName(kThreadName);
    handler = new RecordingHandler;
    // Ids are above zero. Errors are negative status values, and 0 is the id of a handler without
    // a looper.
    ASSERT_GT(looper->registerHandler(handler), 0);
  }
  void TearDown() override {
    // The result is ignored, because a test that failed early can leave the looper not running.
    if (looper != nullptr) looper->stop();
  }

  sp<ALooper> looper;
  // The looper's roster holds handlers weakly, so this reference is what keeps the handler alive.
  sp<RecordingHandler> handler;
};

TEST_F(LooperTest, EqualDueTimesArriveInPostOrder) {
  ASSERT_EQ(looper->start(), OK);
  // Parks the looper thread inside the handler, so that the whole burst is queued before the first
  // of its messages is handled.
  ASSERT_TRUE(occupyLooper(handler));
  // Posted in a burst behind a busy handler, many share one microsecond.
  constexpr int kCount = 2000;
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(recordMessage(handler, i)->post(), OK);
  handler->openGate();
  // The blocking message is recorded too, as entry 0. That makes 2001 records, with message i at
  // index i + 1.
  ASSERT_TRUE(handler->waitForCount(kCount + 1));
  std::vector<Received> got = handler->received();
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(got[size_t(i) + 1].seq, i);
}

TEST_F(LooperTest, ShorterDelayFirstAndNoneEarly) {
  ASSERT_EQ(looper->start(), OK);
  // Read before the post, so the message can't be due earlier than posted30 + 30000. A time read
  // after the post could make a punctual message look early.
  int64_t posted30 = ALooper::GetNowUs();
  ASSERT_EQ(recordMessage(handler, 30)->post(30000), OK);
  int64_t posted10 = ALooper::GetNowUs();
  ASSERT_EQ(recordMessage(handler, 10)->post(10000), OK);
  ASSERT_TRUE(handler->waitForCount(2));
  std::vector<Received> got = handler->received();
  ASSERT_EQ(got[0].seq, 10);
  ASSERT_EQ(got[1].seq, 30);
  EXPECT_GE(got[0].atUs - posted10, 10000);
  EXPECT_GE(got[1].atUs - posted30, 30000);
}

// Moves the monotonic time that systemTime reports ten seconds ahead while a 100 ms message is
// pending. A looper that measured its delay on that clock would deliver at once, so the delay is
// checked against real time from both sides.
TEST_F(LooperTest, DelaysKeepRealTimeWhileSystemTimeJumps) {
  ASSERT_EQ(looper->start(), OK);
  nsecs_t before = systemTime(SYSTEM_TIME_MONOTONIC);
  auto t0 = std::chrono::steady_clock::now();
  int64_t postedUs = ALooper::GetNowUs();
  ASSERT_EQ(recordMessage(handler, 1)->post(100000), OK);
  ASSERT_TRUE(testing::advanceMonotonicTime(10 * 1000000000LL));
  // Proves that the jump took effect; without it the checks below would pass without testing
  // anything.
  EXPECT_GE(systemTime(SYSTEM_TIME_MONOTONIC) - before, 10 * 1000000000LL);
  ASSERT_TRUE(handler->waitForCount(1));
  auto elapsed = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(handler->received()[0].atUs - postedUs, 100000);
  EXPECT_GE(elapsed, 100ms);
  // Half the size of the jump, yet with ample room for a slow machine.
  EXPECT_LT(elapsed, 5s);
}

TEST_F(LooperTest, StopDropsPendingWaitsForHandlerAndJoins) {
  ASSERT_EQ(looper->start(), OK);
  ASSERT_TRUE(occupyLooper(handler));
  std::atomic<bool> fieldDestroyed{false};
  {
    // The block ends the test's own references, so that afterwards message 1 and its tracked
    // object live only through the looper's queue.
    sp<AMessage> msg = recordMessage(handler, 1);
    msg->setObject("obj", new Tracked(&fieldDestroyed));
    ASSERT_EQ(msg->post(), OK);
    ASSERT_EQ(recordMessage(handler, 2)->post(), OK);
  }
  // This thread is about to block in stop, so another one has to open the gate. The 50 ms let stop
  // begin first; with the gate open earlier, messages 1 and 2 could be handled instead of dropped.
  std::thread opener([&] {
    std::this_thread::sleep_for(50ms);
    handler->openGate();
  });
  EXPECT_EQ(looper->stop(), OK);
  // The handler in progress finished before stop returned; the queued
  // messages were dropped, their fields with them.
  EXPECT_EQ(handler->count(), 1u);
  EXPECT_TRUE(fieldDestroyed);
  EXPECT_TRUE(eventually([] { return !threadExists(kThreadName); }));
  opener.join();

  ASSERT_EQ(looper->start(), OK);
  ASSERT_EQ(recordMessage(handler, 3)->post(), OK);
  ASSERT_TRUE(handler->waitForCount(2));
  // Gives a message that survived the stop time to show up. Only the blocking message and message
  // 3 may be recorded.
  std::this_thread::sleep_for(20ms);
  std::vector<Received> got = handler->received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].what, uint32_t(kWhatBlock));
  EXPECT_EQ(got[1].seq, 3);
}

TEST_F(LooperTest, StopFromItsOwnHandlerReturnsAndTheThreadEndsAfterIt) {
  // Starts at a value other than OK, so that a handler that never stored its result can't pass for
  // a successful stop.
  std::atomic<status_t> stopResult{1};
  std::atomic<bool> threadAliveAfterStop{false};
  ALooper* raw = looper.get();
  handler->action = [&](const sp<AMessage>& msg) {
    int32_t seq = 0;
    // Message 2 runs through this same action after the restart and must not stop the looper
    // again.
    if (msg->findInt32("seq", &seq) && seq == 1) {
      stopResult = raw->stop();
      // Still on the looper's thread, which can't join itself. So stop has to return while the
      // thread is alive, and the thread ends once this handler is done.
      threadAliveAfterStop = threadExists(kThreadName);
    }
  };
  ASSERT_EQ(looper->start(), OK);
  ASSERT_EQ(recordMessage(handler, 1)->post(), OK);
  ASSERT_TRUE(handler->waitForCount(1));
  EXPECT_EQ(stopResult, OK);
  EXPECT_TRUE(threadAliveAfterStop);
  EXPECT_TRUE(eventually([] { return !threadExists(kThreadName); }));

  // Stopped: a post is queued, not handled, until the next start.
  ASSERT_EQ(recordMessage(handler, 2)->post(), OK);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(handler->count(), 1u);
  ASSERT_EQ(looper->start(), OK);
  ASSERT_TRUE(handler->waitForCount(2));
  EXPECT_EQ(handler->received()[1].seq, 2);
}

// Something that owns the looper, as a session owns its looper.
class Owner : public RefBase {
 public:
  explicit Owner(const sp<ALooper>& looper) : mLooper(looper) {}

 private:
  sp<ALooper> mLooper;
};

// Gives up the looper's last reference on the looper's own thread: inside a handler, with a
// message field, and in a handler that has already called stop. The destructor can't join the
// thread it runs on, yet both looper and thread have to go.
TEST(LooperOwnThreadTest, LastReferenceDroppedOnItsOwnThread) {
  enum class DroppedBy { kHandler, kMessageField, kHandlerAfterStop };
  for (DroppedBy dropper :
       {DroppedBy::kHandler, DroppedBy::kMessageField, DroppedBy::kHandlerAfterStop}) {
    SCOPED_TRACE(int(dropper));
    sp<RecordingHandler> handler = new RecordingHandler;
    // Watches the looper without keeping it alive; promote gives null once the looper is
    // destroyed.
    wp<ALooper> weak;
    sp<RefBase> owner;
    {
      sp<ALooper> looper = new ALooper;
      looper->setName(kThreadName);
      weak = looper;
      ASSERT_GT(looper->registerHandler(handler), 0);
      ASSERT_EQ(looper->start(), OK);
      owner = new Owner(looper);
    }
    // Only the owner holds the looper now.
    sp<AMessage> msg = recordMessage(handler, 1);
    if (dropper == DroppedBy::kMessageField) {
      // The message becomes the owner's only holder. After msg.clear() below, the looper's thread
      // drops the last reference when it lets go of the message.
      msg->setObject("owner", owner);
      owner.clear();
    } else {
      handler->action = [&, dropper](const sp<AMessage>&) {
        if (dropper == DroppedBy::kHandlerAfterStop) {
          // This temporary reference ends with the inner block, before owner.clear(), so the owner
          // still drops the last one.
          sp<ALooper> looper = weak.promote();
          looper->stop();
        }
        owner.clear();
      };
    }
    ASSERT_EQ(msg->post(), OK);
    msg.clear();
    ASSERT_TRUE(handler->waitForCount(1));
    EXPECT_TRUE(eventually([&] { return weak.promote() == nullptr; }));
    EXPECT_TRUE(eventually([] { return !threadExists(kThreadName); }));
    // The destroyed looper forgot its handler.
    EXPECT_EQ(handler->id(), 0);
    EXPECT_EQ(handler->looper(), nullptr);
    EXPECT_EQ(recordMessage(handler, 2)->post(), NAME_NOT_FOUND);
  }
}

TEST_F(LooperTest, RestartsOnANewThreadAndHandlesPostsMadeWhileStopped) {
  looper->setName("qast_session_handler");
  // A refused start must leave the looper stopped: the next message stays unhandled until the
  // plain start below.
  EXPECT_EQ(looper->start(true), INVALID_OPERATION);
  ASSERT_EQ(recordMessage(handler, 1)->post(), OK);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(handler->count(), 0u);
  ASSERT_EQ(looper->start(), OK);
  EXPECT_EQ(looper->start(), INVALID_OPERATION);
  ASSERT_TRUE(handler->waitForCount(1));

  ASSERT_EQ(looper->stop(), OK);
  // A message posted after stop waits for the next start, unlike those already pending when stop
  // is called, which are dropped.
  ASSERT_EQ(recordMessage(handler, 2)->post(), OK);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(handler->count(), 1u);
  ASSERT_EQ(looper->start(), OK);
  ASSERT_TRUE(handler->waitForCount(2));

  std::vector<Received> got = handler->received();
  EXPECT_EQ(got[0].seq, 1);
  EXPECT_EQ(got[1].seq, 2);
  // Each start runs a new thread.
  EXPECT_NE(got[0].thread, got[1].thread);
  // The OS keeps 15 characters of the name.
  EXPECT_EQ(got[0].threadName, "qast_session_ha");
  EXPECT_EQ(got[1].threadName, "qast_session_ha");
}

TEST_F(LooperTest, RosterHoldsHandlersWeaklyAndKnowsOnlyRegisteredOnes) {
  ASSERT_EQ(looper->start(), OK);
  EXPECT_EQ(handler->looper(), looper);
  EXPECT_EQ(looper->registerHandler(handler), INVALID_OPERATION);
  sp<ALooper> other = new ALooper;
  // A handler belongs to one looper at a time, so a second looper refuses it as well.
  EXPECT_EQ(other->registerHandler(handler), INVALID_OPERATION);
  EXPECT_EQ(looper->registerHandler(nullptr), BAD_VALUE);

  sp<RecordingHandler> stranger = new RecordingHandler;
  EXPECT_EQ(stranger->id(), 0);
  EXPECT_EQ(stranger->looper(), nullptr);
  EXPECT_EQ(recordMessage(stranger, 1)->post(), NAME_NOT_FOUND);

  sp<RecordingHandler> leaving = new RecordingHandler;
  ALooper::handler_id leavingID = looper->registerHandler(leaving);
  ASSERT_GT(leavingID, 0);
  EXPECT_NE(leavingID, handler->id());
  std::atomic<bool> dyingDestroyed{false};
  wp<RecordingHandler> dyingWeak;
  {
    sp<RecordingHandler> dying = new RecordingHandler;
    dying->action = [&](const sp<AMessage>&) { ADD_FAILURE() << "a dead handler was called"; };
    dyingWeak = dying;
    ASSERT_GT(looper->registerHandler(dying), 0);
    // Keeps the looper busy, so that both messages below are still queued when one handler dies
    // and the other is unregistered.
    ASSERT_TRUE(occupyLooper(handler));
    sp<AMessage> msg = recordMessage(dying, 1);
    msg->setObject("tracker", new Tracked(&dyingDestroyed));
    ASSERT_EQ(msg->post(), OK);
    ASSERT_EQ(recordMessage(leaving, 1)->post(), OK);
  }
  // The looper did not keep the handler alive.
  EXPECT_EQ(dyingWeak.promote(), nullptr);
  // The message for this handler was queued while it was still registered. It must be dropped all
  // the same, as the count of 0 below shows.
  looper->unregisterHandler(leavingID);
  EXPECT_EQ(leaving->id(), 0);
  EXPECT_EQ(leaving->looper(), nullptr);
  EXPECT_EQ(recordMessage(leaving, 2)->post(), NAME_NOT_FOUND);
  // Queued behind the two undeliverable messages, so its arrival proves that the looper has
  // already passed them.
  ASSERT_EQ(recordMessage(handler, 7)->post(), OK);
  handler->openGate();

  ASSERT_TRUE(handler->waitForCount(2));
  EXPECT_EQ(handler->received()[1].seq, 7);
  EXPECT_EQ(leaving->count(), 0u);
  EXPECT_TRUE(eventually([&] { return dyingDestroyed.load(); }));

  // An unregistered handler may register again, under a new id.
  ALooper::handler_id again = looper->registerHandler(leaving);
  ASSERT_GT(again, 0);
  EXPECT_NE(again, leavingID);
  ASSERT_EQ(recordMessage(leaving, 3)->post(), OK);
  ASSERT_TRUE(leaving->waitForCount(1));
  EXPECT_EQ(leaving->received()[0].seq, 3);
}

TEST_F(LooperTest, ObjectFieldLivesWhileQueuedAndGoesAfterHandling) {
  ASSERT_EQ(looper->start(), OK);
  std::atomic<bool> destroyed{false};
  std::atomic<bool> aliveInHandler{false};
  handler->action = [&](const sp<AMessage>& msg) {
    sp<RefBase> obj;
    aliveInHandler = msg->findObject("obj", &obj) && obj != nullptr && !destroyed;
  };
  {
    sp<AMessage> msg = recordMessage(handler, 1);
    msg->setObject("obj", new Tracked(&destroyed));
    // The delay holds the message in the queue while the test looks at the object about 20 ms
    // before it is due.
    ASSERT_EQ(msg->post(30000), OK);
  }
  std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(destroyed);
  ASSERT_TRUE(handler->waitForCount(1));
  EXPECT_TRUE(aliveInHandler);
  EXPECT_TRUE(eventually([&] { return destroyed.load(); }));
}

}  // namespace
}  // namespace android
