// The paced send queue: its rounds seen through the send and sleep seams,
// its figures through the test peer, under a frozen monotonic clock.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <utils/RefBase.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>
#include <utils/testing/Time.h>

#include "media/DeferredQueue.h"
#include "media/QastMediaInterface.h"
#include "media/SendMmsg.h"
#include "tests/support/MediaTestPeers.h"
#include "support/host/ProcessState.h"
#include "tests/support/SendSeam.h"
#include "tests/support/SleepSeam.h"
#include "tests/support/UdpCapture.h"

namespace norla {
namespace qast {
namespace {

using android::ANDROID_LOG_ERROR;
using android::ANDROID_LOG_INFO;
using android::sp;
using android::testing::LogCapture;
using android::testing::setProperty;
using Peer = DeferredQueueTestPeer;
using qast_test::SendSeam;

const char kTag[] = "DeferredQueue";
const int64_t kT0 = 7000000000000LL;  // the frozen monotonic time, ns
const int64_t kMs = 1000000;
const size_t kFull = 1328;

// An RTP packet of the given sequence number whose payload tells it.
std::vector<uint8_t> rtpPacket(uint16_t seq, size_t length) {
  std::vector<uint8_t> p(length);
  for (size_t i = 0; i < length; i++) p[i] = uint8_t(seq * 7 + i);
  if (length >= 4) {
    p[0] = 0x80;
    p[1] = 33;
    p[2] = uint8_t(seq >> 8);
    p[3] = uint8_t(seq);
  }
  return p;
}

class DeferredQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    freezeAt(kT0);
    sink.sin_family = AF_INET;
    sink.sin_port = htons(9);
    sink.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
  }
  void TearDown() override {
    stopQueue();
    close(fd);
  }

  // The monotonic clock stands at ns until moved on.
  void freezeAt(int64_t ns) {
    now = ns;
    android::testing::freezeMonotonicTime(ns);
  }
  void advance(int64_t ns) { freezeAt(now + ns); }

  void makeQueue() {
    queue = new DeferredQueue;
    queue->setSendSocket(fd);
  }
  // A started link that takes the queue's reports.
  void makeLink() {
    setProperty("qast.abr.enable", "true");
    link = new QastMediaInterface(nullptr);
    link->start();
    ASSERT_TRUE(link->isEnabled());
    queue->registerMediaInterface(link);
  }
  int32_t push(uint16_t seq, size_t length = kFull) {
    std::vector<uint8_t> p = rtpPacket(seq, length);
    return queue->sendTo(p.data(), int32_t(length), reinterpret_cast<const sockaddr*>(&sink));
  }
  void pushMany(size_t count, size_t length = kFull) {
    for (size_t i = 0; i < count; i++) {
      ASSERT_EQ(push(nextSeq++, length), int32_t(length));
    }
  }
  // Starts the loop and waits until it first sleeps, where it is held.
  void startHeld() {
    queue->start();
    ASSERT_TRUE(sleeps.waitForSleeps(1));
  }
  void stopQueue() {
    sleeps.setHold(false);
    if (queue != nullptr) queue->stop();
  }

  // The sends from call firstCall on and the sleeps of held, in order:
  // "send 16" (the messages of a call), "sleep 3" (milliseconds).
  std::vector<std::string> eventsOf(size_t firstCall, const qast_test::SleepSeam& held) const {
    std::vector<std::pair<uint64_t, std::string>> all;
    const std::vector<SendSeam::Call> calls = seam.calls();
    for (size_t i = firstCall; i < calls.size(); i++) {
      all.push_back({calls[i].sequence, "send " + std::to_string(calls[i].lengths.size())});
    }
    for (const qast_test::SleepSeam::Sleep& s : held.sleeps()) {
      all.push_back({s.sequence, "sleep " + std::to_string(s.ns / kMs)});
    }
    std::sort(all.begin(), all.end());
    std::vector<std::string> out;
    for (const auto& e : all) out.push_back(e.second);
    return out;
  }
  std::vector<std::string> events() const { return eventsOf(0, sleeps); }
  size_t errorLines() const {
    size_t n = 0;
    for (const android::testing::LogLine& l : log.lines()) n += l.level == ANDROID_LOG_ERROR;
    return n;
  }
  int reclaimed() {
    int credits = 0, suggested = 0;
    return link->safeConsume(credits, suggested);
  }

