#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <edid/testing/EdidRecorder.h>
#include <frameserver/FrameInfo.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>
#include <rtsp/IRenegotiationProvider.h>
#include <utils/Log.h>
#include <utils/String16.h>
#include <utils/testing/LogCapture.h>

#include "media/IQastMediaListener.h"
#include "media/QastMediaPipeline.h"
#include "tests/support/ProcessState.h"
#include "tests/platform/edid/EdidSamples.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/SessionTestPeer.h"

namespace norla {
namespace qast {
namespace {

using android::ANDROID_LOG_ERROR;
using android::ANDROID_LOG_INFO;
using android::ANDROID_LOG_WARN;
using android::sp;
using android::testing::LogCapture;
using android::testing::SurfaceMediaSourceControl;
using android::testing::SurfaceMediaSourceState;
using qast_test::eventually;
using qast_test::sampleEdid;

const char kTag[] = "QastMediaPipeline";

class NullMediaListener : public IQastMediaListener {
 public:
  void onMediaError(QastMediaError) override {}
};

class FixedProvider : public IRenegotiationProvider {
 public:
  VideoFormat renegotiateFormat(VideoFormat format) override { return format; }
  sp<IFormatChangeListener> selectCodec(VideoFormat) override { return nullptr; }
};

class QastMediaPipelineTest : public ::testing::Test {
 protected:
  QastMediaPipelineTest()
      : pipeline(new QastMediaPipeline(android::String16("com.example.cast"))),
        listener(new NullMediaListener),
        provider(new FixedProvider),
        edid(sampleEdid()) {}

  QastRtspSinkInfo sinkInfo() const { return qast_test::sampleSinkInfo(edid); }
  android::status_t init(const QastRtspSinkInfo& info) {
    return pipeline->init(info, listener, provider, &surfaceInfo);
  }
  size_t count(int level, const std::string& text) const { return log.count(level, kTag, text); }

