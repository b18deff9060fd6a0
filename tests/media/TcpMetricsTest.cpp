// The TCP metrics sampler over a loopback TCP pair, and its refusals.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <utils/RefBase.h>
#include <utils/testing/LogCapture.h>

#include "media/NorlaMP2TSWriter.h"
#include "media/SyncedClock.h"
#include "media/TcpMetrics.h"
#include "tests/support/MediaTestPeers.h"
#include "support/host/ProcessState.h"

namespace norla {
namespace qast {
namespace {

using android::ANDROID_LOG_ERROR;
using android::ANDROID_LOG_INFO;
using android::sp;
using android::testing::LogCapture;
using Clock = std::chrono::steady_clock;

const char kTag[] = "TcpMetrics";
const char kLooper[] = "TcpMetricsLoope";  // the 15 characters a thread name keeps

// Records every sample with its time and thread; may linger in each call.
class Recorder : public TcpMetrics::ITcpMetricsListener {
 public:
  struct Sample {
    Clock::time_point at;
    std::string thread;
    uint8_t state;
  };
  // Called on the sampler's looper thread. The mutex is released while lingering, so the test
  // thread can call inCall() or samples() in the middle of a callback.
  void onReportAvailable(const tcp_info& info) override {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    {
      std::lock_guard<std::mutex> l(mLock);
      // Set under the same lock as the new sample, so whoever waitFor() wakes already sees the
      // call as in progress.
      mInCall = true;
      mSamples.push_back({Clock::now(), name, info.tcpi_state});
    }
    mChanged.notify_all();
    if (mLinger.count() > 0) std::this_thread::sleep_for(mLinger);
    std::lock_guard<std::mutex> l(mLock);
    mInCall = false;
    mLeft = Clock::now();
  }
  // Counts all samples since construction, not since this call, and returns false on timeout.
  bool waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> l(mLock);
    return mChanged.wait_for(l, timeout, [&] { return mSamples.size() >= count; });
  }
  // Returns a copy, because the looper thread may append while the caller iterates.
  std::vector<Sample> samples() {
    std::lock_guard<std::mutex> l(mLock);
    return mSamples;
  }
  Clock::time_point left() {
    std::lock_guard<std::mutex> l(mLock);
    return mLeft;
  }
  bool inCall() {
    std::lock_guard<std::mutex> l(mLock);
    return mInCall;
  }
  // Read without the lock, so it has to be set before start().
  std::chrono::milliseconds mLinger{0};

 private:
  std::mutex mLock;
  std::condition_variable mChanged;
  std::vector<Sample> mSamples;
  bool mInCall = false;
  Clock::time_point mLeft;
};

// A connected TCP pair on 127.0.0.1 at a free port.
struct TcpPair {
  // Port 0 in the zeroed address lets the kernel pick a free port, and getsockname() reads it back
  // for connect(). On failure a descriptor stays -1, which the tests assert on before using the
  // pair.
  TcpPair() {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
      close(listener);
      return;
    }
    client = socket(AF_INET, SOCK_STREAM, 0);
    // One thread can do both ends: the kernel completes the handshake from the listen backlog, so
    // connect() returns before accept() is called.
    if (connect(client, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
      server = accept(listener, nullptr, nullptr);
    }
    // Closing the listener doesn't affect the connection already accepted.
    close(listener);
  }
  ~TcpPair() {
    if (client >= 0) close(client);
    if (server >= 0) close(server);
  }
  int client = -1;
  int server = -1;
};

TEST(TcpMetricsTest, InvalidArgumentsLeaveItUninitializedAndStartRefuses) {
  Recorder recorder;
  struct Case {
    TcpMetrics::ITcpMetricsListener* listener;
    int32_t socket;
    uint64_t intervalMs;
    const char* line;
  };
  // Each row breaks one argument: zero interval, negative socket, null listener. The last row also
  // uses the largest 64-bit interval, which would print as -1 if it were formatted as signed.
  const Case cases[] = {
      {&recorder, 3, 0, "Socket = 3, update interval 0 ms"},
      {&recorder, -1, 200, "Socket = -1, update interval 200 ms"},
      {nullptr, 3, 18446744073709551615ULL, "Socket = 3, update interval 18446744073709551615 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh capture for each case keeps the expected counts at one.
    LogCapture log;
    sp<TcpMetrics> metrics = new TcpMetrics(c.listener, c.socket, c.intervalMs);
    EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag,
                        std::string("TcpMetrics not initialized due to invalid parameters. ") +
                            c.line),
              1u);
    EXPECT_FALSE(TcpMetricsTestPeer::initialized(metrics));
    // -19 is -ENODEV, the value Android also names NO_INIT.
    EXPECT_EQ(metrics->start(), -19);
    EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag,
                        "android::status_t norla::qast::TcpMetrics::start(): TcpMetrics not "
                        "initialized properly"),
              1u);
    EXPECT_EQ(qast_test::threadsNamed(kLooper), 0);
    // Stopping is harmless after a refused start and still reports success.
    EXPECT_EQ(metrics->stop(), 0);
  }
}