  SendSeam seam{SendSeam::kDiscard};
  qast_test::SleepSeam sleeps{true};
  LogCapture log;
  int64_t now = kT0;
  int fd = -1;
  sockaddr_in sink = {};
  uint16_t nextSeq = 1;
  sp<QastMediaInterface> link;
  sp<DeferredQueue> queue;
};

typedef std::vector<std::string> Events;

TEST_F(DeferredQueueTest, SwitchesFollowTheirPropertiesExactly) {
  struct Case {
    const char* key;
    const char* value;  // nullptr: unset
    const char* line;
    bool logs, budget;
    int turnaround;
    int idleSleepMs;
  };
  const Case cases[] = {
      {"qast.dqlogging.enable", nullptr, "mCfgEnableLogs is not active", false, false, 0, 3},
      {"qast.dqlogging.enable", "True", "mCfgEnableLogs is not active", false, false, 0, 3},
      {"qast.dqlogging.enable", "true", "mCfgEnableLogs is enabled.", true, false, 0, 3},
      {"qast.bpsbudget.enable", nullptr, "mCfgBpsBudget is not active", false, false, 0, 3},
      {"qast.bpsbudget.enable", "true", "mCfgBpsBudget is enabled.", false, true, 0, 20},
      {"qast.cfgturnaround.enable", "true", nullptr, false, false, 0, 3},
      {"qast.cfgturnaround.enable", "false", "mCfgTurnaround = 10", false, false, 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + (c.value ? c.value : "(unset)"));
    android::testing::clearProperties();
    if (c.value != nullptr) setProperty(c.key, c.value);
    log.clear();
    qast_test::SleepSeam held(true);
    queue = new DeferredQueue;
    if (c.line != nullptr) {
      EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, c.line), 1u);
    }
    EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "mCfgTurnaround = 10"), c.turnaround ? 1u : 0u);
    EXPECT_EQ(Peer::cfgEnableLogs(queue), c.logs);
    EXPECT_EQ(Peer::cfgBpsBudget(queue), c.budget);
    EXPECT_EQ(Peer::cfgTurnaround(queue), c.turnaround);
    EXPECT_EQ(Peer::stats(queue).turnaroundErr, c.turnaround);
    // A packet waits in the ring: the turnaround hold sleeps 5 ms, the
    // others send it and sleep as idle.
    pushMany(1);
    queue->start();
    ASSERT_TRUE(held.waitForSleeps(1));
    EXPECT_EQ(held.sleeps()[0].ns, c.idleSleepMs * kMs);
    EXPECT_EQ(held.sleeps()[0].thread, "DqLooper");
    held.setHold(false);
    queue->stop();
    queue.clear();
  }
}

TEST_F(DeferredQueueTest, SocketOptionsFollowTheirProperties) {
  struct Case {
    const char* size;      // qast.setsocketsize.enable
    const char* priority;  // qast.socketpriority.enable
    bool sizeSet, prioritySet;
  };
  const Case cases[] = {
      {nullptr, nullptr, true, true},
      {"false", nullptr, false, true},
      {nullptr, "false", true, false},
      {"False", "no", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.size ? c.size : "-") + "/" + (c.priority ? c.priority : "-"));
    android::testing::clearProperties();
    if (c.size != nullptr) setProperty("qast.setsocketsize.enable", c.size);
    if (c.priority != nullptr) setProperty("qast.socketpriority.enable", c.priority);
    log.clear();
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(s, 0);
    int fresh = 0, tos = 0, priority = 0;
    socklen_t length = sizeof(int);
    getsockopt(s, SOL_SOCKET, SO_SNDBUF, &fresh, &length);
    sp<DeferredQueue> q = new DeferredQueue;
    q->setSendSocket(s);
    int buffer = 0;
    getsockopt(s, SOL_SOCKET, SO_SNDBUF, &buffer, &length);
    getsockopt(s, IPPROTO_IP, IP_TOS, &tos, &length);
    getsockopt(s, SOL_SOCKET, SO_PRIORITY, &priority, &length);
    // Linux keeps twice the size asked for.
    EXPECT_EQ(buffer, c.sizeSet ? 131072 : fresh);
    EXPECT_EQ(tos, c.prioritySet ? 0xA0 : 0);
    EXPECT_EQ(priority, c.prioritySet ? 5 : 0);
    EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag,
                        c.sizeSet ? "qast.setsocketsize.enable is enabled"
                                  : "qast.setsocketsize.enable is disabled"),
              1u);
    EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "mCfgSocketpriority is disabled."),
              c.prioritySet ? 0u : 1u);
    EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "qast.socketpriority.enable is enabled"),
              c.prioritySet ? 1u : 0u);
    q.clear();
    // The socket is not the queue's to close.
    EXPECT_EQ(fcntl(s, F_GETFD), 0);
    close(s);
  }
}

