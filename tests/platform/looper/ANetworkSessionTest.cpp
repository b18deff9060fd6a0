// The network-session stand-in, against real sockets on loopback that the
// test binds itself.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <looper/ABuffer.h>
#include <looper/AHandler.h>
#include <looper/ALooper.h>
#include <looper/AMessage.h>
#include <looper/ANetworkSession.h>
#include <looper/testing/NetworkSessionControl.h>

#include "tests/platform/looper/LooperTestSupport.h"

namespace android {
namespace {

using testing::NetworkSessionControl;
using testing::NetworkSessionRecord;

const int64_t kWaitNs = 10LL * 1000000000LL;
// Carried by the notify message that the test hands over; each notification must come back with
// it.
const uint32_t kWhatNotify = 7;

// A UDP socket of the test on 127.0.0.1 (or any address), at a free port.
class TestSocket {
 public:
  // Leaves the port in the zeroed address at 0, so the kernel picks a free one, and then asks the
  // socket which port it got. Tests thus need no fixed port numbers.
  explicit TestSocket(const char* address = "127.0.0.1") {
    mFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, address, &sa.sin_addr);
    EXPECT_EQ(bind(mFd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)), 0) << strerror(errno);
    socklen_t length = sizeof(sa);
    // Overwrites sa with the address actually bound, port included.
    getsockname(mFd, reinterpret_cast<sockaddr*>(&sa), &length);
    mPort = ntohs(sa.sin_port);
  }
  ~TestSocket() { close(mFd); }
  // The object owns its descriptor. A copy would close the same number a second time, when it may
  // already belong to another socket.
  TestSocket(const TestSocket&) = delete;
  TestSocket& operator=(const TestSocket&) = delete;

  uint16_t port() const { return mPort; }
  // Sends one datagram over loopback. A failed ASSERT ends only this function, not the test that
  // called it. An empty vector is valid: UDP carries datagrams without payload, and sendto then
  // returns 0.
  void sendTo(uint16_t port, const std::vector<uint8_t>& bytes) {
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
    ASSERT_EQ(sendto(mFd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sa),
                     sizeof(sa)),
              ssize_t(bytes.size()));
  }
  // One datagram within the time, with its sender's port; false without.
  bool receive(std::vector<uint8_t>* bytes, uint16_t* fromPort, int timeoutMs = 5000) {
    pollfd fd = {mFd, POLLIN, 0};
    // poll gives 0 when the time runs out and -1 on an error; both count as nothing received.
    if (poll(&fd, 1, timeoutMs) != 1) return false;
    // Larger than any UDP payload over IPv4, so recvfrom never cuts a datagram short.
    std::vector<uint8_t> buffer(65536);
    sockaddr_in from = {};
    socklen_t length = sizeof(from);
    ssize_t n = recvfrom(mFd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                         &length);
    if (n < 0) return false;
    bytes->assign(buffer.begin(), buffer.begin() + n);
    *fromPort = ntohs(from.sin_port);
    return true;
  }

 private:
  int mFd = -1;
  uint16_t mPort = 0;
};

// Keeps every notification it is handed.
class NotifyHandler : public AHandler {
 public:
  // Returns a copy made under the lock, so the test can walk through it while the looper thread
  // adds more.
  std::vector<sp<AMessage>> messages() const {
    std::lock_guard<std::mutex> l(mLock);
    return mMessages;
  }
  // Waits for at least n messages and gives up after ten seconds. The condition is tested under
  // the lock before sleeping, so a message that came before the call counts as well.
  bool waitForCount(size_t n) {
    std::unique_lock<std::mutex> l(mLock);
    return mChanged.wait_for(l, std::chrono::seconds(10), [&] { return mMessages.size() >= n; });
  }
  std::vector<std::string> threads() const {
    std::lock_guard<std::mutex> l(mLock);
    return mThreads;
  }

 protected:
  // Runs on the looper's thread. The message and the name of that thread are stored under one
  // lock, so an index means the same notification in both lists.
  void onMessageReceived(const sp<AMessage>& msg) override {
    // Linux thread names take at most 16 bytes with their NUL, so the name always fits.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    std::lock_guard<std::mutex> l(mLock);
    mMessages.push_back(msg);
    mThreads.push_back(name);
    mChanged.notify_all();
  }