  LogCapture log;
  sp<QastMediaPipeline> pipeline;
  sp<NullMediaListener> listener;
  sp<FixedProvider> provider;
  std::vector<uint8_t> edid;
  QastMediaSurfaceInfo surfaceInfo;
};

TEST_F(QastMediaPipelineTest, LivesWithItsLooper) {
  ASSERT_TRUE(eventually([] { return qast_test::threadsNamed("qast_handler") == 1; }));
  EXPECT_EQ(count(ANDROID_LOG_INFO, "constructor"), 1u);
  pipeline.clear();
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Destructor ~QastMediaPipeline()"), 1u);
  EXPECT_TRUE(eventually([] { return qast_test::threadsNamed("qast_handler") == 0; }));
}

TEST_F(QastMediaPipelineTest, InitRejectsABadSinkRecord) {
  struct Case {
    const char* sinkIp;
    uint32_t rtpPort;
    const char* log;
  };
  const Case cases[] = {
      {"", 19000, "sink Ip address is NULL"},
      {"127.0.0.1", 0, "rtp port has invalid value 0"},
      {"127.0.0.1", 65536, "rtp port has invalid value 65536"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    QastRtspSinkInfo info = sinkInfo();
    info.sinkIp = c.sinkIp;
    info.sinkRtpPort = c.rtpPort;
    EXPECT_EQ(init(info), android::BAD_VALUE);
    EXPECT_EQ(count(ANDROID_LOG_ERROR, c.log), 1u);
    EXPECT_FALSE(QastMediaPipelineTestPeer::initialized(pipeline));
    EXPECT_EQ(SurfaceMediaSourceControl::createdCount(), 0u);
  }
  // Nothing the failed init would have made is used.
  EXPECT_EQ(pipeline->start(), android::NO_INIT);
  EXPECT_EQ(pipeline->stop(), 0);
  EXPECT_EQ(pipeline->uninit(), 0);
}

TEST_F(QastMediaPipelineTest, RtcpPortsFollowTheRecordAndItsRule) {
  struct Case {
    uint32_t local;
    uint32_t sink;
    uint32_t rule;
    const char* log;
  };
  const Case cases[] = {
      {19100, 0, 1, "Local RTCP port set to 19100, sink RTCP port set to 19001"},
      {19100, 0, 0, "Local RTCP port set to 19100, sink RTCP port set to 0"},
      {19100, 0, 2, "Local RTCP port set to 19100, sink RTCP port set to 0"},
      {19100, 19500, 1, "Local RTCP port set to 19100, sink RTCP port set to 19500"},
      {19100, 65536, 1, "Local RTCP port set to 19100, sink RTCP port set to 19001"},
      {0, 65535, 0, "Local RTCP port set to 0, sink RTCP port set to 65535"},
      {65536, 1, 0, "Local RTCP port set to 0, sink RTCP port set to 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    QastRtspSinkInfo info = sinkInfo();
    info.localRtcpPort = c.local;
    info.sinkRtcpPort = c.sink;
    info.rtcpPortRule = c.rule;
    size_t before = count(ANDROID_LOG_INFO, c.log);
    EXPECT_EQ(init(info), 0);
    EXPECT_EQ(count(ANDROID_LOG_INFO, c.log), before + 1);
  }
}

TEST_F(QastMediaPipelineTest, FrameRateIsRoundedToWholeFrames) {
  struct Case {
    uint32_t num;
    uint32_t den;
    uint32_t fps;
  };
  const Case cases[] = {
      {30000, 1001, 30}, {24, 1, 24}, {0, 0, 1}, {1, 2, 1}, {60000, 1001, 60},
      {0, 1, 1},         {59, 2, 30}, {5, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den));
    QastRtspSinkInfo info = sinkInfo();
    info.fpsNum = c.num;
    info.fpsDen = c.den;
    ASSERT_EQ(init(info), 0);
    EXPECT_EQ(QastMediaPipelineTestPeer::frameRate(pipeline), c.fps);
  }
}

TEST_F(QastMediaPipelineTest, EdidIsParsedForTheLogOnly) {
  std::vector<uint8_t> baseOnly = qast_test::baseBlock();
  std::vector<uint8_t> badHeader = edid;
  badHeader[0] = 0x01;
  struct Case {
    const char* name;
    const std::vector<uint8_t>* bytes;
    std::vector<std::string> logs;  // "!" before a line that must not appear
  };
  const std::string name = std::string("Edid parser returned product name = ") +
                           qast_test::kSampleProductName;
  const Case cases[] = {
      {"sample", &edid, {"edid size is 256", name, "Edid Speaker Allocation map is 0x17f"}},
      {"base block only", &baseOnly,
       {"edid size is 128", name, "!Edid Speaker Allocation map is 0x17f"}},
      {"bad header", &badHeader, {"edid size is 256", "!" + name, "Failed to setEdid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    QastRtspSinkInfo info = sinkInfo();
    info.edid = c.bytes->data();
    info.edidLength = uint16_t(c.bytes->size());
    EXPECT_EQ(init(info), 0);
    EXPECT_EQ(android::testing::lastGivenEdid(), *c.bytes);
    for (const std::string& line : c.logs) {
      if (line[0] == '!') {
        EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, line.substr(1)), 0u) << line;
      } else {
        int level = line == "Failed to setEdid" ? ANDROID_LOG_ERROR : ANDROID_LOG_INFO;
        EXPECT_EQ(log.count(level, kTag, line), 1u) << line;
      }
    }
  }
  // Without an EDID there is nothing to parse.
  size_t calls = android::testing::setEdidCallCount();
  QastRtspSinkInfo info = sinkInfo();
  info.edid = nullptr;
  info.edidLength = 0;
  EXPECT_EQ(init(info), 0);
  EXPECT_EQ(count(ANDROID_LOG_INFO, "edid size is 0"), 1u);
  EXPECT_EQ(android::testing::setEdidCallCount(), calls);
}

TEST_F(QastMediaPipelineTest, InitHandsOutTheSurfaceOfItsSource) {
  ASSERT_EQ(init(sinkInfo()), 0);
  EXPECT_EQ(count(ANDROID_LOG_INFO, "width = 1280, height = 720"), 1u);
  sp<android::SurfaceMediaSource> source = SurfaceMediaSourceControl::lastCreated();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source, QastMediaPipelineTestPeer::surfaceSource(pipeline));
  SurfaceMediaSourceState state = SurfaceMediaSourceControl::stateOf(source);
  EXPECT_EQ(state.width, 1280u);
  EXPECT_EQ(state.height, 720u);
  EXPECT_EQ(surfaceInfo.producer, source->getProducer());
  EXPECT_EQ(surfaceInfo.width, 1280);
  EXPECT_EQ(surfaceInfo.height, 720);
  EXPECT_TRUE(QastMediaPipelineTestPeer::initialized(pipeline));
}

TEST_F(QastMediaPipelineTest, StartNeedsAGoodInitAndStopAndUninitAlwaysRun) {
  EXPECT_EQ(pipeline->start(), android::NO_INIT);
  EXPECT_EQ(count(ANDROID_LOG_ERROR, "Media pipeline is not initialized"), 1u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(pipeline->stop(), 0);
    EXPECT_EQ(pipeline->uninit(), 0);
  }

  int32_t listenerRefs = listener->getStrongCount();
  int32_t providerRefs = provider->getStrongCount();
  ASSERT_EQ(init(sinkInfo()), 0);
  EXPECT_GT(listener->getStrongCount(), listenerRefs);
  EXPECT_GT(provider->getStrongCount(), providerRefs);
  EXPECT_EQ(pipeline->start(), 0);
  EXPECT_TRUE(QastMediaPipelineTestPeer::started(pipeline));
  EXPECT_EQ(pipeline->stop(), 0);
  EXPECT_FALSE(QastMediaPipelineTestPeer::started(pipeline));
  EXPECT_EQ(pipeline->start(), 0);

  android::wp<android::SurfaceMediaSource> source = SurfaceMediaSourceControl::lastCreated();
  EXPECT_EQ(pipeline->uninit(), 0);
  EXPECT_FALSE(QastMediaPipelineTestPeer::started(pipeline));
  EXPECT_FALSE(QastMediaPipelineTestPeer::initialized(pipeline));
  EXPECT_EQ(source.promote(), nullptr);
  EXPECT_EQ(SurfaceMediaSourceControl::lastCreated(), nullptr);
  EXPECT_EQ(listener->getStrongCount(), listenerRefs);
  EXPECT_EQ(provider->getStrongCount(), providerRefs);
  EXPECT_EQ(pipeline->uninit(), 0);
  EXPECT_EQ(pipeline->start(), android::NO_INIT);
}

TEST_F(QastMediaPipelineTest, UninitStopsTheSurfaceSourceAndDropsItsListener) {
  ASSERT_EQ(init(sinkInfo()), 0);
  sp<android::SurfaceMediaSource> source = SurfaceMediaSourceControl::lastCreated();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(pipeline->uninit(), 0);
  SurfaceMediaSourceState state = SurfaceMediaSourceControl::stateOf(source);
  EXPECT_EQ(state.stopCount, 1);
  EXPECT_FALSE(state.started);
  EXPECT_FALSE(state.hasListener);
}

TEST_F(QastMediaPipelineTest, VideoRequestsBeforeTheEncoderExistChangeNothing) {
  ASSERT_EQ(init(sinkInfo()), 0);
  EXPECT_EQ(pipeline->requestIdrFrame(), android::NO_INIT);
  EXPECT_EQ(count(ANDROID_LOG_WARN, "Request IDR came, video encoder needs to be created first"),
            1u);
  IVideoConfig* config = pipeline.get();
  EXPECT_EQ(config->setVideoBitrate(4000000), 0);
  EXPECT_TRUE(log.waitFor(ANDROID_LOG_INFO, kTag, "Video encoder needs to be created first",
                          10000000000LL));
}

TEST_F(QastMediaPipelineTest, FrameCallbacksWithoutAVideoChain) {
  android::FrameInfo info;
  info.frameType = 1;
  info.width = 1280;
  info.height = 720;
  EXPECT_EQ(pipeline->frameTypeChanged(info), 0);
  EXPECT_EQ(pipeline->bufferInfoChanged(info), 0);
  EXPECT_EQ(pipeline->shutdownVideo(), 0);
  int out = 0;
  EXPECT_EQ(pipeline->onFramePrepare(1000, 1), android::INVALID_OPERATION);
  EXPECT_EQ(pipeline->onFrameReady(nullptr, android::HWC_BUFFER_HANDLE_PLAIN, 1000, 1),
            android::INVALID_OPERATION);
  EXPECT_EQ(pipeline->onFrameReady(nullptr, 1000, 1, 0, &out), android::INVALID_OPERATION);
}

}  // namespace
}  // namespace qast
}  // namespace norla
