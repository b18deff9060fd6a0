// Checks the log threshold, the capture of log lines and the CHECK macros. The threshold outlives
// the test that sets it, so that test puts it back before it ends. Captures are local to a test
// and are queried by level, tag and text, and the tag defined here is the one those queries
// expect. Failing checks abort the process, so they run inside death tests.
#define LOG_TAG "LogCheckTest"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <thread>

#include <utils/Check.h>
#include <utils/Errors.h>
#include <utils/Log.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/LogLevel.h>

namespace android {
namespace {

// Logs during static initialization, when globals of other source files may not be constructed
// yet, so logging must work without relying on them.
struct StaticLogger {
  StaticLogger() { ALOGI("logged from a static constructor"); }
} gStaticLogger;

// The method named stores the compiler's spelling of its own signature, return type included, for
// a test to inspect.
struct Fixture {
  status_t method(int) { return OK; }
  std::string signature;
  status_t named(int) {
    signature = __PRETTY_FUNCTION__;
    return OK;
  }
};

TEST(LogTest, AProgramSetsTheThresholdOfStandardError) {
  EXPECT_EQ(testing::logPriorityOf('V'), ANDROID_LOG_VERBOSE);
  EXPECT_EQ(testing::logPriorityOf('d'), ANDROID_LOG_DEBUG);
  EXPECT_EQ(testing::logPriorityOf('I'), ANDROID_LOG_INFO);
  EXPECT_EQ(testing::logPriorityOf('w'), ANDROID_LOG_WARN);
  EXPECT_EQ(testing::logPriorityOf('E'), ANDROID_LOG_ERROR);
  EXPECT_EQ(testing::logPriorityOf('x'), -1);
  EXPECT_EQ(testing::logPriorityOf('\0'), -1);
  // The threshold is inclusive: with ERROR set, WARN is dropped and ERROR still passes.
  testing::setLogThreshold(ANDROID_LOG_ERROR);
  EXPECT_FALSE(log_is_loggable(ANDROID_LOG_WARN));
  EXPECT_TRUE(log_is_loggable(ANDROID_LOG_ERROR));
  {
    // A capture still sees every line from debug up.
    testing::LogCapture capture;
    EXPECT_TRUE(log_is_loggable(ANDROID_LOG_DEBUG));
  }
  testing::setLogThreshold(ANDROID_LOG_VERBOSE);
  EXPECT_TRUE(log_is_loggable(ANDROID_LOG_VERBOSE));
  // Back to what the environment gave, for the tests that follow.
  const char* level = getenv("QAST_LOG_LEVEL");
  // Only the first character counts, so "debug" selects ANDROID_LOG_DEBUG. An unset variable or an
  // unknown letter gives -1, which becomes INFO on the next line.
  int priority = level != nullptr ? testing::logPriorityOf(level[0]) : -1;
  testing::setLogThreshold(priority < 0 ? ANDROID_LOG_INFO : priority);
}

TEST(LogTest, CapturedLinesCarryLevelTagAndExactText) {
  testing::LogCapture capture;
  ALOGD("debug %d", 1);
  ALOGI("Exiting...\n");
  ALOGW("warn");
  ALOGE("error %s", "x");
  ALOGV("never compiled in");
  auto lines = capture.lines();
  // Five calls give four lines, because the verbose one leaves nothing.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].level, ANDROID_LOG_DEBUG);
  EXPECT_EQ(lines[0].tag, "LogCheckTest");
  EXPECT_EQ(lines[0].text, "debug 1");
  EXPECT_EQ(lines[1].text, "Exiting...\n");
  EXPECT_EQ(lines[2].level, ANDROID_LOG_WARN);
  EXPECT_EQ(lines[3].level, ANDROID_LOG_ERROR);
  EXPECT_LT(lines[0].sequence, lines[3].sequence);
  // The whole text must match, trailing newline included; the same words without it count as zero.
  EXPECT_EQ(capture.count(ANDROID_LOG_INFO, "LogCheckTest", "Exiting...\n"), 1u);
  EXPECT_EQ(capture.count(ANDROID_LOG_INFO, "LogCheckTest", "Exiting..."), 0u);

  std::thread later([] { ALOGI("from another thread"); });
  EXPECT_TRUE(capture.waitFor(ANDROID_LOG_INFO, "LogCheckTest", "from another thread", 5000000000LL));
  // The wait can end before the thread has finished, and destroying a joinable std::thread would
  // terminate the program.
  later.join();
  EXPECT_FALSE(capture.waitFor(ANDROID_LOG_INFO, "LogCheckTest", "absent", 10000000));
}

TEST(LogTest, PrettyFunctionNamesThePlatformStatusType) {
  Fixture f;
  f.named(0);
  EXPECT_THAT(f.signature, ::testing::StartsWith("android::status_t "));
}

// The failing statement runs in a child process whose error output is matched against the pattern.
// The pattern accepts any line number but fixes the path, so moving the file means changing it.
TEST(CheckDeathTest, CheckNamesPathExpressionAndAborts) {
  EXPECT_DEATH(CHECK(1 == 2), "tests/platform/utils/LogCheckTest.cpp:[0-9]+ CHECK\\(1 == 2\\) failed\\.");
}

TEST(CheckDeathTest, CheckEqPrintsBothValues) {
  EXPECT_DEATH(CHECK_EQ(3, 4), "CHECK_EQ\\(3, 4\\) failed: 3 vs\\. 4");
  EXPECT_DEATH(CHECK_NE(5, 5), "CHECK_NE\\(5, 5\\) failed: 5 vs\\. 5");
}

TEST(CheckTest, OperandsAreEvaluatedOnce) {
  int a = 0;
  int b = 0;
  CHECK(++a == 1);
  // Here a becomes 2 and b becomes 1, so 2 == 1 + 1. The next check compares 3 with 2. A macro
  // that evaluated an operand twice would change these totals.
  CHECK_EQ(++a, ++b + 1);
  CHECK_NE(++a, ++b);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 2);
}

}  // namespace
}  // namespace android