 private:
  mutable std::mutex mLock;
  std::condition_variable mChanged;
  std::vector<sp<AMessage>> mMessages;
  std::vector<std::string> mThreads;
};

// Copies the payload out of the "data" buffer. A message without that field gives an empty vector,
// as an empty buffer does.
std::vector<uint8_t> bytesOf(const sp<AMessage>& msg) {
  sp<ABuffer> data;
  if (!msg->findBuffer("data", &data)) return {};
  return std::vector<uint8_t>(data->data(), data->data() + data->size());
}

// Runs a looper and a started service for each test. The notify messages are addressed to the
// handler, so a notification passes through the looper's queue before the handler stores it.
class ANetworkSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    looper = new ALooper;
    looper->setName("netsession_test");
    handler = new NotifyHandler;
    ASSERT_GT(looper->registerHandler(handler), 0);
    ASSERT_EQ(looper->start(), OK);
    service = new ANetworkSession;
    ASSERT_EQ(service->start(), OK);
  }
  // The service stops first, so the source of the notifications ends before the looper that
  // delivers them.
  void TearDown() override {
    service->stop();
    looper->stop();
  }

  // A session bound to an ephemeral port; its record.
  NetworkSessionRecord create(unsigned remotePort, const char* remoteHost = "127.0.0.1") {
    int32_t id = -1;
    // Local port 0 asks for a free port. EXPECT is used because ASSERT can't leave a function that
    // returns a value.
    EXPECT_EQ(service->createUDPSession(0, remoteHost, remotePort, notify(), &id), OK);
    // A snapshot: later sends or a destroy don't show in it until the test fetches the record
    // again.
    NetworkSessionRecord record;
    EXPECT_TRUE(NetworkSessionControl::session(id, &record));
    return record;
  }
  sp<AMessage> notify() { return new AMessage(kWhatNotify, handler); }

  sp<ALooper> looper;
  sp<NotifyHandler> handler;
  sp<ANetworkSession> service;
};

TEST_F(ANetworkSessionTest, DatagramsArriveWithTheirBytesAndSender) {
  NetworkSessionRecord session = create(0);
  EXPECT_GT(session.sessionID, 0);
  EXPECT_NE(session.localPort, 0);
  EXPECT_EQ(session.remoteHost, "127.0.0.1");
  EXPECT_EQ(session.remotePort, 0u);

  TestSocket peer;
  // Empty, small, and the largest payload that IPv4 carries.
  const std::vector<size_t> sizes = {0, 1, 28, 65507};
  // The last size is 65535 less 20 bytes of IPv4 header and 8 bytes of UDP header: 65507.
  for (size_t size : sizes) {
    std::vector<uint8_t> bytes(size);
    // The pattern depends on both position and size, so shifted or swapped payloads show. With
    // size 28, byte 2 is 2 * 7 + 28 = 42.
    for (size_t i = 0; i < size; i++) bytes[i] = uint8_t(i * 7 + size);
    peer.sendTo(session.localPort, bytes);
  }
  ASSERT_TRUE(handler->waitForCount(sizes.size()));
  std::vector<sp<AMessage>> got = handler->messages();
  ASSERT_EQ(got.size(), sizes.size());
  // Matching by index relies on datagrams from one socket to another keeping their order over
  // loopback.
  for (size_t k = 0; k < sizes.size(); k++) {
    SCOPED_TRACE(sizes[k]);
    const sp<AMessage>& msg = got[k];
    EXPECT_EQ(msg->what(), kWhatNotify);
    int32_t id = 0, reason = -1, fromPort = 0;
    AString fromAddr;
    EXPECT_TRUE(msg->findInt32("sessionID", &id));
    EXPECT_EQ(id, session.sessionID);
    EXPECT_TRUE(msg->findInt32("reason", &reason));
    EXPECT_EQ(reason, ANetworkSession::kWhatDatagram);
    EXPECT_TRUE(msg->findString("fromAddr", &fromAddr));
    EXPECT_EQ(fromAddr, "127.0.0.1");
    EXPECT_TRUE(msg->findInt32("fromPort", &fromPort));
    EXPECT_EQ(fromPort, peer.port());
    std::vector<uint8_t> expected(sizes[k]);
    for (size_t i = 0; i < sizes[k]; i++) expected[i] = uint8_t(i * 7 + sizes[k]);
    EXPECT_EQ(bytesOf(msg), expected);
  }
  // Posted to the handler's looper, never run on the caller's thread.
  for (const std::string& name : handler->threads()) EXPECT_EQ(name, "netsession_test");
}