TEST(TcpMetricsTest, SamplesAnEstablishedConnectionOncePerInterval) {
  TcpPair pair;
  // The server end exists only if both connect() and accept() worked, so this covers the client
  // too.
  ASSERT_GE(pair.server, 0);
  Recorder recorder;
  sp<TcpMetrics> metrics = new TcpMetrics(&recorder, pair.client, 200);
  ASSERT_TRUE(TcpMetricsTestPeer::initialized(metrics));
  // Read before start(), so the delay to the first sample can't be measured too short.
  const Clock::time_point started = Clock::now();
  ASSERT_EQ(metrics->start(), 0);
  // A second start makes no second looper.
  LogCapture log;
  EXPECT_EQ(metrics->start(), 0);
  EXPECT_EQ(qast_test::threadsNamed(kLooper), 1);
  // Three samples give two gaps to check, and make samples[0] valid below.
  ASSERT_TRUE(recorder.waitFor(3));
  EXPECT_EQ(metrics->stop(), 0);
  EXPECT_TRUE(qast_test::eventually([] { return qast_test::threadsNamed(kLooper) == 0; }));
  const std::vector<Recorder::Sample> samples = recorder.samples();
  // The first sample comes a full interval after start, not at once.
  EXPECT_GE(samples[0].at - started, std::chrono::milliseconds(200));
  for (size_t i = 0; i < samples.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(samples[i].thread, kLooper);
    EXPECT_EQ(samples[i].state, TCP_ESTABLISHED);
    if (i > 0) {
      // Only a lower bound: a loaded machine may delay a sample, but none may come early.
      EXPECT_GE(samples[i].at - samples[i - 1].at, std::chrono::milliseconds(200));
    }
  }
  // No sample after stop.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(recorder.samples().size(), samples.size());
}

TEST(TcpMetricsTest, AFailedSampleEndsSamplingForGood) {
  // A UDP socket is a valid descriptor, so construction and start succeed, but TCP_INFO isn't
  // supported on it and the first sample fails with errno 95.
  int udp = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(udp, 0);
  LogCapture log;
  Recorder recorder;
  sp<TcpMetrics> metrics = new TcpMetrics(&recorder, udp, 10);
  ASSERT_EQ(metrics->start(), 0);
  ASSERT_TRUE(log.waitFor(ANDROID_LOG_ERROR, kTag,
                          "getsockopt() returned error, errno = 95, strerror = Operation not "
                          "supported",
                          5000000000LL));
  // Polled, because the looper thread may log the error before it clears the flag.
  ASSERT_TRUE(qast_test::eventually([&] { return !TcpMetricsTestPeer::initialized(metrics); }));
  EXPECT_FALSE(TcpMetricsTestPeer::pending(metrics));
  EXPECT_EQ(metrics->start(), -19);
  // Five intervals of 10 ms, time enough for a retry to log a second error or deliver a sample.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(recorder.samples().size(), 0u);
  EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag,
                      "getsockopt() returned error, errno = 95, strerror = Operation not supported"),
            1u);
  // The looper stays idle until stop.
  EXPECT_EQ(qast_test::threadsNamed(kLooper), 1);
  EXPECT_EQ(metrics->stop(), 0);
  EXPECT_TRUE(qast_test::eventually([] { return qast_test::threadsNamed(kLooper) == 0; }));
  // Closed after stop(), so the sampler can't query a descriptor number that has since been
  // reused.
  close(udp);
}