TEST_F(DeferredQueueTest, FullRingDropsTheNextPacketAndStillReturnsItsLength) {
  makeQueue();
  pushMany(799);
  EXPECT_EQ(Peer::queLen(queue), 799);
  const int32_t credits = Peer::credits(queue);
  EXPECT_EQ(credits, -799 * int32_t(kFull));
  EXPECT_EQ(push(5000, 1000), 1000);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag,
                      "Should not return from here, we should able to accomodate all in our "
                      "buffer"),
            1u);
  const Peer::Stats stats = Peer::stats(queue);
  EXPECT_EQ(stats.qvfErr, 1);
  EXPECT_EQ(stats.h264PayloadIn, 800);
  EXPECT_EQ(Peer::queLen(queue), 799);
  EXPECT_EQ(Peer::credits(queue), credits);
}

TEST_F(DeferredQueueTest, PacketsThatWouldOverrunASlotOrThePacketAreRefused) {
  makeQueue();
  const std::vector<uint8_t> big = rtpPacket(1, 1500);
  const sockaddr* to = reinterpret_cast<const sockaddr*>(&sink);
  struct Case {
    const uint8_t* data;
    int32_t length;
    const sockaddr* to;
  };
  const Case cases[] = {
      {big.data(), 0, to},    {big.data(), 3, to},       {big.data(), 1401, to},
      {big.data(), -1, to},   {nullptr, 100, to},        {big.data(), 100, nullptr},
      {big.data(), INT32_MIN, to},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    log.clear();
    EXPECT_EQ(queue->sendTo(c.data, c.length, c.to), -22);
    EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag,
                        "Refusing packet of " + std::to_string(c.length) + " octets"),
              1u);
  }
  const Peer::Stats stats = Peer::stats(queue);
  EXPECT_EQ(stats.h264PayloadIn, 0);
  EXPECT_EQ(stats.qvfErr, 0);
  EXPECT_EQ(Peer::queLen(queue), 0);
  EXPECT_EQ(Peer::credits(queue), 0);
}

TEST_F(DeferredQueueTest, SmallestAndLargestPacketsGoOutByteExact) {
  qast_test::UdpCapture capture;
  SendSeam forward(SendSeam::kForward);
  sink.sin_port = htons(capture.port());
  makeQueue();
  const std::vector<uint8_t> smallest = rtpPacket(300, 4);
  const std::vector<uint8_t> largest = rtpPacket(301, 1400);
  const sockaddr* to = reinterpret_cast<const sockaddr*>(&sink);
  EXPECT_EQ(queue->sendTo(smallest.data(), 4, to), 4);
  EXPECT_EQ(queue->sendTo(largest.data(), 1400, to), 1400);
  sleeps.setHold(false);
  queue->start();
  ASSERT_TRUE(qast_test::eventually([&] { return capture.count() >= 2; }));
  const std::vector<qast_test::UdpCapture::Datagram> got = capture.datagrams();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].bytes, smallest);
  EXPECT_EQ(got[1].bytes, largest);
}