TEST_F(ANetworkSessionTest, SendsGoToTheRemoteFromTheBoundPortWithoutConnecting) {
  TestSocket sink;
  NetworkSessionRecord session = create(sink.port());
  const std::vector<uint8_t> report = {0x80, 0xC8, 0x00, 0x06, 1, 2, 3, 4};
  ASSERT_EQ(service->sendRequest(session.sessionID, report.data(), ssize_t(report.size())), OK);
  std::vector<uint8_t> got;
  uint16_t fromPort = 0;
  ASSERT_TRUE(sink.receive(&got, &fromPort));
  EXPECT_EQ(got, report);
  // The datagram must leave through the session's own socket, so that an answer to its sender's
  // port reaches the session.
  EXPECT_EQ(fromPort, session.localPort);
  // The record from create predates the send, so it is fetched again to see what was sent.
  ASSERT_TRUE(NetworkSessionControl::session(session.sessionID, &session));
  ASSERT_EQ(session.sent.size(), 1u);
  EXPECT_EQ(session.sent[0], report);

  // Never connected: a connected socket would turn the port-unreachable of a
  // sink not yet listening into a receive error.
  sockaddr_in peer = {};
  socklen_t length = sizeof(peer);
  // getpeername succeeds only on a connected socket; otherwise it fails with ENOTCONN.
  EXPECT_EQ(getpeername(session.fd, reinterpret_cast<sockaddr*>(&peer), &length), -1);
  EXPECT_EQ(errno, ENOTCONN);
}

TEST_F(ANetworkSessionTest, RefusedRequestsReturnTheirStatusAndCreateNothing) {
  // Bound to all local addresses, so its port is taken whichever address the service binds.
  TestSocket taken("0.0.0.0");
  // A marker value: a refused create must leave the caller's id untouched.
  int32_t id = 12345;
  EXPECT_EQ(service->createUDPSession(taken.port(), "127.0.0.1", 9, notify(), &id), -EADDRINUSE);
  EXPECT_EQ(id, 12345);
  // The remote host has to be a complete dotted address. Three parts, a host name, a part above
  // 255 and a leading space are each refused, with no name lookup to fall back on.
  for (const char* host : {"1.2.3", "localhost", "256.0.0.1", " 127.0.0.1", ""}) {
    SCOPED_TRACE(host);
    EXPECT_EQ(service->createUDPSession(0, host, 9, notify(), &id), -EINVAL);
    EXPECT_EQ(id, 12345);
  }
  EXPECT_EQ(service->createUDPSession(0, nullptr, 9, notify(), &id), -EINVAL);
  EXPECT_TRUE(NetworkSessionControl::sessions().empty());

  NetworkSessionRecord receiveOnly = create(0);
  const uint8_t byte = 0;
  // A session created with remote port 0 can receive but has nowhere to send to.
  EXPECT_EQ(service->sendRequest(receiveOnly.sessionID, &byte, 1), -EDESTADDRREQ);
  EXPECT_EQ(service->sendRequest(receiveOnly.sessionID + 1000, &byte, 1), NAME_NOT_FOUND);
  EXPECT_EQ(service->destroySession(receiveOnly.sessionID + 1000), NAME_NOT_FOUND);
  EXPECT_EQ(service->destroySession(0), NAME_NOT_FOUND);
  ASSERT_EQ(service->destroySession(receiveOnly.sessionID), OK);
  // Once destroyed, an id is treated like one that never existed, for a second destroy as well as
  // for a send.
  EXPECT_EQ(service->destroySession(receiveOnly.sessionID), NAME_NOT_FOUND);
  EXPECT_EQ(service->sendRequest(receiveOnly.sessionID, &byte, 1), NAME_NOT_FOUND);
}