TEST(TcpMetricsTest, StopWaitsForTheListenerWithoutDeadlock) {
  TcpPair pair;
  ASSERT_GE(pair.client, 0);
  Recorder recorder;
  // 300 ms leaves the test time to call stop() while the callback is still running.
  recorder.mLinger = std::chrono::milliseconds(300);
  sp<TcpMetrics> metrics = new TcpMetrics(&recorder, pair.client, 10);
  ASSERT_EQ(metrics->start(), 0);
  ASSERT_TRUE(recorder.waitFor(1));
  // Confirms that stop() below really overlaps a callback; otherwise the test would prove nothing.
  ASSERT_TRUE(recorder.inCall());
  EXPECT_EQ(metrics->stop(), 0);
  const Clock::time_point stopped = Clock::now();
  EXPECT_FALSE(recorder.inCall());
  // The callback records its end before it returns, so this order shows that stop() waited for it.
  EXPECT_GE(stopped, recorder.left());
  // With a 10 ms interval, a sampler that went on after the callback would have added another.
  EXPECT_EQ(recorder.samples().size(), 1u);
}

TEST(TcpMetricsTest, StartAndStopCycleQuickly) {
  TcpPair pair;
  ASSERT_GE(pair.client, 0);
  Recorder recorder;
  sp<TcpMetrics> metrics = new TcpMetrics(&recorder, pair.client, 10);
  for (int i = 0; i < 50; i++) {
    ASSERT_EQ(metrics->start(), 0);
    // Sleeps 0, 10 and 20 ms in turn against a 10 ms interval, so stops land before, around and
    // after the first sample is due.
    std::this_thread::sleep_for(std::chrono::milliseconds(i % 3 * 10));
    ASSERT_EQ(metrics->stop(), 0);
  }
  EXPECT_TRUE(TcpMetricsTestPeer::initialized(metrics));
  // A joined thread may linger in the process's list for a moment.
  EXPECT_TRUE(qast_test::eventually([] { return qast_test::threadsNamed(kLooper) == 0; }));
  // Started once more, it still samples.
  const size_t before = recorder.samples().size();
  ASSERT_EQ(metrics->start(), 0);
  EXPECT_TRUE(recorder.waitFor(before + 2));
  EXPECT_EQ(metrics->stop(), 0);
}

TEST(TcpMetricsTest, TheWriterTakesSamples) {
  TcpPair pair;
  ASSERT_GE(pair.client, 0);
  sp<SyncedClock> clock = new SyncedClock;
  sp<NorlaMP2TSWriter> writer = new NorlaMP2TSWriter(clock, false, nullptr);
  // The writer is itself a listener and is passed as a raw pointer; the local sp keeps it alive
  // until after stop().
  sp<TcpMetrics> metrics = new TcpMetrics(writer.get(), pair.client, 10);
  ASSERT_EQ(metrics->start(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // A failed sample would have cleared this flag, so it stands for about ten intervals without an
  // error.
  EXPECT_TRUE(TcpMetricsTestPeer::initialized(metrics));
  EXPECT_EQ(metrics->stop(), 0);
}

}  // namespace
}  // namespace qast
}  // namespace norla
