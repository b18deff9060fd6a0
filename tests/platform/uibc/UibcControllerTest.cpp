/*
 * Drives a UibcController through starts, a stop and destruction, then compares what UibcRecorder
 * noted with the expected order. The recorder is static state: results and delays are set through
 * it before a start, and events and counts are read back from it. When both tests run in one
 * process, the second needs the reset that ends the first, since it expects one start and an OK
 * result.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <rtsp/QastRtspTypes.h>
#include <uibc/UibcController.h>
#include <uibc/testing/UibcRecorder.h>

namespace android {
namespace {

using testing::UibcEvent;
using testing::UibcRecorder;

TEST(UibcControllerTest, RecordsConstructionStartsAndStopsInOrder) {
  norla::qast::QastUibcCaps caps;
  // Neighbouring bytes differ, from 0xF0 down to 0xE1 at index 15, so a shifted or cut copy fails
  // the comparison below.
  for (size_t i = 0; i < sizeof(caps.data); ++i) caps.data[i] = uint8_t(0xF0 - i);
  sp<UibcController> controller = new UibcController;
  EXPECT_EQ(controller->start(String8("127.0.0.1"), caps), OK);
  controller->stop();
  UibcRecorder::setStartResult(-5);
  EXPECT_EQ(controller->start(String8("host"), caps), -5);
  // Drops the only strong reference, so the destruction is on record before the events are read.
  controller.clear();

  std::vector<UibcEvent> events = UibcRecorder::events();
  ASSERT_EQ(events.size(), 5u);
  const UibcEvent::Kind kinds[] = {UibcEvent::kConstructed, UibcEvent::kStarted,
                                   UibcEvent::kStopped, UibcEvent::kStarted,
                                   UibcEvent::kDestroyed};
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, kinds[i]);
    EXPECT_EQ(events[i].controller, events[0].controller);
    if (i > 0) {
      EXPECT_LT(events[i - 1].sequence, events[i].sequence);
    }
  }
  EXPECT_EQ(events[1].host, "127.0.0.1");
  EXPECT_EQ(events[1].result, OK);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(events[1].caps[i], uint8_t(0xF0 - i));
  EXPECT_EQ(events[3].host, "host");
  EXPECT_EQ(events[3].result, -5);
  EXPECT_EQ(UibcRecorder::count(UibcEvent::kStarted), 2u);
  EXPECT_TRUE(UibcRecorder::waitFor(UibcEvent::kDestroyed, 1, 1000000));

  UibcRecorder::reset();
  EXPECT_TRUE(UibcRecorder::events().empty());
}

// The start is recorded when it returns, after its delay.
TEST(UibcControllerTest, StartDelay) {
  // The delay is in nanoseconds: 50000000 is the 50 ms used as lower bound below. No upper bound
  // is checked, so a slow machine does not fail the test.
  UibcRecorder::setStartDelay(50000000);
  sp<UibcController> controller = new UibcController;
  auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(controller->start(String8("h"), norla::qast::QastUibcCaps()), OK);
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(50));
  EXPECT_EQ(UibcRecorder::count(UibcEvent::kStarted), 1u);
}

}  // namespace
}  // namespace android
