/*
 * Tests the request and reply path between a sender that waits in postAndAwaitResponse and a
 * handler on a looper thread. The handler takes a token from the message with senderAwaitsResponse
 * and gives it to postReply, on its own thread or another, and the sender wakes with the reply.
 * The fixture supplies a started looper and a RecordingHandler whose action each test sets to play
 * the replying side. Other tests end the wait without a reply, through a stop, the looper's death
 * or a dead handler, and the last one runs two loopers against each other.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <looper/AHandler.h>
#include <looper/ALooper.h>
#include <looper/AMessage.h>

#include "tests/platform/looper/LooperTestSupport.h"

namespace android {
namespace {

using namespace looper_test;
using namespace std::chrono_literals;

// The handler is registered before the looper starts, and a failed assertion in SetUp keeps the
// test body from running. The members are not private to one setup:
// StopEndsTheWaitOfAPendingMessage drops them and calls SetUp again for a fresh pair.
class ReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    looper = new ALooper;
    looper->setName("reply_test");
    handler = new RecordingHandler;
    ASSERT_GT(looper->registerHandler(handler), 0);
    ASSERT_EQ(looper->start(), OK);
  }
  void TearDown() override {
    // The looper is null here after a test that dropped its own reference.
    if (looper != nullptr) looper->stop();
  }

  sp<ALooper> looper;
  sp<RecordingHandler> handler;
};

TEST_F(ReplyTest, PostAndAwaitResponseReturnsTheReply) {
  // The handler answers at once, or hands the token to another thread that
  // answers later.
  for (bool later : {false, true}) {
    SCOPED_TRACE(later ? "answered later" : "answered at once");
    std::thread replier;
    // Starts at a value other than INVALID_OPERATION, so the check at the end fails if the second
    // postReply was not made.
    std::atomic<status_t> secondReply{1};
    std::atomic<bool> tokenHandedOnce{false};
    handler->action = [&](const sp<AMessage>& msg) {
      sp<AReplyToken> token;
      if (!msg->senderAwaitsResponse(&token)) return;
      sp<AReplyToken> again;
      // Asks the same message for its token a second time, which must be refused.
      tokenHandedOnce = !msg->senderAwaitsResponse(&again);
      int32_t seq = 0;
      msg->findInt32("seq", &seq);
      // Copies the token and seq because the replier thread runs this after the action has
      // returned and its locals are gone. secondReply can stay a reference, since the replier is
      // joined within the same pass.
      auto answer = [token, seq, &secondReply] {
        sp<AMessage> reply = new AMessage;
        reply->setInt32("answer", seq + 1);
        EXPECT_EQ(reply->postReply(token), OK);
        secondReply = sp<AMessage>(new AMessage)->postReply(token);
      };
      if (later) {
        replier = std::thread([answer] {
          std::this_thread::sleep_for(20ms);
          answer();
        });
      } else {
        answer();
      }
    };
    sp<AMessage> response;
    // The handler adds one to seq, so 41 comes back as 42.
    ASSERT_EQ(recordMessage(handler, 41)->postAndAwaitResponse(&response), OK);
    ASSERT_NE(response, nullptr);
    int32_t answer = 0;
    EXPECT_TRUE(response->findInt32("answer", &answer));
    EXPECT_EQ(answer, 42);
    // The first postReply may wake this thread before the second one has run, so secondReply is
    // read only after the join. When the handler answers itself, waitForCount gives the same
    // order, because a message is recorded after its action returns.
    if (replier.joinable()) replier.join();
    // The handler is shared by both passes, so its count goes on from 1 to 2.
    ASSERT_TRUE(handler->waitForCount(later ? 2 : 1));
    EXPECT_TRUE(tokenHandedOnce);
    // A token takes one reply.
    EXPECT_EQ(secondReply, INVALID_OPERATION);
    // The action refers to locals of this pass, which are about to go out of scope.
    handler->action = nullptr;
  }
}

TEST_F(ReplyTest, PlainPostAwaitsNoResponse) {
  // Starts at -1 to tell an action that did not run from one that found no waiting sender.
  std::atomic<int> awaited{-1};
  handler->action = [&](const sp<AMessage>& msg) {
    sp<AReplyToken> token;
    awaited = msg->senderAwaitsResponse(&token) ? 1 : 0;
  };
  ASSERT_EQ(recordMessage(handler, 1)->post(), OK);
  ASSERT_TRUE(handler->waitForCount(1));
  EXPECT_EQ(awaited, 0);
  EXPECT_EQ(sp<AMessage>(new AMessage)->postReply(nullptr), BAD_VALUE);

  // This handler is registered with no looper, so the call has to return an error instead of
  // waiting for an answer that cannot come.
  sp<RecordingHandler> stranger = new RecordingHandler;
  sp<AMessage> response;
  EXPECT_EQ(recordMessage(stranger, 1)->postAndAwaitResponse(&response), NAME_NOT_FOUND);
}

// The looper ends the wait of a sender whose message is still queued behind
// a busy handler. A stop ends it at once; the drop of the last outside
// reference ends it when the looper dies, after the handler in progress.
TEST_F(ReplyTest, StopEndsTheWaitOfAPendingMessage) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "last reference dropped" : "stopped");
    // The first pass ends with both members cleared, so the second one builds a new looper and a
    // handler whose gate is closed.
    if (looper == nullptr) SetUp();
    handler->action = [](const sp<AMessage>& msg) {
      sp<AReplyToken> token;
      // The blocking message runs this action too, but it was sent by a plain post and yields no
      // token. A pending message that does get through is answered, so that the sender's thread
      // can finish and be joined.
      if (msg->senderAwaitsResponse(&token)) {
        ADD_FAILURE() << "a message queued at the stop was delivered";
        sp<AMessage>(new AMessage)->postReply(token);
      }
    };
    ASSERT_TRUE(occupyLooper(handler));
    AwaitingSender sender(recordMessage(handler, 1));

    std::thread stopper;
    if (destroy) {
      // Watches whether the looper is still alive without keeping it alive.
      wp<ALooper> weak = looper;
      // The busy looper thread holds the looper until its handler returns.
      looper.clear();
      std::this_thread::sleep_for(20ms);
      EXPECT_EQ(sender.result(), AwaitingSender::kWaiting);
      EXPECT_NE(weak.promote(), nullptr);
      handler->openGate();
    } else {
      // Runs on its own thread because the handler is still held at the gate, which this thread
      // opens only after it has seen the sender's wait end.
      stopper = std::thread([this] { looper->stop(); });
    }
    EXPECT_TRUE(sender.waitForResult());
    EXPECT_EQ(sender.result(), NAME_NOT_FOUND);
    handler->openGate();
    if (stopper.joinable()) stopper.join();
    sender.join();
    looper.clear();
    handler = nullptr;
  }
}

TEST_F(ReplyTest, MessageForADeadHandlerEndsTheWait) {
  ASSERT_TRUE(occupyLooper(handler));
  sp<RecordingHandler> dying = new RecordingHandler;
  ASSERT_GT(looper->registerHandler(dying), 0);
  AwaitingSender sender(recordMessage(dying, 1));
  // Drops the test's reference while the message is queued behind the block, so the handler is
  // gone when the looper reaches that message.
  dying.clear();
  handler->openGate();
  EXPECT_TRUE(sender.waitForResult());
  EXPECT_EQ(sender.result(), NAME_NOT_FOUND);
}

// Each round trip: the first looper's handler awaits the second's answer,
// then posts the next round to itself.
class PingHandler : public AHandler {
 public:
  // Counting starts at 0 and the message that carries 100000 ends the run, which makes 100000
  // round trips.
  static constexpr int32_t kRounds = 100000;
  sp<AHandler> peer;
  std::atomic<int32_t> done{0};

 protected:
  void onMessageReceived(const sp<AMessage>& msg) override {
    int32_t n = 0;
    ASSERT_TRUE(msg->findInt32("n", &n));
    if (n == kRounds) {
      done = n;
      return;
    }
    sp<AMessage> ping = new AMessage(0, peer);
    ping->setInt32("n", n);
    sp<AMessage> pong;
    // Blocks this looper's thread until the peer answers, so the peer must run on another looper.
    // A failed assertion returns without posting the next round, done stays 0 and the test's wait
    // times out.
    ASSERT_EQ(ping->postAndAwaitResponse(&pong), OK);
    int32_t next = 0;
    ASSERT_TRUE(pong->findInt32("n", &next));
    ASSERT_EQ(next, n + 1);
    sp<AMessage> again = new AMessage(0, this);
    again->setInt32("n", next);
    ASSERT_EQ(again->post(), OK);
  }
};

class PongHandler : public AHandler {
 protected:
  void onMessageReceived(const sp<AMessage>& msg) override {
    sp<AReplyToken> token;
    ASSERT_TRUE(msg->senderAwaitsResponse(&token));
    int32_t n = 0;
    ASSERT_TRUE(msg->findInt32("n", &n));
    sp<AMessage> reply = new AMessage;
    reply->setInt32("n", n + 1);
    ASSERT_EQ(reply->postReply(token), OK);
  }
};

TEST(ReplyPingPongTest, TwoLoopersExchangeManyMessages) {
  sp<ALooper> pingLooper = new ALooper;
  sp<ALooper> pongLooper = new ALooper;
  pingLooper->setName("ping");
  pongLooper->setName("pong");
  sp<PingHandler> ping = new PingHandler;
  sp<PongHandler> pong = new PongHandler;
  // Set before the first message is posted, because the ping looper's thread reads it without a
  // lock.
  ping->peer = pong;
  ASSERT_GT(pingLooper->registerHandler(ping), 0);
  ASSERT_GT(pongLooper->registerHandler(pong), 0);
  ASSERT_EQ(pingLooper->start(), OK);
  ASSERT_EQ(pongLooper->start(), OK);
  sp<AMessage> first = new AMessage(0, ping);
  first->setInt32("n", 0);
  ASSERT_EQ(first->post(), OK);
  EXPECT_TRUE(eventually([&] { return ping->done == PingHandler::kRounds; }, 100s));
  pingLooper->stop();
  pongLooper->stop();
}

}  // namespace
}  // namespace android
