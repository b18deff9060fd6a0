/*
 * Runs QastSourceRtsp against a backend that listens on a real loopback TCP socket, with the test
 * acting as the sink. The fixture installs the backend before it makes the QastSourceRtsp,
 * connectSink then does init, start and connect, and the sink's text lines arrive as callbacks at
 * a recording Listener. A connection by itself brings SETUP and PLAY, so tests first wait for two
 * callbacks and count further ones from there. Callbacks come from another thread, so the
 * listener's fields are guarded by its mutex.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <rtsp/IQastSourceRtspListener.h>
#include <rtsp/QastSourceRtsp.h>
#include <rtsp/testing/LoopbackRtspBackend.h>
#include <utils/String8.h>

namespace norla {
namespace qast {
namespace {

using android::OK;
using android::sp;
using testing::LoopbackRtspBackend;
using testing::LoopbackRtspConfig;
using testing::LoopbackSinkConnection;
using testing::RtspCallback;

constexpr android::nsecs_t kWaitNs = 5000000000LL;

int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Records each callback with its time and what SETUP carried.
class Listener : public IQastSourceRtspListener {
 public:
  void onRtspSetup(const QastRtspSinkInfo& info) override {
    {
      // The inner block ends the lock before heard() takes the same mutex, which is not recursive.
      // The fields are filled before the callback is counted, so once waitFor has seen it they are
      // complete.
      std::lock_guard<std::mutex> l(mLock);
      setupIp = info.sinkIp.c_str();
      setupRtpPort = info.sinkRtpPort;
      setupWidth = info.width;
      // Copies the bytes, so that the check does not depend on how long the caller's record lives.
      if (info.edid != nullptr) setupEdid.assign(info.edid, info.edid + info.edidLength);
    }
    heard(RtspCallback::kSetup);
  }
  void onRtspPlay() override { heard(RtspCallback::kPlay); }
  void onRtspPause() override { heard(RtspCallback::kPause); }
  void onRtspEnableUibc(const QastUibcCaps& caps) override {
    {
      std::lock_guard<std::mutex> l(mLock);
      uibcCaps.assign(caps.data, caps.data + sizeof(caps.data));
    }
    heard(RtspCallback::kEnableUibc);
  }
  void onRtspDisableUibc() override { heard(RtspCallback::kDisableUibc); }
  void onRtspTeardown() override { heard(RtspCallback::kTeardown); }
  void onRtspError(QastRtspError error) override {
    {
      std::lock_guard<std::mutex> l(mLock);
      errorCode = int32_t(error);
    }
    heard(RtspCallback::kError);
  }
  void onRtspIdrRequest() override { heard(RtspCallback::kIdr); }

  // Returns false after 5 s. The test is for at least count callbacks, so extra ones do not fail
  // here; tests that care compare heardList as well.
  bool waitFor(size_t count) {
    std::unique_lock<std::mutex> l(mLock);
    return mChanged.wait_for(l, std::chrono::seconds(5), [&] { return mHeard.size() >= count; });
  }
  std::vector<RtspCallback> heardList() {
    std::lock_guard<std::mutex> l(mLock);
    return mHeard;
  }
  int64_t timeOf(size_t i) {
    std::lock_guard<std::mutex> l(mLock);
    // Throws for an index not yet recorded, so wait for i + 1 callbacks first.
    return mTimes.at(i);
  }

  // Open to the tests, which hold it while they read the fields below. heardList, timeOf and
  // waitFor take it too and must not be called with it held.
  std::mutex mLock;
  std::string setupIp;
  uint32_t setupRtpPort = 0;
  uint16_t setupWidth = 0;
  std::vector<uint8_t> setupEdid;
  std::vector<uint8_t> uibcCaps;
  int32_t errorCode = 0;

 private:
  void heard(RtspCallback callback) {
    std::lock_guard<std::mutex> l(mLock);
    mHeard.push_back(callback);
    // Pushed under the same lock as the callback, so equal indexes in both lists belong together.
    mTimes.push_back(steadyNs());
    mChanged.notify_all();
  }

  std::condition_variable mChanged;
  std::vector<RtspCallback> mHeard;
  std::vector<int64_t> mTimes;
};

LoopbackRtspConfig sampleConfig() {
  LoopbackRtspConfig config;
  config.sink.sinkIp = "192.0.2.1";  // replaced by the peer address
  config.sink.sinkRtpPort = 19000;
  config.sink.width = 1280;
  config.edid = {1, 2, 3, 4};
  return config;
}

class LoopbackRtspBackendTest : public ::testing::Test {
 protected:
  // The order matters: a QastSourceRtsp gets its backend when it is constructed, so the install
  // must come first. The config is handed over here too, and a test that changes it has to call
  // SetUp again.
  void SetUp() override {
    library = new LoopbackRtspBackend(config);
    library->install();
    rtsp = new QastSourceRtsp;
  }

  // init and start at a free port, then the sink connects from localHost.
  bool connectSink(const char* localHost = "127.0.0.1") {
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The real number is
    // known only once the backend listens, hence the wait below.
    if (rtsp->init(android::String8("127.0.0.1:0"), listener) != OK) return false;
    if (rtsp->start() != OK) return false;
    uint16_t port = library->waitForListenPort(kWaitNs);
    return port != 0 && sink.connect(localHost, "127.0.0.1", port);
  }

  // Members are destroyed from the bottom up: the sink's connection goes first, then rtsp, while
  // the listener and the backend are still referenced.
  LoopbackRtspConfig config = sampleConfig();
  sp<LoopbackRtspBackend> library;
  sp<Listener> listener = new Listener;
  sp<QastSourceRtsp> rtsp;
  LoopbackSinkConnection sink;
};

TEST_F(LoopbackRtspBackendTest, ConnectionBringsSetupFromThePeerAddressThenPlay) {
  ASSERT_TRUE(connectSink("127.0.0.2"));
  ASSERT_TRUE(listener->waitFor(2));
  EXPECT_EQ(listener->heardList(),
            (std::vector<RtspCallback>{RtspCallback::kSetup, RtspCallback::kPlay}));
  std::lock_guard<std::mutex> l(listener->mLock);
  // The sink's address is where its connection came from, never the record's.
  EXPECT_EQ(listener->setupIp, "127.0.0.2");
  EXPECT_EQ(listener->setupRtpPort, 19000u);
  EXPECT_EQ(listener->setupWidth, 1280);
  EXPECT_EQ(listener->setupEdid, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(LoopbackRtspBackendTest, TheSinksLinesBecomeCallbacks) {
  ASSERT_TRUE(connectSink());
  ASSERT_TRUE(listener->waitFor(2));
  QastUibcCaps caps;
  // Different bytes from 0xF0 up, all with the top bit set, would reveal a wrong order or a sign
  // error on the way through the text line.
  for (size_t i = 0; i < sizeof(caps.data); ++i) caps.data[i] = uint8_t(0xF0 + i);
  EXPECT_TRUE(sink.idr());
  EXPECT_TRUE(sink.enableUibc(caps));
  EXPECT_TRUE(sink.disableUibc());
  EXPECT_TRUE(sink.error(-71));
  EXPECT_TRUE(sink.teardown());
  // Two callbacks from connecting plus the five lines sent above.
  ASSERT_TRUE(listener->waitFor(7));
  EXPECT_EQ(listener->heardList(),
            (std::vector<RtspCallback>{RtspCallback::kSetup, RtspCallback::kPlay,
                                       RtspCallback::kIdr, RtspCallback::kEnableUibc,
                                       RtspCallback::kDisableUibc, RtspCallback::kError,
                                       RtspCallback::kTeardown}));
  std::lock_guard<std::mutex> l(listener->mLock);
  EXPECT_EQ(listener->uibcCaps, std::vector<uint8_t>(caps.data, caps.data + sizeof(caps.data)));
  EXPECT_EQ(listener->errorCode, -71);
  EXPECT_EQ(library->callbackCount(RtspCallback::kIdr), 1u);
}

TEST_F(LoopbackRtspBackendTest, RequestsAreAnsweredAfterTheirDelay) {
  ASSERT_TRUE(connectSink());
  ASSERT_TRUE(listener->waitFor(2));
  // Read before the request, so the measured span can only be longer than the real delay. Index 2
  // is the pause, after setup and play, and the delay is converted from microseconds to
  // nanoseconds.
  int64_t asked = steadyNs();
  ASSERT_EQ(rtsp->requestPause(), OK);
  ASSERT_TRUE(listener->waitFor(3));
  EXPECT_GE(listener->timeOf(2) - asked, config.answerDelayUs * 1000);
  // Both requests are made without waiting for an answer; the answers must still come in the order
  // of the requests.
  ASSERT_EQ(rtsp->requestPlay(), OK);
  ASSERT_EQ(rtsp->requestTeardown(), OK);
  ASSERT_TRUE(listener->waitFor(5));
  EXPECT_EQ(listener->heardList(),
            (std::vector<RtspCallback>{RtspCallback::kSetup, RtspCallback::kPlay,
                                       RtspCallback::kPause, RtspCallback::kPlay,
                                       RtspCallback::kTeardown}));
}

TEST_F(LoopbackRtspBackendTest, SilentTeardownIsNeverAnswered) {
  config.teardownReported = false;
  // The fixture has already run SetUp with the old config. This second run replaces the backend
  // and the QastSourceRtsp by ones that know the changed setting.
  SetUp();
  ASSERT_TRUE(connectSink());
  ASSERT_TRUE(listener->waitFor(2));
  EXPECT_EQ(rtsp->requestTeardown(), OK);
  // The absence of an answer can only be shown by waiting; 200 ms later there must still be just
  // setup and play.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(listener->heardList().size(), 2u);
}

TEST_F(LoopbackRtspBackendTest, MalformedLinesAreIgnoredAndAnOverlongOneEndsTheConnection) {
  ASSERT_EQ(rtsp->init(android::String8("127.0.0.1:0"), listener), OK);
  ASSERT_EQ(rtsp->start(), OK);
  uint16_t port = library->waitForListenPort(kWaitNs);
  ASSERT_NE(port, 0);
  // A raw connection, as a faulty sink would make it.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0);
  ASSERT_TRUE(listener->waitFor(2));
  // Only the last line is valid, with its CR tolerated. The others are an unknown word, a hex
  // string that is too short, one whose sixteenth byte is "zz", a missing number, a number with a
  // letter, one beyond 32 bits and a lower-case command. Lines are handled in order, so the IDR
  // callback shows that the earlier ones were passed over.
  const std::string lines =
      "BOGUS\nUIBC-ON 12\nUIBC-ON 0102030405060708090a0b0c0d0e0fzz\nERROR\nERROR 9x\n"
      "ERROR 99999999999\nidr\nIDR\r\n";
  ASSERT_EQ(send(fd, lines.data(), lines.size(), 0), ssize_t(lines.size()));
  ASSERT_TRUE(listener->waitFor(3));
  // No newline follows these 300 characters, so the backend has to give up on the length alone.
  const std::string overlong(300, 'A');
  ASSERT_EQ(send(fd, overlong.data(), overlong.size(), 0), ssize_t(overlong.size()));
  char byte;
  timeval timeout = {5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  // A result of 0 means that the other end closed the connection in an orderly way. If it stayed
  // open, the timeout would give -1 after 5 s instead of blocking for ever.
  EXPECT_EQ(recv(fd, &byte, 1, 0), 0) << "the library keeps a connection that sends nonsense";
  close(fd);
  EXPECT_EQ(listener->heardList(),
            (std::vector<RtspCallback>{RtspCallback::kSetup, RtspCallback::kPlay,
                                       RtspCallback::kIdr}));
}

TEST_F(LoopbackRtspBackendTest, StopClosesTheConnectionAndEndsTheThread) {
  ASSERT_TRUE(connectSink());
  ASSERT_TRUE(listener->waitFor(2));
  EXPECT_EQ(rtsp->stop(), OK);
  EXPECT_TRUE(library->waitForThreadsEnded(kWaitNs));
  // Nothing is delivered after stop, and the sink sees its connection end.
  EXPECT_EQ(rtsp->requestPause(), android::INVALID_OPERATION);
  // The result is ignored, as a send on a connection the peer has closed may still appear to
  // succeed. What counts is that no third callback follows.
  sink.idr();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(listener->heardList().size(), 2u);
}

TEST_F(LoopbackRtspBackendTest, OnlyLoopbackInterfacesAreServed) {
  // Besides foreign, wildcard, IPv6 and named hosts, the list has a missing port, one above 65535
  // and a negative one. A fresh object is used for each, so no refusal can depend on an earlier
  // init.
  for (const char* address : {"10.0.0.1:7236", "0.0.0.0:7236", "::1:7236", "localhost:7236",
                              "127.0.0.1", "127.0.0.1:70000", "127.0.0.1:-1"}) {
    sp<QastSourceRtsp> other = new QastSourceRtsp;
    EXPECT_EQ(other->init(android::String8(address), listener), android::BAD_VALUE) << address;
  }
}

TEST(LoopbackEndpointTest, ParsesHostAndPortOfTheLoopbackNetOnly) {
  std::string host;
  // Starts at 1 so that the 0 expected below must have been written by the parser.
  uint16_t port = 1;
  EXPECT_TRUE(testing::parseLoopbackEndpoint("127.1.2.3:0", &host, &port));
  EXPECT_EQ(host, "127.1.2.3");
  EXPECT_EQ(port, 0);
  EXPECT_TRUE(testing::parseLoopbackEndpoint("127.0.0.1:65535", &host, &port));
  EXPECT_EQ(port, 65535);
  // The first and last unicast addresses of the net, then its network and
  // broadcast addresses, which reach no single socket.
  EXPECT_TRUE(testing::parseLoopbackEndpoint("127.0.0.1:1", &host, &port));
  EXPECT_TRUE(testing::parseLoopbackEndpoint("127.255.255.254:1", &host, &port));
  EXPECT_TRUE(testing::isLoopbackHost("127.0.1.0"));
  EXPECT_TRUE(testing::isLoopbackHost("127.0.0.255"));
  for (const char* bad : {"127.0.0.0", "127.255.255.255"}) {
    EXPECT_FALSE(testing::isLoopbackHost(bad)) << bad;
  }
  for (const char* bad : {"", ":", "127.0.0.1:", ":80", "128.0.0.1:80", "126.255.255.255:80",
                          "[::1]:80", "127.0.0.1:65536", "127.0.0.1:8a", "127.0.0.1:+80",
                          "127.0.0.1 :80", "127.0.0.0:80", "127.255.255.255:0"}) {
    EXPECT_FALSE(testing::parseLoopbackEndpoint(bad, &host, &port)) << bad;
  }
}

}  // namespace
}  // namespace qast
}  // namespace norla