TEST_F(DeferredQueueTest, RoundsSendUpToSixteenAndSleepOnlyWhenTheRingIsEmpty) {
  struct Case {
    size_t queued;
    Events first;  // up to the first sleep
  };
  const Case cases[] = {
      {20, {"send 16", "send 4", "sleep 3"}},
      {16, {"send 16", "sleep 3"}},
      {1, {"send 1", "sleep 3"}},
      {0, {"sleep 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queued);
    const size_t firstCall = seam.callCount();
    qast_test::SleepSeam held(true);
    makeQueue();
    pushMany(c.queued);
    queue->start();
    ASSERT_TRUE(held.waitForSleeps(1));
    const std::vector<SendSeam::Call> calls = seam.calls();
    for (size_t i = firstCall; i < calls.size(); i++) {
      EXPECT_EQ(calls[i].thread, "DqLooper");
      EXPECT_EQ(calls[i].fd, fd);
    }
    EXPECT_EQ(eventsOf(firstCall, held), c.first);
    // The empty ring only sleeps.
    ASSERT_TRUE(held.step());
    EXPECT_EQ(seam.callCount() - firstCall, (c.queued + 15) / 16);
    EXPECT_EQ(Peer::stats(queue).txCnt, int64_t(c.queued));
    EXPECT_EQ(Peer::queLen(queue), 0);
    held.setHold(false);
    queue->stop();
    queue.clear();
  }
}

TEST_F(DeferredQueueTest, SendResultsDecideWhatLeavesTheRing) {
  struct Case {
    const char* name;
    SendSeam::Reply reply;
    Events first;  // up to the first sleep
    int queued, sent, sendErr, blockedErr;
    bool eventOpen;
    const char* error;  // the text of the error line, or nullptr
  };
  const char* kBlocked = "Resource temporarily unavailable";
  const std::vector<int> shortFourth = {1328, 1328, 1328, 100};
  const Case cases[] = {
      {"all", {16, 0, {}}, {"send 16", "sleep 3"}, 0, 16, 0, 0, false, nullptr},
      {"EAGAIN", {-1, EAGAIN, {}}, {"send 16", "sleep 3"}, 16, 0, 0, 1, true, kBlocked},
      {"EINPROGRESS",
       {-1, EINPROGRESS, {}},
       {"send 16", "sleep 3"},
       16, 0, 0, 1, true,
       "Operation now in progress"},
      {"EPERM",
       {-1, EPERM, {}},
       {"send 16", "send 15", "sleep 3"},
       0, 15, 1, 0, false,
       "Operation not permitted"},
      {"5 EAGAIN", {5, EAGAIN, {}}, {"send 16", "send 11", "sleep 3"}, 0, 16, 0, 1, false, kBlocked},
      // Nothing in errno speaks of a short count: it is taken as blocked.
      {"5 errno 0", {5, 0, {}}, {"send 16", "send 11", "sleep 3"}, 0, 16, 0, 1, false, kBlocked},
      {"5 EPERM", {5, EPERM, {}}, {"send 16", "send 11", "sleep 3"}, 0, 16, 0, 1, false, kBlocked},
      {"0 EPERM", {0, EPERM, {}}, {"send 16", "sleep 3"}, 16, 0, 0, 1, true, kBlocked},
      {"16, the fourth short",
       {16, 0, shortFourth},
       {"send 16", "send 13", "sleep 3"},
       0, 16, 0, 1, false, kBlocked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t firstCall = seam.callCount();
    log.clear();
    QastStatsTestPeer::enable();
    qast_test::SleepSeam held(true);
    makeQueue();
    makeLink();
    pushMany(16);
    seam.replyNext(c.reply);
    queue->start();
    ASSERT_TRUE(held.waitForSleeps(1));
    EXPECT_EQ(eventsOf(firstCall, held), c.first);
    const Peer::Stats stats = Peer::stats(queue);
    EXPECT_EQ(Peer::queLen(queue), c.queued);
    EXPECT_EQ(stats.txCnt, c.sent);
    EXPECT_EQ(stats.sendErr, c.sendErr);
    EXPECT_EQ(stats.blockedErr, c.blockedErr);
    EXPECT_EQ(stats.blockedEventOpen, c.eventOpen);
    EXPECT_EQ(stats.blockedEventCnt, c.blockedErr > 0 && !c.eventOpen ? 1 : 0);
    EXPECT_EQ(Peer::credits(queue), -c.queued * int32_t(kFull));
    // Sent or dropped, every packet that left came back as credit.
    EXPECT_EQ(reclaimed(), (c.sent + c.sendErr) * int(kFull - 16));
    if (c.error != nullptr) {
      EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, std::string(" Err while sending is ") + c.error),
                1u);
    } else {
      EXPECT_EQ(errorLines(), 0u);
    }
    // Every call's duration, and the bits of those that sent something.
    size_t sending = 0;
    int64_t bits = 0;
    const std::vector<SendSeam::Call> calls = seam.calls();
    for (size_t i = firstCall; i < calls.size(); i++) {
      const SendSeam::Call& call = calls[i];
      int64_t octets = 0;
      for (unsigned len : call.sentLengths) octets += len;
      if (octets > 0) sending++;
      bits += octets * 8;
    }
    EXPECT_EQ(QastStatsTestPeer::rtpSendTime().samples, int32_t(calls.size() - firstCall));
    EXPECT_EQ(QastStatsTestPeer::rtpPacketBits().samples, int32_t(sending));
    EXPECT_EQ(QastStatsTestPeer::rtpPacketBits().total, bits);
    EXPECT_EQ(QastStatsTestPeer::rtpPaddingBits().total, 0);
    QastStatsTestPeer::disable();
    held.setHold(false);
    queue->stop();
    queue.clear();
  }
}

TEST_F(DeferredQueueTest, BlockedEventsCloseOnTheFirstPacketSent) {
  makeQueue();
  pushMany(16);
  // Two blocked calls, 7 ms apart, then the socket takes everything.
  seam.replyNext({-1, EAGAIN, {}});
  seam.replyNext({-1, EAGAIN, {}});
  startHeld();
  Peer::Stats stats = Peer::stats(queue);
  EXPECT_TRUE(stats.blockedEventOpen);
  EXPECT_EQ(stats.blockedEventCnt, 0);
  advance(7 * kMs);
  ASSERT_TRUE(sleeps.step());
  advance(7 * kMs);
  ASSERT_TRUE(sleeps.step());
  stats = Peer::stats(queue);
  EXPECT_EQ(Peer::queLen(queue), 0);
  EXPECT_FALSE(stats.blockedEventOpen);
  EXPECT_EQ(stats.blockedErr, 2);
  EXPECT_EQ(stats.blockedEventCnt, 1);
  EXPECT_EQ(stats.blockedEventLen, 1);
  EXPECT_NEAR(stats.blockedEventDur, 0.014, 1e-9);
  EXPECT_EQ(stats.blockedEventMaxLen, 1);
  EXPECT_NEAR(stats.blockedEventMaxDur, 0.014, 1e-9);

  // A shorter event leaves the maxima.
  pushMany(3);
  seam.replyNext({-1, EAGAIN, {}});
  ASSERT_TRUE(sleeps.step());
  advance(3 * kMs);
  ASSERT_TRUE(sleeps.step());
  stats = Peer::stats(queue);
  EXPECT_EQ(stats.blockedEventCnt, 2);
  EXPECT_EQ(stats.blockedEventLen, 0);
  EXPECT_NEAR(stats.blockedEventDur, 0.003, 1e-9);
  EXPECT_EQ(stats.blockedEventMaxLen, 1);
  EXPECT_NEAR(stats.blockedEventMaxDur, 0.014, 1e-9);
}

TEST_F(DeferredQueueTest, CreditsAndCountsBalanceThroughRandomSendsAndResults) {
  makeQueue();
  makeLink();
  startHeld();
  std::mt19937 random(42);
  int64_t acceptedOctets = 0;  // of the packets the ring took
  int64_t reclaimedOctets = 0;
  for (int round = 0; round < 300; round++) {
    SCOPED_TRACE(round);
    // Now and then a flood that overruns the ring.
    const int count = random() % 20 == 0 ? 900 : int(random() % 40);
    for (int i = 0; i < count; i++) {
      const size_t length = 4 + random() % 1397;
      const int before = Peer::queLen(queue);
      ASSERT_EQ(push(nextSeq++, length), int32_t(length));
      if (Peer::queLen(queue) > before) acceptedOctets += int64_t(length);
    }
    switch (random() % 6) {
      case 0:
        seam.replyNext({-1, EAGAIN, {}});
        break;
      case 1:
        seam.replyNext({-1, random() % 2 ? EPERM : ECONNREFUSED, {}});
        break;
      case 2:
        seam.replyNext({int(random() % 17), random() % 2 ? 0 : EPERM, {}});
        break;
      case 3:
        seam.replyNext({0, EAGAIN, {}});
        break;
      default:
        break;
    }
    ASSERT_TRUE(sleeps.step());
    const Peer::Stats stats = Peer::stats(queue);
    const int64_t queued = Peer::queuedOctets(queue);
    EXPECT_EQ(Peer::credits(queue), -queued);
    EXPECT_EQ(stats.h264PayloadOut + Peer::queLen(queue) + stats.qvfErr, stats.h264PayloadIn);
    reclaimedOctets += reclaimed();
    EXPECT_EQ(reclaimedOctets, acceptedOctets - queued - 16 * stats.h264PayloadOut);
    if (HasFailure()) break;
  }
  EXPECT_GT(Peer::stats(queue).qvfErr, 0);
  EXPECT_GT(Peer::stats(queue).sendErr, 0);
}

TEST_F(DeferredQueueTest, ReclaimTracksSequenceNumbersAcrossTheWrap) {
  struct Case {
    std::vector<uint16_t> seqs;
    int64_t reorderings;
    int32_t last;
  };
  const Case cases[] = {
      {{200, 100}, 1, 200},
      {{10, 65000}, 0, 65000},
      {{65000, 10}, 0, 10},
      {{5, 5}, 0, 5},
      {{40000, 7232}, 1, 40000},  // exactly 32768 lower
      {{40000, 7231}, 0, 7231},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.seqs));
    qast_test::SleepSeam held(true);
    makeQueue();
    EXPECT_EQ(Peer::lastSeqNum(queue), -1);
    for (uint16_t s : c.seqs) ASSERT_EQ(push(s), int32_t(kFull));
    queue->start();
    ASSERT_TRUE(held.waitForSleeps(1));
    EXPECT_EQ(Peer::stats(queue).seqReordering, c.reorderings);
    EXPECT_EQ(Peer::lastSeqNum(queue), c.last);
    held.setHold(false);
    queue->stop();
    queue.clear();
  }
}

