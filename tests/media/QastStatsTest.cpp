/*
 * Checks the statistics object from the outside: through its log lines, the process's thread count
 * and the two properties that switch it. The data tests feed samples to an accumulator of their
 * own and compare the printed report, so they involve no reporting thread. The fixture tests share
 * one singleton, so each records the thread count first and ends by stopping the object and
 * waiting for that count to return. Within a test, the main property has to be set before start,
 * which is where the switch is read; updates and stop follow.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <utils/Log.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>

#include "media/QastStats.h"
#include "support/host/ProcessState.h"

namespace norla {
namespace qast {
namespace {

using android::ANDROID_LOG_DEBUG;
using android::ANDROID_LOG_ERROR;
using android::testing::LogCapture;
using android::testing::LogLine;
using android::testing::setProperty;

const char kTag[] = "QastStats";
// In nanoseconds, like the samples: 20000000 prints as 20.00 millis. The 64-bit type matters
// because 5 * kSecond no longer fits in 32 bits.
const int64_t kSecond = 1000000000LL;

using qast_test::threadCount;

// Threads that ended may linger for a moment after the join returned.
bool threadCountReaches(int expected) {
  return qast_test::eventually([expected] { return threadCount() == expected; },
                               std::chrono::seconds(5));
}

// Keeps log order but drops the level, so a test that must tell errors from debug lines walks
// log.lines() itself.
std::vector<std::string> texts(const LogCapture& log) {
  std::vector<std::string> out;
  for (const LogLine& l : log.lines()) {
    if (l.tag == kTag) out.push_back(l.text);
  }
  return out;
}

bool startsWith(const std::string& s, const std::string& prefix) {
  // compare() clips the range to the length of s, so a string shorter than the prefix compares
  // unequal instead of being read past its end.
  return s.compare(0, prefix.size(), prefix) == 0;
}

size_t countPrefix(const LogCapture& log, const std::string& prefix) {
  size_t n = 0;
  for (const std::string& t : texts(log)) n += startsWith(t, prefix);
  return n;
}

class QastStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The same object serves every test in the process and is not owned here, so whatever a test
    // leaves running would reach the next one.
    stats = QastStats::getInstance();
    // A sanitizer's runtime may start a helper thread with the first thread
    // the process creates; let it do so before the count is taken.
    std::thread([] {}).join();
    baseline = threadCount();
  }
  void TearDown() override {
    // Also runs after tests that already stopped or never started, so stop has to be harmless
    // then. Waiting for the count keeps a thread that is still ending out of the next test's
    // baseline.
    stats->stop();
    EXPECT_TRUE(threadCountReaches(baseline));
  }

  QastStats* stats = nullptr;
  // Thread count with statistics stopped; while they run, the tests expect exactly one more.
  int baseline = 0;
};

TEST(QastStatsDataTest, ReportLinesInSinglePrecision) {
  struct Case {
    const char* name;
    QastStats::DataType type;
    std::vector<int64_t> samples;
    // Nanoseconds, the divisor for utilization and bitrate. For example, 30 ms in 2 s is 1.50%,
    // and 512000 + 1536000 bits are 2000 kilobits of 1024 bits, which over 2 s makes 1000.00 kbps.
    int64_t elapsed;
    const char* line;  // null for none
  } cases[] = {
      {"Enc Time", QastStats::TIME, {20000000, 10000000}, 2 * kSecond,
       "Enc Time (millis): samples=2, min=10.00, max=20.00, avg=15.00, total=30.00, "
       "utilization=1.50%"},
      {"Conversion Time", QastStats::TIME, {1500000, -500000, 2500001}, kSecond,
       "Conversion Time (millis): samples=3, min=-0.50, max=2.50, avg=1.17, total=3.50, "
       "utilization=0.35%"},
      {"Enc Bits", QastStats::BITS, {512000, 1536000}, 2 * kSecond,
       "Enc Bits (kilobits): samples=2, min=500.00, max=1500.00, avg=1000.00, "
       "bitrate=1000.00 kbps"},
      {"Input FPS", QastStats::FRAME_INTERVAL, {}, kSecond, nullptr},
      {"Odd", static_cast<QastStats::DataType>(3), {1000}, kSecond, nullptr},
  };
  // The second row sums to 3500001 ns: total 3.50, average 1.17, and a minimum of -0.50 because
  // negative samples count. The last two rows expect silence, one for having no samples, the other
  // for its type value in spite of a sample.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QastStats::Data data(c.name, c.type);
    for (int64_t v : c.samples) data.addSample(v);
    LogCapture log;
    data.showStats(c.elapsed);
    std::vector<std::string> lines = texts(log);
    if (c.line == nullptr) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], c.line);
      // Reads the capture without the tag filter, so the report must be the first line logged
      // under any tag.
      EXPECT_EQ(log.lines()[0].level, ANDROID_LOG_DEBUG);
    }
  }
}

TEST(QastStatsDataTest, FrameRateOfSixtyIntervalsInOneSecond) {
  QastStats::Data data("Input FPS", QastStats::FRAME_INTERVAL);
  // 40 x 16666667 + 20 x 16666666 = 10^9.
  for (int i = 0; i < 60; ++i) data.addSample(i < 40 ? 16666667 : 16666666);
  LogCapture log;
  // The elapsed time is deliberately twice the sum of the intervals. The rate comes from the
  // samples, 60 in 10^9 ns, giving 60.00; dividing by the period would give 30.00.
  data.showStats(2 * kSecond);
  ASSERT_EQ(texts(log).size(), 1u);
  EXPECT_EQ(texts(log)[0],
            "Input FPS (millis): samples=60, min=16.67, max=16.67, avg=16.67, "
            "framerate=60.00 fps");
}

TEST(QastStatsDataTest, ResetForgetsEverySample) {
  QastStats::Data data("Enc Time", QastStats::TIME);
  // Negative, so that a minimum surviving the reset would show up below, where a single sample of
  // 3 ms must print min=3.00.
  data.addSample(-7);
  data.reset();
  LogCapture log;
  data.showStats(kSecond);
  EXPECT_TRUE(texts(log).empty());
  // The first sample after a reset sets both extremes again.
  data.addSample(3000000);
  data.showStats(kSecond);
  // The capture was not cleared, so one line in total also confirms that the report right after
  // the reset wrote nothing.
  ASSERT_EQ(texts(log).size(), 1u);
  EXPECT_TRUE(startsWith(texts(log)[0], "Enc Time (millis): samples=1, min=3.00, max=3.00,"));
}

TEST_F(QastStatsTest, SwitchTestsTheFirstCharacterForOne) {
  struct Case {
    const char* value;  // null for unset
    bool enabled;
  } cases[] = {
      {nullptr, false}, {"0", false}, {"true", false}, {"", false}, {" 1", false},
      {"1", true},      {"10", true}, {"1abc", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    // Removes what the row before has set; the verbose switch goes too and is therefore set again
    // for each row.
    android::testing::clearProperties();
    if (c.value) setProperty("qast.media.statistics", c.value);
    // The verbose line shows whether an update was taken.
    setProperty("qast.media.statistics.verbose", "1");
    LogCapture log;
    stats->start();
    // Read without waiting: the thread must exist by the time start returns.
    EXPECT_EQ(threadCount(), baseline + (c.enabled ? 1 : 0));
    stats->updateEncodeTime(1250000);
    EXPECT_EQ(log.count(ANDROID_LOG_DEBUG, kTag, "starting..."), c.enabled ? 1u : 0u);
    EXPECT_EQ(log.count(ANDROID_LOG_DEBUG, kTag, "Enc Time: 1.25 millis"), c.enabled ? 1u : 0u);
    stats->stop();
    // The newline is part of the logged text. There is no wait here either, so the thread must
    // have logged its exit before stop returns.
    EXPECT_EQ(log.count(ANDROID_LOG_DEBUG, kTag, "Exiting...\n"), c.enabled ? 1u : 0u);
    EXPECT_TRUE(threadCountReaches(baseline));
  }
}

TEST_F(QastStatsTest, VerboseSwitchIsTheSameTestOnItsOwnProperty) {
  for (const char* v : {"0", "true", "1", "10"}) {
    setProperty("qast.media.statistics.verbose", v);
    // No start comes in between, so each call has to read the property afresh.
    EXPECT_EQ(stats->checkVerboseStatsEnabled(), v[0] == '1') << v;
  }
  setProperty("qast.media.statistics", "1");
  EXPECT_TRUE(stats->checkStatsEnabled());
  setProperty("qast.media.statistics", "true");
  EXPECT_FALSE(stats->checkStatsEnabled());
}

TEST_F(QastStatsTest, StopReportsThePartialPeriodThenExits) {
  setProperty("qast.media.statistics", "1");
  LogCapture log;
  stats->start();
  stats->updateEncodeTime(10000000);
  // 8192 / 1024 gives the 8.00 kilobits of the packet line, and the second argument goes to the
  // padding line as 1.00.
  stats->updateRTPPacketBits(8192, 1024);
  stats->updateFrameType(QastStats::NEW_FRAME);
  stats->updateFrameType(QastStats::DUPLICATE_FRAME);
  stats->updateFrameType(QastStats::DUPLICATE_FRAME);
  // Rejected with an error and left out of the counts, which is why the total below is 1 + 2 = 3.
  stats->updateFrameType(static_cast<QastStats::FrameType>(2));
  stats->stop();

  EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, "invalid frame type 2"), 1u);
  std::vector<std::string> lines;
  for (const LogLine& l : log.lines()) {
    if (l.tag == kTag && l.level == ANDROID_LOG_DEBUG) lines.push_back(l.text);
  }
  // Asserted because the indices up to 8 follow. Sample types that received nothing add no line,
  // and the error is filtered out by its level.
  ASSERT_EQ(lines.size(), 9u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "starting...");
  EXPECT_EQ(lines[1], "stopping...");
  // Only prefixes are compared where the remaining digits depend on how long the test took.
  EXPECT_TRUE(startsWith(lines[2], "--- Elapsed Time: 0.")) << lines[2];
  EXPECT_TRUE(startsWith(lines[3], "Enc Time (millis): samples=1, min=10.00, max=10.00, "
                                   "avg=10.00, total=10.00, utilization="))
      << lines[3];
  EXPECT_TRUE(startsWith(lines[4], "RTP Pkt Bits (kilobits): samples=1, min=8.00, max=8.00, "
                                   "avg=8.00, bitrate="))
      << lines[4];
  EXPECT_TRUE(startsWith(lines[5], "RTP Pad Bits (kilobits): samples=1, min=1.00, max=1.00, "
                                   "avg=1.00, bitrate="))
      << lines[5];
  EXPECT_EQ(lines[6], "Frame Type Count: new=1, duplicate=2, (total delivered=3)");
  EXPECT_EQ(lines[7], "---");
  EXPECT_EQ(lines[8], "Exiting...\n");
  EXPECT_TRUE(threadCountReaches(baseline));

  // Stopped: updates are not taken, even with the verbose switch on again.
  setProperty("qast.media.statistics.verbose", "1");
  log.clear();
  stats->updateEncodeTime(10000000);
  // While running, this value logged an error, so silence here means the running check comes
  // before the type check.
  stats->updateFrameType(static_cast<QastStats::FrameType>(2));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(QastStatsTest, StartWhileRunningKeepsTheThreadThatStopEnds) {
  setProperty("qast.media.statistics", "1");
  LogCapture log;
  stats->start();
  ASSERT_EQ(threadCount(), baseline + 1);
  // A second start re-reads nothing: stop still sees the switch on.
  setProperty("qast.media.statistics", "0");
  stats->start();
  EXPECT_EQ(threadCount(), baseline + 1);
  EXPECT_EQ(log.count(ANDROID_LOG_DEBUG, kTag, "starting..."), 1u);
  stats->stop();
  EXPECT_TRUE(threadCountReaches(baseline));

  // And a new start runs the thread again.
  setProperty("qast.media.statistics", "1");
  stats->start();
  EXPECT_EQ(threadCount(), baseline + 1);
  stats->stop();
  EXPECT_EQ(log.count(ANDROID_LOG_DEBUG, kTag, "starting..."), 2u);
  EXPECT_EQ(log.count(ANDROID_LOG_DEBUG, kTag, "Exiting...\n"), 2u);
}

TEST_F(QastStatsTest, StopRightAfterStartNeverHangs) {
  setProperty("qast.media.statistics", "1");
  auto t0 = std::chrono::steady_clock::now();
  // Aims at stops that arrive before the new thread first waits. Were each round to sit out a
  // reporting period of about two seconds, 200 rounds would take some 400 seconds, far over the
  // limit below.
  for (int i = 0; i < 200; ++i) {
    stats->start();
    stats->stop();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
  EXPECT_TRUE(threadCountReaches(baseline));
}

TEST_F(QastStatsTest, PeriodicReportsAndVerboseSwitchedWhileRunning) {
  setProperty("qast.media.statistics", "1");
  LogCapture log;
  auto t0 = std::chrono::steady_clock::now();
  stats->start();
  stats->updateOutputFPS(2000000);
  EXPECT_EQ(countPrefix(log, "Output Frame Delta"), 0u);

  // Read again at the end of every round.
  setProperty("qast.media.statistics.verbose", "1");
  ASSERT_TRUE(log.waitFor(
      [](const LogLine& l) { return l.tag == kTag && startsWith(l.text, "--- Elapsed Time"); },
      5 * kSecond));
  stats->updateOutputFPS(2000000);
  EXPECT_EQ(log.count(ANDROID_LOG_DEBUG, kTag, "Output Frame Delta: 2.00 millis"), 1u);

  // Half a second past the first report at about 2.0 s and well before the next at about 4.0 s, so
  // stop writes the second report for a short period.
  std::this_thread::sleep_until(t0 + std::chrono::milliseconds(2500));
  stats->stop();
  std::vector<std::string> reports;
  for (const std::string& t : texts(log)) {
    if (startsWith(t, "--- Elapsed Time")) reports.push_back(t);
  }
  ASSERT_EQ(reports.size(), 2u) << ::testing::PrintToString(reports);
  EXPECT_TRUE(startsWith(reports[0], "--- Elapsed Time: 2.0")) << reports[0];
  EXPECT_TRUE(startsWith(reports[1], "--- Elapsed Time: 0.")) << reports[1];
  // One sample in each period.
  EXPECT_EQ(countPrefix(log, "Output FPS (millis): samples=1, min=2.00, max=2.00"), 2u);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST_F(QastStatsTest, LoadingTheLibraryStartsNoThread) {
  // A second, private copy of the library runs its static constructors anew.
  Dl_info info;
  // Finds the file that holds getInstance, so the very library under test is loaded again. dladdr
  // returns zero on failure.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&QastStats::getInstance), &info), 0);
  int before = threadCount();
  // A plain dlopen of this path would hand back the copy already loaded and run no constructors; a
  // new link-map namespace forces a separate one.
  void* handle = dlmopen(LM_ID_NEWLM, info.dli_fname, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  EXPECT_EQ(threadCount(), before);
  typedef QastStats* (*GetInstance)();
  // dlsym needs the mangled name, here norla::qast::QastStats::getInstance() without parameters.
  // Renaming a namespace, the class or the method means changing this string.
  auto getInstance =
      reinterpret_cast<GetInstance>(dlsym(handle, "_ZN5norla4qast9QastStats11getInstanceEv"));
  ASSERT_NE(getInstance, nullptr);
  QastStats* other = getInstance();
  EXPECT_NE(other, nullptr);
  // A different address proves that the private copy answered.
  EXPECT_NE(other, stats);
  EXPECT_EQ(threadCount(), before);
  dlclose(handle);
}
#endif

}  // namespace
}  // namespace qast
}  // namespace norla