TEST_F(ANetworkSessionTest, IdsAreAboveZeroAndNeverReused) {
  std::vector<int32_t> ids;
  for (int i = 0; i < 5; i++) {
    NetworkSessionRecord r = create(0);
    ids.push_back(r.sessionID);
    // Destroys the sessions made at i = 0, 2 and 4 while the others stay open, so handing out a
    // freed id again would produce a duplicate.
    if (i % 2 == 0) {
      ASSERT_EQ(service->destroySession(r.sessionID), OK);
    }
  }
  // A second service, not even started, must not repeat an id of the first: ids are unique across
  // services, not just within one.
  sp<ANetworkSession> other = new ANetworkSession;
  int32_t otherID = 0;
  ASSERT_EQ(other->createUDPSession(0, "127.0.0.1", 0, notify(), &otherID), OK);
  ids.push_back(otherID);
  for (size_t i = 0; i < ids.size(); i++) {
    EXPECT_GT(ids[i], 0);
    // Compares each id with all earlier ones, 15 pairs for the six ids.
    for (size_t j = 0; j < i; j++) EXPECT_NE(ids[i], ids[j]);
  }
}

TEST_F(ANetworkSessionTest, DestroyAndStopCloseTheSocketsAndEndThePollThread) {
  NetworkSessionRecord a = create(0);
  NetworkSessionRecord b = create(0);
  EXPECT_TRUE(looper_test::threadExists("NetworkSession"));
  ASSERT_EQ(service->destroySession(a.sessionID), OK);
  // Closed when destroySession returns: the port is free again.
  int32_t id = 0;
  sp<ANetworkSession> other = new ANetworkSession;
  // Binding this port would fail with -EADDRINUSE if the first session's socket were still open.
  EXPECT_EQ(other->createUDPSession(a.localPort, "127.0.0.1", 0, notify(), &id), OK);
  // The record outlives its session, which is how the test can see the destroyed flag and the
  // cleared descriptor.
  ASSERT_TRUE(NetworkSessionControl::session(a.sessionID, &a));
  EXPECT_TRUE(a.destroyed);
  EXPECT_EQ(a.fd, -1);

  // Session b was never destroyed by hand, so stop has to close it.
  ASSERT_EQ(service->stop(), OK);
  ASSERT_TRUE(NetworkSessionControl::session(b.sessionID, &b));
  EXPECT_TRUE(b.destroyed);
  EXPECT_FALSE(looper_test::threadExists("NetworkSession"));
  // Restarts.
  ASSERT_EQ(service->start(), OK);
  EXPECT_EQ(service->start(), INVALID_OPERATION);

  // A running service whose last reference goes stops itself.
  int32_t lastID = 0;
  ASSERT_EQ(other->start(), OK);
  ASSERT_EQ(other->createUDPSession(0, "127.0.0.1", 0, notify(), &lastID), OK);
  // Drops the only reference while the service is running with open sessions; its destructor has
  // to close them.
  other.clear();
  NetworkSessionRecord last;
  ASSERT_TRUE(NetworkSessionControl::session(lastID, &last));
  EXPECT_TRUE(last.destroyed);
  // The check below goes by thread name, so this service must stop too, or its own thread would
  // match. TearDown calls stop once more.
  service->stop();
  EXPECT_FALSE(looper_test::threadExists("NetworkSession"));
}