TEST_F(DeferredQueueTest, ReclaimHandsTheLinkCreditsAndASuggestedRate) {
  makeQueue();
  makeLink();
  ASSERT_EQ(link->updateConfiguration(1280, 720, 30), 0);
  pushMany(3);
  // The first call sends two; the third packet stays for the next round.
  seam.replyNext({2, EAGAIN, {}});
  EXPECT_EQ(Peer::bpsRate(queue), 1500000);
  startHeld();
  // Each reclaim: the octets past the 16 of the header, the credits then,
  // and the rate lowered by how much faster the ring fills than it drains
  // (nothing yet under the frozen clock).
  int credits = 0, suggested = 0;
  EXPECT_EQ(link->safeConsume(credits, suggested), 3 * int(kFull - 16));
  EXPECT_EQ(credits, 0);
  EXPECT_EQ(suggested, 6000000);
  EXPECT_EQ(Peer::bpsRate(queue), 6000000);
  EXPECT_EQ(Peer::inBps(queue), 0.0f);
  EXPECT_EQ(Peer::outBps(queue), 0.0f);

  // The first reclaim's suggestion alone, from the rate the queue began with.
  sp<DeferredQueue> first = new DeferredQueue;
  first->setSendSocket(fd);
  first->registerMediaInterface(link);
  std::vector<uint8_t> p = rtpPacket(9, 500);
  first->sendTo(p.data(), 500, reinterpret_cast<const sockaddr*>(&sink));
  first->start();
  ASSERT_TRUE(qast_test::eventually([&] { return Peer::queLen(first) == 0; }));
  sleeps.setHold(false);
  first->stop();
  EXPECT_EQ(link->safeConsume(credits, suggested), 500 - 16);
  EXPECT_EQ(credits, 0);
  EXPECT_EQ(suggested, 1500000);
  EXPECT_EQ(Peer::bpsRate(first), 6000000);

  // After stop nothing more is reclaimed.
  stopQueue();
  EXPECT_EQ(Peer::mediaInterface(queue), nullptr);
  pushMany(2);
  EXPECT_EQ(link->safeConsume(credits, suggested), 0);
}

