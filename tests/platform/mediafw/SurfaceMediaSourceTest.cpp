#include <gtest/gtest.h>

#include <graphics/IGraphicBufferProducer.h>
#include <mediafw/MediaErrors.h>
#include <mediafw/MetaData.h>
#include <mediafw/SurfaceMediaSource.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>

namespace android {
namespace {

using testing::SurfaceMediaSourceControl;

class CountingListener : public SurfaceMediaSource::FrameAvailableListener {
 public:
  void onFrameAvailable() override {}
};

TEST(SurfaceMediaSourceTest, FormatProducerAndStates) {
  sp<SurfaceMediaSource> source = new SurfaceMediaSource(1280, 720);
  EXPECT_EQ(SurfaceMediaSourceControl::lastCreated(), source);
  EXPECT_EQ(SurfaceMediaSourceControl::createdCount(), 1u);

  sp<MetaData> format = source->getFormat();
  int32_t width = 0, height = 0, type = 0;
  EXPECT_TRUE(format->findInt32(kKeyWidth, &width));
  EXPECT_TRUE(format->findInt32(kKeyHeight, &height));
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  EXPECT_FALSE(format->findInt32(FOURCC('s', 'r', 'c', 'T'), &type));

  sp<IGraphicBufferProducer> producer = source->getProducer();
  ASSERT_NE(producer, nullptr);
  EXPECT_EQ(source->getProducer(), producer);
  EXPECT_NE(sp<SurfaceMediaSource>(new SurfaceMediaSource(1, 1))->getProducer(), producer);

  EXPECT_EQ(source->start(), OK);
  EXPECT_TRUE(SurfaceMediaSourceControl::stateOf(source).started);
  MediaBuffer* buffer = reinterpret_cast<MediaBuffer*>(1);
  EXPECT_EQ(source->read(&buffer), ERROR_END_OF_STREAM);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(source->stop(), OK);
  EXPECT_EQ(source->stop(), OK);
  testing::SurfaceMediaSourceState state = SurfaceMediaSourceControl::stateOf(source);
  EXPECT_FALSE(state.started);
  EXPECT_EQ(state.startCount, 1);
  EXPECT_EQ(state.stopCount, 2);
}

TEST(SurfaceMediaSourceTest, ListenerIsHeldUntilCleared) {
  sp<SurfaceMediaSource> source = new SurfaceMediaSource(640, 480);
  sp<CountingListener> listener = new CountingListener;
  source->setFrameAvailableListener(listener);
  EXPECT_TRUE(SurfaceMediaSourceControl::stateOf(source).hasListener);
  EXPECT_EQ(SurfaceMediaSourceControl::listenerOf(source), listener);
  EXPECT_EQ(listener->getStrongCount(), 2);
  source->setFrameAvailableListener(nullptr);
  EXPECT_FALSE(SurfaceMediaSourceControl::stateOf(source).hasListener);
  EXPECT_EQ(SurfaceMediaSourceControl::listenerOf(source), nullptr);
  EXPECT_EQ(listener->getStrongCount(), 1);
}

TEST(SurfaceMediaSourceTest, FailStartAppliesToSourcesCreatedNext) {
  sp<SurfaceMediaSource> before = new SurfaceMediaSource(16, 16);
  SurfaceMediaSourceControl::failStart(-12);
  sp<SurfaceMediaSource> after = new SurfaceMediaSource(16, 16);
  EXPECT_EQ(before->start(), OK);
  EXPECT_EQ(after->start(), -12);
  EXPECT_FALSE(SurfaceMediaSourceControl::stateOf(after).started);
  EXPECT_EQ(SurfaceMediaSourceControl::stateOf(after).startCount, 1);
}

TEST(SurfaceMediaSourceTest, LastCreatedDoesNotKeepTheSourceAlive) {
  sp<SurfaceMediaSource> source = new SurfaceMediaSource(16, 16);
  wp<SurfaceMediaSource> weak = source;
  source.clear();
  EXPECT_EQ(weak.promote(), nullptr);
  EXPECT_EQ(SurfaceMediaSourceControl::lastCreated(), nullptr);
}

}  // namespace
}  // namespace android
