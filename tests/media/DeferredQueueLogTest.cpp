// The paced send queue's statistics log: the file's name, its header and
// lines, when they come, and how the file is opened.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <utils/RefBase.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>
#include <utils/testing/Time.h>

#include "media/DeferredQueue.h"
#include "tests/support/MediaTestPeers.h"
#include "tests/support/SendSeam.h"
#include "tests/support/SleepSeam.h"
#include "support/host/Sysroot.h"

namespace norla {
namespace qast {
namespace {

using android::ANDROID_LOG_ERROR;
using android::sp;
using android::testing::LogCapture;
using android::testing::setProperty;
using Peer = DeferredQueueTestPeer;

const char kTag[] = "DeferredQueue";
const int64_t kT0 = 9000000000000LL;
const int64_t kMs = 1000000;
const int64_t kUs = 1000;
const size_t kFull = 1328;

const char kHeader[] =
    "tv_sec mSendErr mExpiredErr mQvfErr mQueLen mBlockedErr mBudgetErr mBpsRate mBpsBudget "
    "mTfxOutBps mTfxInBps mBurstErr mTfxCredits mTurnaroundErr mBurstAvgTot mBurstAvgNum "
    "mBurstZero mBurstMax mBurstMin mParseErr mUnknownPayloadIn mUnknownPayloadOut "
    "mH264PayloadIn mH264PayloadOut mBlockedEventCnt mBlockedEventLen mBlockedEventDur "
    "mBlockedEventMaxLen mBlockedEventMaxDur mTxCnt mTxBwTemp mTxBw mTtlAvg mRxCnt mRxBwTemp "
    "mRxMaxNread mRxBw  mSeqReordering \n";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string f;
  while (in >> f) fields.push_back(f);
  return fields;
}

std::string fixed6(double v) {
  char text[64];
  snprintf(text, sizeof(text), "%.6f", v);
  return text;
}

class DeferredQueueLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    freezeAt(kT0);
    sink.sin_family = AF_INET;
    sink.sin_port = htons(9);
    sink.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    logs = root.path() + "/logs";
  }
  void TearDown() override {
    sleeps.setHold(false);
    if (queue != nullptr) queue->stop();
    close(fd);
  }