TEST_F(DeferredQueueTest, EstimatorsAndBudgetFollowTheirRulesUnderAFrozenClock) {
  // The budget as the test reckons it: every send round first refills, when
  // its time is past the refill time, then charges what it sent.
  int32_t budget = 0;
  double refillAt = 0;  // seconds since creation
  auto round = [&](double at, int packets) {
    if (at > refillAt) {
      budget = int32_t(std::min(0.1, at - refillAt) * 1500000 + budget);
      if (budget > int32_t(0.3 * 1500000)) budget = int32_t(0.3 * 1500000);
      if (int32_t(20 * 0.001 * 1500000) > budget) budget = int32_t(20 * 0.001 * 1500000);
      refillAt += 0.02;
    }
    budget -= packets * int32_t(kFull) * 8;
  };
  makeQueue();
  // 10 packets at creation time: counted, but no period has run out.
  pushMany(10);
  EXPECT_EQ(Peer::inBps(queue), 0.0f);
  startHeld();
  // Sent at the refill time itself: charged, not refilled.
  round(0, 10);
  EXPECT_EQ(Peer::bpsBudget(queue), budget);
  EXPECT_EQ(Peer::outBps(queue), 0.0f);

  // Exactly 100 ms later a period has not run out yet.
  advance(100 * kMs);
  pushMany(1);
  EXPECT_EQ(Peer::inBps(queue), 0.0f);
  // 10 ms on it has: the rate takes all 12 packets over the nominal period.
  advance(10 * kMs);
  pushMany(1);
  const float in = 0.75f * 0.0f + (1.0f - 0.75f) * (float(12 * kFull) * 8.0f / 0.1f);
  EXPECT_EQ(Peer::inBps(queue), in);
  ASSERT_TRUE(sleeps.step());
  // One round of two: refilled for at most 0.1 s, raised to the floor.
  round(0.11, 2);
  EXPECT_EQ(Peer::bpsBudget(queue), budget);
  // The first of the two refreshed the output rate with the 10 before it.
  const float out = 0.85f * 0.0f + (1.0f - 0.85f) * (float(11 * kFull) * 8.0f / 0.1f);
  EXPECT_EQ(Peer::outBps(queue), out);

  // 50 ms on, 40 packets go in three rounds, each refilled: the refill time
  // moves by 20 ms a round only.
  advance(50 * kMs);
  pushMany(40);
  ASSERT_TRUE(sleeps.step());
  round(0.16, 16);
  round(0.16, 16);
  round(0.16, 8);
  EXPECT_EQ(Peer::bpsBudget(queue), budget);
  // 50 ms is no new period for either estimator.
  EXPECT_EQ(Peer::inBps(queue), in);
  EXPECT_EQ(Peer::outBps(queue), out);
  // 150 packets at once: the refill is cut to 0.3 s of the rate.
  advance(400 * kMs);
  pushMany(1);
  ASSERT_TRUE(sleeps.step());
  round(0.56, 1);
  EXPECT_EQ(Peer::bpsBudget(queue), budget);
  EXPECT_EQ(Peer::stats(queue).budgetErr, 0);
}

