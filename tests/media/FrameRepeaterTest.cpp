#include <gtest/gtest.h>

#include <mediafw/MediaErrors.h>
#include <mediafw/SurfaceMediaSource.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>
#include <utils/Errors.h>

#include "media/FrameRepeater.h"
#include "tests/support/MediaTestPeers.h"

namespace norla {
namespace qast {
namespace {

using android::sp;
using android::testing::SurfaceMediaSourceControl;
using Peer = FrameRepeaterTestPeer;

class FrameRepeaterTest : public ::testing::Test {
 protected:
  sp<FrameRepeater> repeater = new FrameRepeater(new SyncedClock, new Timestamper);
  sp<android::SurfaceMediaSource> source = new android::SurfaceMediaSource(64, 64);
};

TEST_F(FrameRepeaterTest, SourceChangesOnlyWhileStopped) {
  EXPECT_EQ(repeater->start(), android::UNKNOWN_ERROR);
  EXPECT_EQ(repeater->setSource(source), 0);
  EXPECT_EQ(repeater->start(), 0);
  EXPECT_TRUE(SurfaceMediaSourceControl::stateOf(source).started);

  sp<android::SurfaceMediaSource> other = new android::SurfaceMediaSource(32, 32);
  EXPECT_EQ(repeater->setSource(other), android::UNKNOWN_ERROR);
  EXPECT_EQ(Peer::source(repeater), source);

  EXPECT_EQ(repeater->stop(), 0);
  EXPECT_FALSE(SurfaceMediaSourceControl::stateOf(source).started);
  EXPECT_EQ(repeater->setSource(other), 0);
  EXPECT_EQ(Peer::source(repeater), other);
  EXPECT_EQ(repeater->setSource(nullptr), 0);
  EXPECT_EQ(Peer::source(repeater), nullptr);
}

TEST_F(FrameRepeaterTest, FailedSourceStartLeavesItStopped) {
  SurfaceMediaSourceControl::failStart(-5);
  sp<android::SurfaceMediaSource> failing = new android::SurfaceMediaSource(64, 64);
  ASSERT_EQ(repeater->setSource(failing), 0);
  EXPECT_EQ(repeater->start(), -5);
  // Not started, so the source may still change.
  EXPECT_EQ(repeater->setSource(source), 0);
}

TEST_F(FrameRepeaterTest, CountsAnnouncedFramesAndHandsOutNoneYet) {
  for (int i = 0; i < 3; ++i) repeater->onFrameAvailable();
  EXPECT_EQ(Peer::framesAvailable(repeater), 3);
  EXPECT_EQ(repeater->getFormat(), nullptr);
  ASSERT_EQ(repeater->setSource(source), 0);
  EXPECT_NE(repeater->getFormat(), nullptr);
  android::MediaBuffer* buffer = reinterpret_cast<android::MediaBuffer*>(1);
  EXPECT_EQ(repeater->read(&buffer), android::ERROR_END_OF_STREAM);
  EXPECT_EQ(buffer, nullptr);
}

TEST_F(FrameRepeaterTest, ReleaseStopsAStartedSource) {
  ASSERT_EQ(repeater->setSource(source), 0);
  ASSERT_EQ(repeater->start(), 0);
  repeater.clear();
  EXPECT_FALSE(SurfaceMediaSourceControl::stateOf(source).started);
  EXPECT_EQ(SurfaceMediaSourceControl::stateOf(source).stopCount, 1);
}

}  // namespace
}  // namespace qast
}  // namespace norla