  void freezeAt(int64_t ns) {
    now = ns;
    android::testing::freezeMonotonicTime(ns);
  }
  void advance(int64_t ns) { freezeAt(now + ns); }
  void makeLogs() { ASSERT_EQ(mkdir(logs.c_str(), 0755), 0); }
  sp<DeferredQueue> makeQueue() {
    sp<DeferredQueue> q = new DeferredQueue;
    q->setSendSocket(fd);
    return q;
  }
  void pushMany(const sp<DeferredQueue>& q, size_t count) {
    for (size_t i = 0; i < count; i++) {
      std::vector<uint8_t> p(kFull, 0x55);
      p[2] = uint8_t(seq >> 8);
      p[3] = uint8_t(seq++);
      q->sendTo(p.data(), int32_t(kFull), reinterpret_cast<const sockaddr*>(&sink));
    }
  }
  // The file of the name as given, below the root.
  std::string pathOf(const std::string& name) const { return root.path() + name; }
  std::string contents(const std::string& name) const {
    std::ifstream in(pathOf(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  qast_test::SendSeam seam{qast_test::SendSeam::kDiscard};
  qast_test::SleepSeam sleeps{true};
  qast_test::ScopedSysroot root;
  LogCapture log;
  std::string logs;
  int64_t now = kT0;
  int fd = -1;
  uint16_t seq = 1;
  sockaddr_in sink = {};
  sp<DeferredQueue> queue;
};

TEST_F(DeferredQueueLogTest, NameTellsTheLocalTimeOrThatItIsUnknown) {
  const char* old = getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(getlogname("dq-0-", 1704164645), "/logs/dq-0-20240102-030405");
  EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, "localtime() failed! Log files may get overwritten"),
            0u);
  EXPECT_EQ(getlogname("dq-0-", std::numeric_limits<time_t>::max()), "/logs/dq-0-Time_Unknown");
  EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, "localtime() failed! Log files may get overwritten"),
            1u);
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST_F(DeferredQueueLogTest, HeaderThenALineEveryHundredMillisecondsAfterTheFirstSecond) {
  setProperty("qast.dqlogging.enable", "true");
  makeLogs();
  queue = makeQueue();
  const std::string name = Peer::logName(queue);
  EXPECT_EQ(name.rfind("/logs/dq-0-", 0), 0u);
  EXPECT_EQ(contents(name), kHeader);
  struct stat st;
  ASSERT_EQ(stat(pathOf(name).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  queue->start();
  ASSERT_TRUE(sleeps.waitForSleeps(1));
  advance(1000 * kMs);
  ASSERT_TRUE(sleeps.step());
  EXPECT_EQ(linesOf(contents(name)).size(), 1u);
  advance(kUs);
  ASSERT_TRUE(sleeps.step());
  EXPECT_EQ(linesOf(contents(name)).size(), 2u);

  // 10 packets sent at once, then 100 ms and 1 us on the line that covers them.
  pushMany(queue, 10);
  ASSERT_TRUE(sleeps.step());
  advance(100 * kMs);
  ASSERT_TRUE(sleeps.step());
  EXPECT_EQ(linesOf(contents(name)).size(), 2u);
  advance(kUs);
  ASSERT_TRUE(sleeps.step());
  // An idle interval after it.
  advance(100 * kMs + kUs);
  ASSERT_TRUE(sleeps.step());

  const std::vector<std::string> lines = linesOf(contents(name));
  ASSERT_EQ(lines.size(), 4u);
  const std::string text = contents(name);
  EXPECT_EQ(text.back(), '\n');
  const std::vector<int> fixedColumns = {1, 10, 11, 27, 29, 32, 33, 37};
  for (size_t i = 1; i < lines.size(); i++) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(lines[i].back(), ' ');
    EXPECT_EQ(lines[i].find("  "), std::string::npos);
    const std::vector<std::string> f = fieldsOf(lines[i]);
    ASSERT_EQ(f.size(), 38u);
    for (int c = 1; c <= 38; c++) {
      const std::string& v = f[size_t(c - 1)];
      const bool isFixed = std::find(fixedColumns.begin(), fixedColumns.end(), c) != fixedColumns.end();
      const size_t dot = v.find('.');
      if (isFixed) {
        ASSERT_NE(dot, std::string::npos) << "column " << c;
        EXPECT_EQ(v.size() - dot - 1, 6u) << "column " << c;
      } else {
        EXPECT_EQ(dot, std::string::npos) << "column " << c;
      }
    }
    for (int c : {3, 7, 12, 20, 21, 34, 35, 36}) EXPECT_EQ(f[size_t(c - 1)], "0") << c;
    EXPECT_EQ(f[36], "0.000000");
    EXPECT_EQ(f[7], "1500000");
  }
  const std::vector<std::string> busy = fieldsOf(lines[2]);
  EXPECT_EQ(busy[29], "10");
  EXPECT_EQ(busy[30], std::to_string(10 * kFull));
  EXPECT_EQ(busy[31], fixed6(double(10 * kFull) * 8 / 0.100001));
  EXPECT_EQ(busy[32], "0.000000");  // sent the moment they came
  EXPECT_EQ(busy[22], "10");        // mH264PayloadIn
  EXPECT_EQ(busy[23], "10");        // mH264PayloadOut
  EXPECT_EQ(busy[14], std::to_string(10 * kFull));  // one burst
  EXPECT_EQ(busy[15], "1");
  EXPECT_EQ(busy[8], std::to_string(Peer::bpsBudget(queue)));
  const std::vector<std::string> idle = fieldsOf(lines[3]);
  EXPECT_EQ(idle[29], "0");
  EXPECT_EQ(idle[31], "0.000000");
  EXPECT_EQ(idle[32], "0.000000");
  EXPECT_EQ(idle[14], "0");
  EXPECT_EQ(idle[18], "0");  // no burst: no minimum
  // The first column is the wall clock's, now.
  timeval wall;
  gettimeofday(&wall, nullptr);
  EXPECT_NEAR(std::stod(idle[0]), double(wall.tv_sec), 60.0);
}

TEST_F(DeferredQueueLogTest, WithLoggingOffNoFileButTheIntervalStillResets) {
  makeLogs();
  queue = makeQueue();
  EXPECT_FALSE(Peer::logOpen(queue));
  pushMany(queue, 5);
  queue->start();
  ASSERT_TRUE(sleeps.waitForSleeps(1));
  EXPECT_EQ(Peer::stats(queue).txCnt, 5);
  advance(1000 * kMs + kUs);
  ASSERT_TRUE(sleeps.step());
  EXPECT_EQ(Peer::stats(queue).txCnt, 0);
  EXPECT_EQ(Peer::stats(queue).burstAvgNum, 0);
  EXPECT_NEAR(Peer::stats(queue).txBw, double(5 * kFull) * 8 / 1.000001, 1e-6);
  sleeps.setHold(false);
  queue->stop();
  queue.clear();
  DIR* dir = opendir(logs.c_str());
  ASSERT_NE(dir, nullptr);
  int entries = 0;
  while (struct dirent* e = readdir(dir)) entries += e->d_name[0] != '.';
  closedir(dir);
  EXPECT_EQ(entries, 0);
}

TEST_F(DeferredQueueLogTest, ASecondQueueInTheSameSecondTruncatesTheFile) {
  setProperty("qast.dqlogging.enable", "true");
  makeLogs();
  // Both within one second of the wall clock; tried again if not.
  for (int attempt = 0; attempt < 3; attempt++) {
    sleeps.setHold(true);
    const size_t before = sleeps.count();
    sp<DeferredQueue> first = makeQueue();
    first->start();
    ASSERT_TRUE(sleeps.waitForSleeps(before + 1));
    advance(1000 * kMs + kUs);
    ASSERT_TRUE(sleeps.step());
    sleeps.setHold(false);
    first->stop();
    const std::string name = Peer::logName(first);
    EXPECT_EQ(linesOf(contents(name)).size(), 2u);
    sp<DeferredQueue> second = makeQueue();
    if (Peer::logName(second) != name) continue;
    EXPECT_EQ(contents(name), kHeader);
    return;
  }
  FAIL() << "no two queues within one second";
}

TEST_F(DeferredQueueLogTest, AFrozenClockWritesNoLineAndRefreshesNothing) {
  setProperty("qast.dqlogging.enable", "true");
  makeLogs();
  sleeps.setHold(false);
  queue = makeQueue();
  pushMany(queue, 30);
  queue->start();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(contents(Peer::logName(queue)), kHeader);
  EXPECT_EQ(Peer::outBps(queue), 0.0f);
  EXPECT_EQ(Peer::inBps(queue), 0.0f);
  // Many rounds ran, all at the creation time.
  EXPECT_GT(sleeps.count(), 10u);
  EXPECT_EQ(Peer::queLen(queue), 0);
}

TEST_F(DeferredQueueLogTest, OnlyAPlainFileOfOurOwnIsUsed) {
  setProperty("qast.dqlogging.enable", "true");
  makeLogs();
  const std::string target = root.path() + "/target";
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> plant;
    bool used;
  };
  const Case cases[] = {
      {"nothing", [](const std::string&) {}, true},
      {"a file of ours",
       [](const std::string& path) { std::ofstream(path) << "old contents that must go\n"; },
       true},
      {"a symlink", [&](const std::string& path) { ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0); }, false},
      {"a hard link", [&](const std::string& path) { ASSERT_EQ(link(target.c_str(), path.c_str()), 0); }, false},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int attempt = 0;; attempt++) {
      ASSERT_LT(attempt, 3) << "the second changed each time";
      std::ofstream(target) << "target\n";
      const std::string name = getlogname("dq-0-");
      const std::string path = pathOf(name);
      unlink(path.c_str());
      c.plant(path);
      log.clear();
      sp<DeferredQueue> q = makeQueue();
      const bool sameName = Peer::logName(q) == name;
      if (sameName) {
        EXPECT_EQ(Peer::logOpen(q), c.used);
        EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, "Unable to open log file " + name),
                  c.used ? 0u : 1u);
        std::ifstream in(target);
        std::string t;
        std::getline(in, t);
        EXPECT_EQ(t, "target");
        if (c.used) {
          EXPECT_EQ(contents(name), kHeader);
        }
      }
      q.clear();
      unlink(path.c_str());
      if (sameName) break;
    }
  }
}

TEST_F(DeferredQueueLogTest, WithoutTheFolderNothingIsWrittenAndSendingGoesOn) {
  setProperty("qast.dqlogging.enable", "true");
  queue = makeQueue();
  EXPECT_FALSE(Peer::logOpen(queue));
  EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, "Unable to open log file " + Peer::logName(queue)),
            1u);
  struct stat st;
  EXPECT_NE(stat(logs.c_str(), &st), 0);
  pushMany(queue, 3);
  queue->start();
  ASSERT_TRUE(sleeps.waitForSleeps(1));
  EXPECT_EQ(seam.messageCount(), 3u);
  advance(1000 * kMs + kUs);
  ASSERT_TRUE(sleeps.step());
  EXPECT_EQ(Peer::stats(queue).txCnt, 0);
}

}  // namespace
}  // namespace qast
}  // namespace norla