TEST_F(DeferredQueueTest, TurnaroundHoldsOnlyTheFirstTenMilliseconds) {
  setProperty("qast.cfgturnaround.enable", "false");
  makeQueue();
  pushMany(4);
  startHeld();
  for (int i = 0; i < 5; i++) ASSERT_TRUE(sleeps.step());
  EXPECT_EQ(seam.callCount(), 0u);
  EXPECT_EQ(Peer::stats(queue).turnaroundErr, 10 + 6);
  EXPECT_EQ(Peer::queLen(queue), 4);
  for (const qast_test::SleepSeam::Sleep& s : sleeps.sleeps()) EXPECT_EQ(s.ns, 5 * kMs);
  // 10 ms is still inside; 11 ms is past it.
  advance(10 * kMs);
  ASSERT_TRUE(sleeps.step());
  EXPECT_EQ(seam.callCount(), 0u);
  advance(1 * kMs);
  ASSERT_TRUE(sleeps.step());
  EXPECT_EQ(events().back(), "sleep 3");
  EXPECT_EQ(seam.callCount(), 1u);
  EXPECT_EQ(Peer::queLen(queue), 0);
  EXPECT_EQ(Peer::stats(queue).turnaroundErr, 10 + 7);
}

TEST_F(DeferredQueueTest, TurnaroundLetsPacketsOlderThanHalfTheLatencyLimitGo) {
  setProperty("qast.cfgturnaround.enable", "false");
  freezeAt(kT0 - 300 * kMs);
  makeQueue();  // created 300 ms ago
  pushMany(2);  // enqueued then
  freezeAt(kT0);
  // The hold's window has long passed anyway; what counts is that it sends.
  startHeld();
  EXPECT_EQ(seam.callCount(), 1u);
  EXPECT_EQ(Peer::stats(queue).turnaroundErr, 10);
}

