#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <utils/Log.h>
#include <utils/RefBase.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>
#include <utils/testing/Time.h>

#include "media/IVideoConfig.h"
#include "media/QastMediaInterface.h"

namespace norla {
namespace qast {
namespace {

using android::ANDROID_LOG_INFO;
using android::sp;
using android::testing::LogCapture;
using android::testing::setProperty;

const char kTag[] = "QastMediaInterface";
const int64_t kMs = 1000000LL;

class RecordingVideoConfig : public IVideoConfig {
 public:
  android::status_t setVideoBitrate(int bps) override {
    std::lock_guard<std::mutex> l(lock);
    calls.push_back(bps);
    return result;
  }
  std::vector<int> takeCalls() {
    std::lock_guard<std::mutex> l(lock);
    std::vector<int> out;
    out.swap(calls);
    return out;
  }

  std::mutex lock;
  std::vector<int> calls;
  android::status_t result = 0;
};

class QastMediaInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { link = new QastMediaInterface(&config); }

  void enableAndConfigure(uint32_t w = 1280, uint32_t h = 720, uint32_t fps = 30) {
    setProperty("qast.abr.enable", "true");
    link->start();
    link->updateConfiguration(w, h, fps);
  }

  // The send queue's report after a packet, then the writer's request.
  void suggest(int bps) {
    int initial = 0;
    link->safeReclaim(1316, 0, bps, initial);
    link->updateTransportFlowControl();
  }

  RecordingVideoConfig config;
  sp<QastMediaInterface> link;
};

TEST_F(QastMediaInterfaceTest, BitrateLimitByPictureSizeAndFrameRate) {
  struct Case {
    int w, h, fps, rate;
  } cases[] = {
      {320, 240, 30, 2000000},     {320, 240, 60, 2000000},      {76801, 1, 30, 4000000},
      {640, 480, 30, 4000000},     {640, 480, 60, 4000000},      {307201, 1, 60, 6000000},
      {1024, 608, 60, 6000000},    {622593, 1, 30, 6000000},     {622593, 1, 60, 10000000},
      {1280, 720, 30, 6000000},    {1280, 720, 31, 10000000},    {1280, 720, 60, 10000000},
      {1280, 736, 60, 10000000},   {942081, 1, 30, 9000000},     {1920, 1080, 30, 9000000},
      {1920, 1080, 60, 16000000},  {65535, 65535, 60, 16000000}, {0, 0, 0, 2000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(link->getBitrate(c.w, c.h, c.fps), c.rate) << c.w << "x" << c.h << "@" << c.fps;
  }
}

struct Step {
  int64_t advanceMs;  // monotonic time moved forward before the suggestion
  int suggestion;
  int applied;  // the rate given to the encoder, 0 for none
};

struct Sequence {
  const char* name;
  android::status_t encoderResult;
  std::vector<Step> steps;
};

TEST_F(QastMediaInterfaceTest, BitrateDecisions) {
  const Sequence sequences[] = {
      {"a first change is applied at once, then the 5% deadband holds",
       0,
       {{0, 5800000, 5800000}, {0, 5600000, 0}, {100, 5510001, 0}}},
      {"lowering waits until one second has accumulated",
       0,
       {{0, 5800000, 5800000},
        {500, 4000000, 0},
        {600, 4000000, 4000000},
        {2000, 3810000, 0},
        {0, 3790000, 3790000}}},
      {"raising waits five seconds and climbs by a tenth of the suggestion",
       0,
       {{0, 4000000, 4000000}, {4900, 6000000, 0}, {200, 6000000, 4600000}}},
      {"a raise past the limit sets the limit",
       0,
       {{0, 5500000, 5500000}, {5100, 6000000, 6000000}}},
      {"never below 2 Mbit/s",
       0,
       {{0, 4000000, 4000000}, {1100, 1000000, 2000000}}},
      {"suggestions outside 0 to the limit change nothing",
       0,
       {{0, 6000001, 0}, {0, -5, 0}, {0, 5800000, 5800000}}},
      {"an applied change restarts the wait",
       0,
       {{0, 5000000, 5000000}, {0, 4000000, 0}}},
      {"a failing encoder keeps the accumulated time",
       -1,
       {{0, 5000000, 5000000}, {0, 4000000, 4000000}}},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.name);
    config.takeCalls();
    link = new QastMediaInterface(&config);
    config.result = s.encoderResult;
    enableAndConfigure();
    for (size_t i = 0; i < s.steps.size(); ++i) {
      const Step& step = s.steps[i];
      android::testing::advanceMonotonicTime(step.advanceMs * kMs);
      suggest(step.suggestion);
      std::vector<int> expected;
      if (step.applied) expected.push_back(step.applied);
      EXPECT_EQ(config.takeCalls(), expected) << "step " << i + 1;
    }
  }
}

TEST_F(QastMediaInterfaceTest, NothingIsDecidedBeforeTheFirstReport) {
  enableAndConfigure();
  android::testing::advanceMonotonicTime(2000 * kMs);
  link->updateTransportFlowControl();
  link->updateTransportFlowControl();
  EXPECT_TRUE(config.takeCalls().empty());
  suggest(5800000);
  EXPECT_EQ(config.takeCalls(), std::vector<int>{5800000});
}

TEST_F(QastMediaInterfaceTest, NoSuggestionActsBeforeConfigurationOrAfterStop) {
  setProperty("qast.abr.enable", "true");
  link->start();
  for (int bps : {0, 1, 2000000, 5800000}) suggest(bps);
  EXPECT_TRUE(config.takeCalls().empty());

  link->updateConfiguration(1280, 720, 30);
  link->stop();
  EXPECT_TRUE(link->isEnabled());
  android::testing::advanceMonotonicTime(6000 * kMs);
  for (int bps : {5800000, 2000000, 6000000}) suggest(bps);
  EXPECT_TRUE(config.takeCalls().empty());
}

TEST_F(QastMediaInterfaceTest, ReportsAccumulateUntilConsumed) {
  enableAndConfigure(1920, 1080, 60);
  int initial = 0;
  link->safeReclaim(100, 7, 15000000, initial);
  EXPECT_EQ(initial, 16000000);
  link->safeReclaim(250, 9, 14000000, initial);
  int credits = 0, suggested = 0;
  EXPECT_EQ(link->safeConsume(credits, suggested), 350);
  EXPECT_EQ(credits, 9);
  EXPECT_EQ(suggested, 14000000);
  // The report stays; only the octets start again from zero.
  EXPECT_EQ(link->safeConsume(credits, suggested), 0);
  EXPECT_EQ(suggested, 14000000);

  link->addFrame(false, 1000);
  link->addFrame(false, 24);
  EXPECT_EQ(link->addedFrames(), 2);
  EXPECT_EQ(link->addedBytes(), 1024);
}

TEST_F(QastMediaInterfaceTest, InitialBitrateBeforeConfigurationIsSixMegabits) {
  setProperty("qast.abr.enable", "true");
  link->start();
  int initial = 0;
  link->safeReclaim(0, 0, 1, initial);
  EXPECT_EQ(initial, 6000000);
}

TEST_F(QastMediaInterfaceTest, SwitchMustBeExactlyTrue) {
  for (const char* value : {static_cast<const char*>(nullptr), "True", "1", "false", "true "}) {
    SCOPED_TRACE(value ? value : "(unset)");
    android::testing::clearProperties();
    if (value) setProperty("qast.abr.enable", value);
    LogCapture log;
    link = new QastMediaInterface(&config);
    link->start();
    EXPECT_FALSE(link->isEnabled());
    EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "QastMediaController is not enabled"), 1u);