TEST_F(ANetworkSessionTest, InjectedResultsAndNotifications) {
  // Applies to a single create. The caller's id keeps its 77, and the create for the sink below
  // succeeds again.
  NetworkSessionControl::failNextCreate(-ENOBUFS);
  int32_t id = 77;
  EXPECT_EQ(service->createUDPSession(0, "127.0.0.1", 0, notify(), &id), -ENOBUFS);
  EXPECT_EQ(id, 77);
  TestSocket sink;
  NetworkSessionRecord session = create(sink.port());

  // Unlike the create failure, this one stays in force until it is set back to 0, so both sends
  // below fail.
  NetworkSessionControl::failSends(-ENETUNREACH);
  const uint8_t byte = 1;
  EXPECT_EQ(service->sendRequest(session.sessionID, &byte, 1), -ENETUNREACH);
  EXPECT_EQ(service->sendRequest(session.sessionID, &byte, 1), -ENETUNREACH);
  NetworkSessionControl::failSends(0);
  EXPECT_EQ(service->sendRequest(session.sessionID, &byte, 1), OK);
  ASSERT_TRUE(NetworkSessionControl::session(session.sessionID, &session));
  // Of the three sends only the successful one is recorded.
  EXPECT_EQ(session.sent.size(), 1u);

  // Five injections, each posting one notification. They arrive in this order, so the checks below
  // go by index 0 to 4.
  ASSERT_TRUE(NetworkSessionControl::injectDatagram(session.sessionID, {1, 2, 3}, "10.1.2.3", 99));
  ASSERT_TRUE(NetworkSessionControl::injectError(session.sessionID, -111, 1, "sendto"));
  ASSERT_TRUE(NetworkSessionControl::injectConnected(session.sessionID));
  ASSERT_TRUE(NetworkSessionControl::injectReason(session.sessionID, 9));
  ASSERT_TRUE(NetworkSessionControl::injectFields(
      session.sessionID, [](const sp<AMessage>& msg) { msg->setInt32("reason", 0); }));
  // No session has this id, so the call reports false.
  EXPECT_FALSE(NetworkSessionControl::injectReason(session.sessionID + 1000, 1));
  ASSERT_TRUE(handler->waitForCount(5));
  std::vector<sp<AMessage>> got = handler->messages();
  for (const sp<AMessage>& msg : got) {
    int32_t sessionID = 0;
    EXPECT_TRUE(msg->findInt32("sessionID", &sessionID));
    EXPECT_EQ(sessionID, session.sessionID);
    EXPECT_EQ(msg->what(), kWhatNotify);
  }
  // These variables are reused from message to message. Each check therefore joins the find and
  // the comparison with &&, so that a missing field can't pass on a value left over from an
  // earlier one.
  int32_t reason = -1, err = 0, send = 0, fromPort = 0;
  AString text;
  EXPECT_TRUE(got[0]->findInt32("reason", &reason) && reason == 4);
  EXPECT_EQ(bytesOf(got[0]), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(got[0]->findString("fromAddr", &text) && text == "10.1.2.3");
  EXPECT_TRUE(got[0]->findInt32("fromPort", &fromPort) && fromPort == 99);
  EXPECT_TRUE(got[1]->findInt32("reason", &reason) && reason == 0);
  EXPECT_TRUE(got[1]->findInt32("err", &err) && err == -111);
  EXPECT_TRUE(got[1]->findInt32("send", &send) && send == 1);
  EXPECT_TRUE(got[1]->findString("detail", &text) && text == "sendto");
  EXPECT_TRUE(got[2]->findInt32("reason", &reason) && reason == 1);
  EXPECT_TRUE(got[3]->findInt32("reason", &reason) && reason == 9);
  EXPECT_TRUE(got[4]->findInt32("reason", &reason) && reason == 0);
  // The callback set nothing but the reason, so the fields of an ordinary error are absent, while
  // the session id and what value were still filled in.
  EXPECT_FALSE(got[4]->contains("err"));
  EXPECT_FALSE(got[4]->contains("detail"));

  // Reset clears the records and the injected results.
  NetworkSessionControl::failSends(-ENETUNREACH);
  NetworkSessionControl::failNextCreate(-ENOBUFS);
  // Both failures set above are pending here; the send and the create below succeed only if reset
  // drops them.
  NetworkSessionControl::reset();
  EXPECT_TRUE(NetworkSessionControl::sessions().empty());
  // Reset forgets the record, not the session: its socket still sends.
  EXPECT_EQ(service->sendRequest(session.sessionID, &byte, 1), OK);
  NetworkSessionRecord fresh = create(0);
  EXPECT_GT(fresh.sessionID, 0);
}

}  // namespace
}  // namespace android