TEST_F(DeferredQueueTest, TimeHelpersCompareAndCarry) {
  const timeval t = {5, 999500};
  EXPECT_FALSE(DeferredQueue::isExpired(t, t, 0));
  EXPECT_TRUE(DeferredQueue::isExpired({5, 999501}, t, 0));
  EXPECT_TRUE(DeferredQueue::isExpired({6, 0}, t, 0));
  EXPECT_FALSE(DeferredQueue::isExpired({6, 500}, t, 1));
  EXPECT_TRUE(DeferredQueue::isExpired({6, 501}, t, 1));
  const timeval later = DeferredQueue::addMilli(t, 1);
  EXPECT_EQ(later.tv_sec, 6);
  EXPECT_EQ(later.tv_usec, 500);
  const timeval even = DeferredQueue::addMilli({5, 0}, 1000);
  EXPECT_EQ(even.tv_sec, 6);
  EXPECT_EQ(even.tv_usec, 0);
  EXPECT_NEAR(diffTime({5, 0}, {4, 999999}), 1e-6, 1e-12);
  EXPECT_NEAR(diffTime({4, 999999}, {5, 0}), -1e-6, 1e-12);
}

TEST_F(DeferredQueueTest, StopWaitsForABlockedSendAndLeavesTheSocketOpen) {
  makeQueue();
  pushMany(3);
  std::atomic<int> calls{0};
  // Replaces the recording seam for this test: the first send blocks 1 s.
  setSendMmsgFunction([&](int, struct mmsghdr* messages, unsigned count, int) {
    if (calls++ == 0) std::this_thread::sleep_for(std::chrono::seconds(1));
    for (unsigned i = 0; i < count; i++) messages[i].msg_len = unsigned(messages[i].msg_hdr.msg_iov[0].iov_len);
    return int(count);
  });
  sleeps.setHold(false);
  EXPECT_EQ(qast_test::threadsNamed("DqLooper"), 0);
  queue->start();
  ASSERT_TRUE(qast_test::eventually([&] { return calls.load() > 0; }));
  EXPECT_EQ(qast_test::threadsNamed("DqLooper"), 1);
  const auto begin = std::chrono::steady_clock::now();
  queue->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "Looper stopped"), 1u);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag,
                      "DeferredQueue::ProcessSendMmsg mDqThreadRunning = 0"),
            1u);
  // A joined thread may linger in the process's list for a moment.
  EXPECT_TRUE(qast_test::eventually([] { return qast_test::threadsNamed("DqLooper") == 0; }));
  setSendMmsgFunction(nullptr);
  EXPECT_EQ(fcntl(fd, F_GETFD), 0);
  queue.clear();
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "Enter the ~DeferredQueue"), 1u);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "Done ~DeferredQueue"), 1u);
  EXPECT_EQ(fcntl(fd, F_GETFD), 0);
}

TEST_F(DeferredQueueTest, EntryPointsLogTheirSignatures) {
  makeQueue();
  makeLink();
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "Inside registerMediaInterface"), 1u);
  startHeld();
  sleeps.setHold(false);
  queue->stop();
  queue->stop();
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "void norla::qast::DeferredQueue::start()"), 1u);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "void norla::qast::DeferredQueue::stop()"), 2u);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag,
                      "virtual void norla::qast::DeferredQueue::onMessageReceived(const "
                      "android::sp<android::AMessage>&)"),
            1u);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "ProcessSendMmsg"), 1u);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "Looper stopped"), 1u);
}

TEST_F(DeferredQueueTest, ProducerLoopAndFlowControlRunTogether) {
  android::testing::unfreezeMonotonicTime();
  sleeps.setHold(false);
  makeQueue();
  makeLink();
  ASSERT_EQ(link->updateConfiguration(1280, 720, 30), 0);
  queue->start();
  std::atomic<bool> done{false};
  std::thread flow([&] {
    while (!done.load()) link->updateTransportFlowControl();
  });
  std::thread reader([&] {
    while (!done.load()) {
      Peer::queLen(queue);
      Peer::credits(queue);
      Peer::inBps(queue);
    }
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int64_t pushed = 0;
  while (std::chrono::steady_clock::now() < end) {
    // Kept below the ring's size, so nothing is dropped.
    while (Peer::queLen(queue) > 700) std::this_thread::yield();
    push(nextSeq++);
    pushed++;
  }
  done = true;
  flow.join();
  reader.join();
  queue->stop();
  const Peer::Stats stats = Peer::stats(queue);
  EXPECT_EQ(stats.h264PayloadIn, pushed);
  EXPECT_EQ(stats.h264PayloadOut + Peer::queLen(queue), pushed);
  EXPECT_EQ(stats.qvfErr, 0);
  EXPECT_EQ(stats.sendErr, 0);
}

}  // namespace
}  // namespace qast
}  // namespace norla