    link->updateConfiguration(1280, 720, 30);
    EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "width =1280, height = 720, fps = 30"), 1u);
    int initial = 12345;
    link->safeReclaim(100, 1, 5000000, initial);
    EXPECT_EQ(initial, 12345);
    int credits = -7, suggested = -8;
    EXPECT_EQ(link->safeConsume(credits, suggested), 0);
    EXPECT_EQ(credits, -7);
    EXPECT_EQ(suggested, -8);
    link->addFrame(false, 100);
    EXPECT_EQ(link->addedFrames(), 0);
    link->updateTransportFlowControl();
    EXPECT_TRUE(config.takeCalls().empty());
    for (const auto& l : log.lines()) {
      EXPECT_NE(l.text.rfind("mBitrateLimit", 0), 0u) << l.text;
    }
  }
}

TEST_F(QastMediaInterfaceTest, LogsItsEntriesAndConfiguration) {
  LogCapture log;
  sp<QastMediaInterface> other = new QastMediaInterface(&config);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag,
                      "norla::qast::QastMediaInterface::QastMediaInterface(norla::qast::"
                      "IVideoConfig*) entry"),
            1u);
  setProperty("qast.abr.enable", "true");
  other->start();
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "QastMediaController is enabled"), 1u);
  other->updateConfiguration(1920, 1080, 60);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "width =1920, height = 1080, fps = 60"), 1u);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "mBitrateLimit = 16000000, mInitialBitrate = 16000000"),
            1u);
  other->stop();
  other.clear();
  size_t entries = 0;
  for (const auto& l : log.lines()) {
    if (l.tag == kTag && l.text.size() > 6 && l.text.compare(l.text.size() - 6, 6, " entry") == 0)
      ++entries;
  }
  // Constructor, start, stop and destructor.
  EXPECT_EQ(entries, 4u);
}

TEST_F(QastMediaInterfaceTest, ReportsAndDecisionsFromSeveralThreads) {
  enableAndConfigure();
  std::atomic<bool> done{false};
  std::thread queue([&] {
    int initial = 0;
    int rate = 2000000;
    while (!done.load()) {
      link->safeReclaim(1316, 3, rate, initial);
      rate = rate >= 6000000 ? 2000000 : rate + 250000;
    }
  });
  std::vector<std::thread> writers;
  for (int i = 0; i < 2; ++i) {
    writers.emplace_back([&] {
      while (!done.load()) {
        link->addFrame(false, 100);
        link->updateTransportFlowControl();
        android::testing::advanceMonotonicTime(10 * kMs);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  done = true;
  queue.join();
  for (std::thread& t : writers) t.join();
  for (int bps : config.takeCalls()) {
    EXPECT_GE(bps, 2000000);
    EXPECT_LE(bps, 6000000);
  }
  EXPECT_GT(link->addedFrames(), 0);
}

}  // namespace
}  // namespace qast
}  // namespace norla
