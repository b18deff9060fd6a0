// The video chain as the frame server's format reports build it: the codec
// asked of the RTSP library, the encoder over the right source, the writer's
// video stream, and the frames forwarded to the current source.

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <frameserver/FrameInfo.h>
#include <frameserver/testing/ScriptedFrameServer.h>
#include <graphics/testing/GraphicsControl.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>
#include <rtsp/IRenegotiationProvider.h>
#include <rtsp/testing/ScriptedRtspBackend.h>
#include <utils/Log.h>
#include <utils/String16.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>
#include <videoencoder/testing/VideoEncoderControl.h>

#include "media/FrameListenerWorkaround.h"
#include "media/HwcVideoSource.h"
#include "media/IQastMediaListener.h"
#include "media/MetaDataKeys.h"
#include "media/QastMediaPipeline.h"
#include "media/RGBToNV12Converter.h"
#include "media/VAH264Encoder.h"
#include "support/edid/EdidSamples.h"
#include "tests/support/MediaTestPeers.h"
#include "tests/support/PipelineTestSupport.h"
#include "support/host/ProcessState.h"
#include "tests/support/ScriptedSource.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/SessionTestPeer.h"
#include "support/host/Sysroot.h"

namespace {

// Allocations of exactly this size made with nothrow new fail once, so the
// pipeline's handling of a component it cannot create can be seen.
std::atomic<size_t> gFailNothrowSize{0};

}  // namespace

// Replaces the nothrow form for the whole test binary. It forwards to the ordinary form, so the
// ordinary delete still matches the memory it returns.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  size_t armed = size;
  // The exchange overwrites its first argument when it fails, hence the local copy. On a match it
  // disarms in the same atomic step, so of several threads only one sees the failure. Zero means
  // disarmed, and without the size test a request for zero bytes would match it.
  if (size != 0 && gFailNothrowSize.compare_exchange_strong(armed, 0)) return nullptr;
  try {
    // The throwing form reports failure by exception, which must not leave a noexcept function or
    // the process would terminate.
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace norla {
namespace qast {
namespace {

using android::ANDROID_LOG_ERROR;
using android::ANDROID_LOG_INFO;
using android::ANDROID_LOG_WARN;
using android::FrameInfo;
using android::sp;
using android::testing::FrameServerCall;
using android::testing::FrameServerCounters;
using android::testing::LogCapture;
using android::testing::LogLine;
using android::testing::ScriptedFrameServer;
using norla::qast::testing::ScriptedFormatChangeListener;
using qast_test::eventually;
using qast_test::kWaitNs;

using Peer = QastMediaPipelineTestPeer;
using EncoderPeer = VAH264EncoderTestPeer;

const char kRenegotiation[] = "qast.video.renegotiation.enable";
const char kSlices[] = "qast.video.slices_per_picture";

// The RTSP library's side: records every request and answers with the
// scripted format and codec.
class ScriptedProvider : public IRenegotiationProvider {
 public:
  // Defaults that pass every check, with a valid rate and a known profile and level, so a test
  // changes just the fields it is about. Width and height are left out because selectCodec fills
  // them in.
  ScriptedProvider() {
    codec.fpsNum = 30;
    codec.fpsDen = 1;
    codec.profile = 1;
    codec.level = 16;
    codec.maxSlices = 4;
    codec.minSliceMbs = 10;
    codec.maxSliceMbs = 200;
    codec.frameDropSupported = 1;
  }

  VideoFormat renegotiateFormat(VideoFormat format) override {
    // Requests may arrive on another thread than the test's. The readers below take the same lock
    // and return copies, which the test can then walk without holding it.
    std::lock_guard<std::mutex> l(mLock);
    mRenegotiated.push_back(format);
    // Without a scripted reply the request is echoed, as if the library accepted the format
    // unchanged.
    return mHasReply ? mReply : format;
  }
  sp<IFormatChangeListener> selectCodec(VideoFormat format) override {
    std::lock_guard<std::mutex> l(mLock);
    // Recorded before the refusal below, so selected() also counts requests that got no listener.
    mSelected.push_back(format);
    if (mNullListener) return nullptr;
    // Works on a copy, so the size of one request never leaks into the scripted codec.
    SelectedCodec c = codec;
    // The codec takes the size asked for.
    c.width = format.width;
    c.height = format.height;
    sp<ScriptedFormatChangeListener> listener = new ScriptedFormatChangeListener(c);
    // The extra reference keeps each listener alive for the test after the chain that used it is
    // gone.
    mListeners.push_back(listener);
    return listener;
  }

  void setReply(const VideoFormat& reply) {
    std::lock_guard<std::mutex> l(mLock);
    mHasReply = true;
    mReply = reply;
  }
  void setNullListener(bool null) {
    std::lock_guard<std::mutex> l(mLock);
    mNullListener = null;
  }
  std::vector<VideoFormat> renegotiated() const {
    std::lock_guard<std::mutex> l(mLock);
    return mRenegotiated;
  }
  std::vector<VideoFormat> selected() const {
    std::lock_guard<std::mutex> l(mLock);
    return mSelected;
  }
  std::vector<sp<ScriptedFormatChangeListener>> listeners() const {
    std::lock_guard<std::mutex> l(mLock);
    return mListeners;
  }

  // Set before the pipeline asks; the size comes from the request.
  SelectedCodec codec;

 private:
  mutable std::mutex mLock;
  bool mHasReply = false;
  // Has meaning only once mHasReply is set.
  VideoFormat mReply;
  bool mNullListener = false;
  std::vector<VideoFormat> mRenegotiated;
  std::vector<VideoFormat> mSelected;
  std::vector<sp<ScriptedFormatChangeListener>> mListeners;
};

// Compares raw bytes, so a field added to Config is covered without a change here. Padding counts
// as well, and a pointer member would be compared by address.
bool sameConfig(const VAH264Encoder::Config& a, const VAH264Encoder::Config& b) {
  return memcmp(&a, &b, sizeof(a)) == 0;
}

// The pipeline with a scripted RTSP library.
class VideoSetupTest : public qast_test::PipelineFixture {
 protected:
  // The base takes over the new object and is initialized first, so rtspProvider is already set
  // when it is cast. The cast is valid because the object was created one line above.
  VideoSetupTest()
      : PipelineFixture(new ScriptedProvider),
        provider(static_cast<ScriptedProvider*>(rtspProvider.get())) {}
  // Disarms the allocation hook in case a test ended between arming and use; otherwise an
  // unrelated allocation in a later test would fail.
  ~VideoSetupTest() override { gFailNothrowSize = 0; }

  // No RTCP port of its own, so that parallel tests never contend for one.
  QastRtspSinkInfo sinkInfo() const {
    QastRtspSinkInfo info = PipelineFixture::sinkInfo();
    info.localRtcpPort = 0;
    return info;
  }
  // Hands over the changed sink info explicitly and turns the zero status into true.
  bool init() { return PipelineFixture::init(sinkInfo()) == 0; }

  // A report, then everything it posted handled.
  bool report(const FrameInfo& info) {
    // The chain is built by posted work, so without settle the checks after a report would race
    // with it. A report that fails returns false at once, without settling.
    return pipeline->bufferInfoChanged(info) == 0 && Peer::settle(pipeline);
  }
  static FrameInfo format(uint32_t type, uint32_t width = 320, uint32_t height = 240,
                          uint32_t fps = 30) {
    // The type decides the path: the tests here use 0 for the surface path and 1 to 3 for frames
    // from the frame server, with 2 also choosing the video preset.
    return ScriptedFrameServer::nv12Format(width, height, fps, 0, 0, type);
  }

  sp<android::MediaSource> videoStream() const {
    sp<NorlaMP2TSWriter> writer = Peer::writer(pipeline);
    // Null stands both for a missing writer and for a writer whose video stream is not set.
    return writer == nullptr
               ? nullptr
               : NorlaMP2TSWriterTestPeer::source(writer, NorlaMP2TSWriter::StreamVideo);
  }
  bool writerStarted() const {
    sp<NorlaMP2TSWriter> writer = Peer::writer(pipeline);
    return writer != nullptr && NorlaMP2TSWriterTestPeer::started(writer);
  }
  size_t countIf(const std::function<bool(const LogLine&)>& match) const {
    size_t n = 0;
    for (const LogLine& line : log.lines()) n += match(line) ? 1 : 0;
    return n;
  }
  size_t setResolutions() const { return frameServer->count(FrameServerCall::kSetResolution); }
  FrameServerCall lastSetResolution() const {
    // The last match wins. If there was no such call, the default-built value comes back, so a
    // caller that needs the policy checks hasPolicy first.
    FrameServerCall last;
    for (const FrameServerCall& c : frameServer->calls()) {
      if (c.kind == FrameServerCall::kSetResolution) last = c;
    }
    return last;
  }

  // The same object as the base's rtspProvider, kept under its scripted type.
  sp<ScriptedProvider> provider;
};

TEST_F(VideoSetupTest, FrameServerReportBuildsTheChainOnceAndShutdownClearsIt) {
  ASSERT_TRUE(init());
  const FrameInfo info = format(1, 320, 240, 30);
  ASSERT_TRUE(report(info));
  sp<VAH264Encoder> encoder = Peer::videoEncoder(pipeline);
  sp<HwcVideoSource> source = Peer::frameServerSource(pipeline);
  ASSERT_NE(encoder, nullptr);
  ASSERT_NE(source, nullptr);
  // Both sides are compared as the same base pointer, since an object with several bases can have
  // a different address for each.
  EXPECT_EQ(EncoderPeer::source(encoder).get(), static_cast<android::MediaSource*>(source.get()));
  EXPECT_EQ(videoStream().get(), static_cast<android::MediaSource*>(encoder.get()));
  EXPECT_TRUE(Peer::videoAdded(pipeline));
  const FrameInfo kept = Peer::lastFrameInfo(pipeline);
  EXPECT_EQ(memcmp(&info, &kept, sizeof(info)), 0);
  ASSERT_EQ(provider->selected().size(), 1u);
  EXPECT_EQ(provider->selected()[0].width, 320);
  EXPECT_EQ(provider->selected()[0].height, 240);
  EXPECT_EQ(provider->selected()[0].fpsNum, 30u);
  EXPECT_EQ(provider->selected()[0].fpsDen, 1u);
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Video source provides 320x240 @ 30/1 Hz"), 1u);

  // The same format again changes nothing.
  ASSERT_TRUE(report(info));
  EXPECT_EQ(countEndingWith(ANDROID_LOG_INFO,
                            ":No change in the frame info. Dont start new media pipeline."),
            1u);
  EXPECT_EQ(provider->selected().size(), 1u);
  EXPECT_EQ(Peer::videoEncoder(pipeline), encoder);
  EXPECT_EQ(Peer::frameServerSource(pipeline), source);

  // A byte that no field names still counts as a change.
  FrameInfo reserved = info;
  reserved.reserved1 = 1;
  ASSERT_TRUE(report(reserved));
  EXPECT_EQ(provider->selected().size(), 2u);
  // The test still holds the old source, so its address cannot have been reused and a different
  // pointer really means a new object.
  EXPECT_NE(Peer::frameServerSource(pipeline), source);
  encoder = Peer::videoEncoder(pipeline);

  // This status says that part of the work was posted. The source and the recorded format are gone
  // at once, while the encoder and the writer's stream go only when the posted part has run, hence
  // the checks on both sides of settle.
  EXPECT_EQ(pipeline->shutdownVideo(), android::WOULD_BLOCK);
  EXPECT_EQ(Peer::frameServerSource(pipeline), nullptr);
  const FrameInfo zero;
  const FrameInfo last = Peer::lastFrameInfo(pipeline);
  EXPECT_EQ(memcmp(&last, &zero, sizeof(FrameInfo)), 0);
  ASSERT_TRUE(Peer::settle(pipeline));
  EXPECT_EQ(Peer::videoEncoder(pipeline), nullptr);
  EXPECT_EQ(videoStream(), nullptr);
  EXPECT_EQ(provider->selected().size(), 2u);

  // Without an encoder nothing is posted.
  const size_t removals = log.count(ANDROID_LOG_INFO, "NorlaMP2TSWriter", "remove Source");
  EXPECT_EQ(pipeline->shutdownVideo(), 0);
  ASSERT_TRUE(Peer::settle(pipeline));
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, "NorlaMP2TSWriter", "remove Source"), removals);

  // The cleared record lets the same format build a new chain.
  ASSERT_TRUE(report(reserved));
  EXPECT_EQ(provider->selected().size(), 3u);
  ASSERT_NE(Peer::videoEncoder(pipeline), nullptr);
  EXPECT_NE(Peer::videoEncoder(pipeline), encoder);
  EXPECT_EQ(videoStream().get(),
            static_cast<android::MediaSource*>(Peer::videoEncoder(pipeline).get()));
}

TEST_F(VideoSetupTest, VideoContentGetsTheVideoPreset) {
  ASSERT_TRUE(init());
  struct Case {
    uint32_t type;
    bool preset;
  };
  // Type 2 comes twice with another type in between, which shows that the preset is chosen anew
  // for each report and does not stick.
  const Case cases[] = {{1, false}, {2, true}, {3, false}, {2, true}};
  uint32_t width = 320;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // A new width makes each report a change whatever its type; an unchanged one would be ignored.
    width += 16;
    ASSERT_TRUE(report(format(c.type, width)));
    sp<VAH264Encoder> encoder = Peer::videoEncoder(pipeline);
    ASSERT_NE(encoder, nullptr);
    EXPECT_TRUE(sameConfig(
        EncoderPeer::config(encoder),
        c.preset ? VAH264Encoder::Config::presetVideo() : VAH264Encoder::Config::presetDefault()));
  }
  // If the two presets were equal, the loop above would prove nothing.
  EXPECT_FALSE(
      sameConfig(VAH264Encoder::Config::presetVideo(), VAH264Encoder::Config::presetDefault()));
}

TEST_F(VideoSetupTest, SurfacePathRunsThroughTheConverterAndTheRepeater) {
  ASSERT_TRUE(init());
  ASSERT_EQ(pipeline->start(), 0);
  // Builds a frame-server chain first, so that the next report has to replace it while the
  // pipeline is running.
  ASSERT_TRUE(report(format(1)));
  ASSERT_TRUE(report(format(0, 1280, 720, 60)));
  // The chain starts: the repeater starts the converter, which makes its
  // four NV12 buffers, and a frame rendered into the surface is read.
  EXPECT_TRUE(log.waitFor(ANDROID_LOG_INFO, "FrameRepeater", "start", kWaitNs));
  using android::testing::SurfaceMediaSourceControl;
  sp<android::SurfaceMediaSource> surface = SurfaceMediaSourceControl::lastCreated();
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(SurfaceMediaSourceControl::queueFrame(surface, nullptr, kWaitNs), 0);
  // Reading happens on another thread, so poll up to a deadline; the check after the loop decides
  // whether the frame was read.
  const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(kWaitNs);
  while (SurfaceMediaSourceControl::countersOf(surface).read == 0 &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(SurfaceMediaSourceControl::countersOf(surface).read, 1u);
  EXPECT_EQ(android::testing::liveGraphicBufferCount(android::HAL_PIXEL_FORMAT_NV12), 4u);
  EXPECT_EQ(count(ANDROID_LOG_ERROR, "Failed to start source"), 0u);
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Clone mode source"), 1u);
  // The frame-server source is gone and frames stay with the frame server.
  EXPECT_EQ(Peer::frameServerSource(pipeline), nullptr);
  EXPECT_EQ(pipeline->onFramePrepare(1000, 1), android::INVALID_OPERATION);
  ASSERT_EQ(provider->selected().size(), 2u);
  const VideoFormat asked = provider->selected()[1];
  EXPECT_EQ(asked.width, 1280);
  EXPECT_EQ(asked.height, 720);
  // The report said 60, yet on the surface path the codec request carries 0/0.
  EXPECT_EQ(asked.fpsNum, 0u);
  EXPECT_EQ(asked.fpsDen, 0u);
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Video source provides 1280x720 @ 0/0 Hz"), 1u);

  sp<FrameRepeater> repeater = Peer::frameRepeater(pipeline);
  sp<VAH264Encoder> encoder = Peer::videoEncoder(pipeline);
  ASSERT_NE(encoder, nullptr);
  EXPECT_EQ(EncoderPeer::source(encoder).get(), static_cast<android::MediaSource*>(repeater.get()));
  // The running encoder has derived its intra periods; the preset shows in
  // its intra policy.
  EXPECT_EQ(EncoderPeer::config(encoder).intraPolicy,
            VAH264Encoder::Config::presetDefault().intraPolicy);
  sp<android::MediaSource> converter = FrameRepeaterTestPeer::source(repeater);
  ASSERT_NE(converter, nullptr);
  sp<android::MetaData> meta = converter->getFormat();
  int32_t value = 0;
  ASSERT_TRUE(meta->findInt32(kKeyWidth, &value));
  EXPECT_EQ(value, 1280);
  ASSERT_TRUE(meta->findInt32(kKeyHeight, &value));
  EXPECT_EQ(value, 720);
  ASSERT_TRUE(meta->findInt32(kKeyBufferHeight, &value));
  // The buffer is taller than the picture: 720 is 22.5 times 32, and 736 is 23 times 32.
  EXPECT_EQ(value, 736);
  EXPECT_EQ(videoStream().get(), static_cast<android::MediaSource*>(encoder.get()));

  // Back on the frame-server path the repeater lets its converter go.
  ASSERT_TRUE(report(format(1)));
  EXPECT_EQ(FrameRepeaterTestPeer::source(repeater), nullptr);
  EXPECT_NE(Peer::frameServerSource(pipeline), nullptr);
}

TEST_F(VideoSetupTest, RenegotiationAsksTheLibraryAndTheFrameServer) {
  ASSERT_TRUE(init());
  const size_t before = setResolutions();
  // Anything but exactly "true" keeps the format, and so does frame type 0.
  for (const char* value : {"false", "1", "TRUE", "true "}) {
    SCOPED_TRACE(value);
    android::testing::setProperty(kRenegotiation, value);
    EXPECT_EQ(pipeline->frameTypeChanged(format(1)), 0);
  }
  android::testing::clearProperties();
  EXPECT_EQ(pipeline->frameTypeChanged(format(0)), 0);
  EXPECT_TRUE(provider->renegotiated().empty());
  EXPECT_EQ(setResolutions(), before);
  // One line for each of the four property values and one for type 0: the format is logged even
  // when nothing is renegotiated.
  EXPECT_EQ(countEndingWith(ANDROID_LOG_INFO, ": 320x240 30/1"), 5u);

  struct Case {
    uint16_t num, den;  // reported
    VideoFormat reply;  // the library's answer
    int32_t fps;        // asked of the frame server
  };
  // The rate asked of the frame server is rounded to the nearest whole number and is at least 1.
  // So 30000/1001 = 29.97 gives 30, 59/2 = 29.5 gives 30, 1/2 gives 1 and 0/1 gives 1. A reply
  // with a zero denominator, 25/0, gives 1 as well.
  const Case cases[] = {
      {30, 1, {800, 600, 30000, 1001}, 30}, {30, 0, {640, 360, 25, 0}, 1},
      {24, 1, {640, 360, 1, 2}, 1},         {60, 1, {1920, 1080, 59, 2}, 30},
      {0, 0, {640, 480, 0, 1}, 1},
  };
  android::testing::setProperty(kRenegotiation, "true");
  // Kept for comparing addresses and never dereferenced.
  const android::IFrameListener* previous = lastSetResolution().frameListener;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    FrameInfo info = format(1);
    info.frameRateNum = c.num;
    info.frameRateDen = c.den;
    provider->setReply(c.reply);
    size_t n = provider->renegotiated().size();
    EXPECT_EQ(pipeline->frameTypeChanged(info), 0);
    ASSERT_EQ(provider->renegotiated().size(), n + 1);
    VideoFormat asked = provider->renegotiated().back();
    EXPECT_EQ(asked.width, 320);
    EXPECT_EQ(asked.height, 240);
    EXPECT_EQ(asked.fpsNum, c.num);
    // A zero denominator goes to the library as 1, so 30/0 is asked as 30/1 and 0/0 as 0/1.
    EXPECT_EQ(asked.fpsDen, c.den == 0 ? 1u : uint32_t(c.den));
    FrameServerCall set = lastSetResolution();
    // The policy fields below mean something only if the call carried a policy.
    ASSERT_TRUE(set.hasPolicy);
    EXPECT_EQ(set.policy.width, c.reply.width);
    EXPECT_EQ(set.policy.height, c.reply.height);
    EXPECT_EQ(set.policy.reserved0, 96);
    EXPECT_EQ(set.policy.reserved1, 96);
    EXPECT_EQ(set.policy.fps, c.fps);
    // A new forwarding object each time, which forwards to the pipeline.
    EXPECT_NE(set.frameListener, previous);
    EXPECT_NE(set.frameListener, nullptr);
    EXPECT_EQ(dynamic_cast<const FrameListenerWorkaround*>(set.frameListener) != nullptr, true);
    previous = set.frameListener;
  }
  // No chain exists, so this status is the pipeline's own answer and shows that the newest object
  // forwards to it.
  EXPECT_EQ(frameServer->frameListener()->onFramePrepare(1000, 1), android::INVALID_OPERATION);
  // Renegotiation builds no chain itself.
  EXPECT_TRUE(provider->selected().empty());
}

TEST_F(VideoSetupTest, SlicesFollowTheCodecAndTheProperty) {
  ASSERT_TRUE(init());
  struct Case {
    uint16_t codecSlices;
    const char* property;  // null: unset
    int32_t slices;
  };
  // A codec limit of 1 wins over the property, while a limit of 0 or 300 leaves the usual 2.
  // Property values of 0, -1 and 300 also fall back to 2, though 256 is accepted. 65537 is 65536 +
  // 1 and counts as 1.
  const Case cases[] = {
      {1, nullptr, 1}, {1, "3", 1},  {0, nullptr, 2},   {4, nullptr, 2},
      {4, "3", 3},     {4, "0", 2},  {4, "300", 2},     {4, "256", 256},
      {4, "65537", 1}, {2, "-1", 2}, {300, nullptr, 2},
  };
  uint32_t width = 320;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codecSlices) + " " + (c.property ? c.property : "unset"));
    // Drops the value of the row before, which an unset row would otherwise inherit.
    android::testing::clearProperties();
    if (c.property != nullptr) android::testing::setProperty(kSlices, c.property);
    provider->codec.maxSlices = c.codecSlices;
    // Some rows differ only in codec or property. With the same format the report would be
    // ignored, and the check would read the encoder of the previous row.
    width += 16;
    ASSERT_TRUE(report(format(1, width)));
    sp<VAH264Encoder> encoder = Peer::videoEncoder(pipeline);
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(EncoderPeer::slices(encoder), c.slices);
  }
}

TEST_F(VideoSetupTest, CodecChoiceIsLoggedAndPassedToTheEncoder) {
  ASSERT_TRUE(init());
  struct Case {
    uint32_t profile, level;
    const char* profileText;
    const char* levelText;
  };
  // The known levels are single bits from 1 to 16. The last two rows lie outside: 3 has two bits
  // set, and 32 is the next bit up.
  const Case cases[] = {
      {1, 1, "Constrained baseline profile", "Level 3.1"},
      {2, 2, "Constrained high profile", "Level 3.2"},
      {1, 4, "Constrained baseline profile", "Level 4"},
      {2, 8, "Constrained high profile", "Level 4.1"},
      {1, 16, "Constrained baseline profile", "Level 4.2"},
      {3, 3, "Unknown profile", "Unknown level"},
      {0, 32, "Unknown profile", "Unknown level"},
  };
  uint32_t width = 320;
  bool drop = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profileText + std::string(", ") + c.levelText);
    // Makes the counts below apply to this row alone.
    log.clear();
    provider->codec.profile = c.profile;
    provider->codec.level = c.level;
    provider->codec.fpsNum = 30000;
    provider->codec.fpsDen = 1001;
    // Alternates by row, and rate control gets the opposite value, so mixing up the two flags
    // would show in the log lines.
    drop = !drop;
    provider->codec.frameDropSupported = drop;
    provider->codec.frameRateControlSupported = !drop;
    provider->codec.maxSlices = 4;
    provider->codec.minSliceMbs = 12;
    provider->codec.maxSliceMbs = 340;
    width += 16;
    ASSERT_TRUE(report(format(1, width)));
    char line[256];
    snprintf(line, sizeof(line),
             "Selected Miracast codec: %ux240 @ 29.97 %s, %s, frame skipping %s", width,
             c.profileText, c.levelText, drop ? "supported" : "not supported");
    EXPECT_EQ(count(ANDROID_LOG_INFO, line), 1u) << line;
    snprintf(line, sizeof(line),
             "Selected Miracast codec: max slices = 4, slices are 12-340 macroblocks, frame rate "
             "control %s",
             drop ? "not supported" : "supported");
    EXPECT_EQ(count(ANDROID_LOG_INFO, line), 1u) << line;
    bool knownProfile = c.profile == 1 || c.profile == 2;
    bool knownLevel = c.level != 3 && c.level != 32;
    EXPECT_EQ(count(ANDROID_LOG_ERROR, "Unexpected profile value: " + std::to_string(c.profile)),
              knownProfile ? 0u : 1u);
    EXPECT_EQ(count(ANDROID_LOG_ERROR, "Unexpected level value: " + std::to_string(c.level)),
              knownLevel ? 0u : 1u);
    sp<VAH264Encoder> encoder = Peer::videoEncoder(pipeline);
    ASSERT_NE(encoder, nullptr);
    // Holds for the unknown values too: they are logged as errors but reach the encoder unchanged.
    EXPECT_EQ(uint32_t(EncoderPeer::profile(encoder)), c.profile);
    EXPECT_EQ(uint32_t(EncoderPeer::level(encoder)), c.level);
  }
}

TEST_F(VideoSetupTest, TimestamperGetsTheCodecRate) {
  ASSERT_TRUE(init());
  struct Case {
    uint32_t num, den;
    bool drop;
    const char* rateText;  // as logged
    int32_t tsNum, tsDen, idleSkip;
    int fps;  // given to the media interface
    bool warned;
  };
  // A zero in either part of the rate logs 0.00 and falls back to 60/1 with a warning. The media
  // interface gets a truncated rate, 29 for 30000/1001, while the timestamper keeps the exact
  // fraction. The idle skip is 0 without frame dropping; with it, these rows expect 2 near 30 fps
  // and 5 at 60.
  const Case cases[] = {
      {30, 1, true, "30.00", 30, 1, 2, 30, false},
      {60, 1, false, "60.00", 60, 1, 0, 60, false},
      {30000, 1001, true, "29.97", 30000, 1001, 2, 29, false},
      {0, 0, true, "0.00", 60, 1, 5, 60, true},
      {30, 0, false, "0.00", 60, 1, 0, 60, true},
      {0, 1, true, "0.00", 60, 1, 5, 60, true},
  };
  uint32_t width = 320;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den));
    log.clear();
    provider->codec.fpsNum = c.num;
    provider->codec.fpsDen = c.den;
    provider->codec.frameDropSupported = c.drop;
    width += 16;
    ASSERT_TRUE(report(format(1, width)));
    // The spaces around the rate make the match exact, so 30.00 cannot be found inside a longer
    // number.
    EXPECT_EQ(countIf([&](const LogLine& line) {
                return line.tag == kTag &&
                       line.text.find(std::string(" @ ") + c.rateText + " ") != std::string::npos;
              }),
              1u);
    char warning[96];
    snprintf(warning, sizeof(warning), "Codec frame rate %u/%u is invalid, using 60/1", c.num,
             c.den);
    EXPECT_EQ(count(ANDROID_LOG_WARN, warning), c.warned ? 1u : 0u);
    sp<Timestamper> timestamper = Peer::timestamper(pipeline);
    EXPECT_EQ(timestamper->getFrameRateNum(), c.tsNum);
    EXPECT_EQ(timestamper->getFrameRateDen(), c.tsDen);
    EXPECT_EQ(timestamper->getIdleSkip(), c.idleSkip);
    EXPECT_EQ(log.count(ANDROID_LOG_INFO, "QastMediaInterface",
                        "width =" + std::to_string(width) +
                            ", height = 240, fps = " + std::to_string(c.fps)),
              1u);
    EXPECT_NE(Peer::videoEncoder(pipeline), nullptr);
  }
}

TEST_F(VideoSetupTest, NoCodecListenerLeavesTheSessionWithoutVideo) {
  ASSERT_TRUE(init());
  ASSERT_TRUE(report(format(1)));
  sp<VAH264Encoder> encoder = Peer::videoEncoder(pipeline);
  ASSERT_NE(encoder, nullptr);

  provider->setNullListener(true);
  ASSERT_TRUE(report(format(1, 640, 480)));
  EXPECT_EQ(count(ANDROID_LOG_ERROR, "selectCodec returned no codec listener, video not set up"),
            1u);
  // The old stream has left the writer although no new one came, so the session has no video. The
  // encoder checked next is still referenced by the pipeline but no longer feeds the writer.
  EXPECT_EQ(videoStream(), nullptr);
  EXPECT_EQ(Peer::videoEncoder(pipeline), encoder);
  // 24 is the length of the prefix. Each chosen codec logs two such lines, so a total of two means
  // that both belong to the first report and the refused one logged none.
  EXPECT_EQ(countIf([](const LogLine& line) {
              return line.text.compare(0, 24, "Selected Miracast codec:") == 0;
            }),
            2u);

  provider->setNullListener(false);
  // A format not reported before; repeating the refused one would count as no change.
  ASSERT_TRUE(report(format(1, 800, 600)));
  sp<VAH264Encoder> next = Peer::videoEncoder(pipeline);
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, encoder);
  EXPECT_EQ(videoStream().get(), static_cast<android::MediaSource*>(next.get()));
}

TEST_F(VideoSetupTest, FailedStepsLeaveTheSessionWithoutVideo) {
  ASSERT_TRUE(init());
  ASSERT_TRUE(report(format(1)));
  sp<VAH264Encoder> first = Peer::videoEncoder(pipeline);
  ASSERT_NE(first, nullptr);

  // A started repeater refuses a new source: the earlier encoder stays.
  sp<FrameRepeater> repeater = Peer::frameRepeater(pipeline);
  sp<qast_test::ScriptedSource> running =
      new qast_test::ScriptedSource(qast_test::ScriptedSource::avc());
  ASSERT_EQ(repeater->setSource(running), 0);
  // Started by hand with a foreign source, which is what makes the repeater refuse the converter
  // in the next report.
  ASSERT_EQ(repeater->start(), 0);
  ASSERT_TRUE(report(format(0)));
  EXPECT_EQ(count(ANDROID_LOG_ERROR, "setSource returned error"), 1u);
  EXPECT_EQ(videoStream(), nullptr);
  EXPECT_EQ(Peer::videoEncoder(pipeline), first);
  EXPECT_EQ(FrameRepeaterTestPeer::source(repeater).get(),
            static_cast<android::MediaSource*>(running.get()));
  // Stopped so that the reports further down can give the repeater a new source.
  repeater->stop();

  // A converter that cannot be made: the earlier encoder stays too.
  gFailNothrowSize = sizeof(RGBToNV12Converter);
  ASSERT_TRUE(report(format(0, 640, 480)));
  // Zero shows that the armed failure was used up, so the converter was indeed requested with
  // nothrow new.
  EXPECT_EQ(gFailNothrowSize.load(), 0u);
  EXPECT_EQ(count(ANDROID_LOG_ERROR, "Color converter cannot be created"), 1u);
  EXPECT_EQ(Peer::videoEncoder(pipeline), first);
  // The repeater keeps its source because setup ended before there was a converter to hand over.
  EXPECT_EQ(FrameRepeaterTestPeer::source(repeater).get(),
            static_cast<android::MediaSource*>(running.get()));

  // An encoder that cannot be made leaves none.
  ASSERT_TRUE(report(format(1)));
  ASSERT_NE(Peer::videoEncoder(pipeline), nullptr);
  gFailNothrowSize = sizeof(VAH264Encoder);
  ASSERT_TRUE(report(format(1, 640, 480)));
  EXPECT_EQ(gFailNothrowSize.load(), 0u);
  EXPECT_EQ(count(ANDROID_LOG_ERROR, "Video encoder can't be created"), 1u);
  // Unlike the failures above, this one comes after the earlier encoder has been released, so none
  // is left.
  EXPECT_EQ(Peer::videoEncoder(pipeline), nullptr);
  EXPECT_EQ(videoStream(), nullptr);
  EXPECT_EQ(pipeline->requestIdrFrame(), android::NO_INIT);

  // Without a frame repeater the surface path cannot be built.
  Peer::clearFrameRepeater(pipeline);
  ASSERT_TRUE(report(format(0)));
  EXPECT_EQ(count(ANDROID_LOG_ERROR, "Frame repeater is not created"), 1u);
  // One line for each of the three reports of type 0 so far. It is written even when the setup
  // then fails.
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Clone mode source"), 3u);
  EXPECT_EQ(videoStream(), nullptr);
  ASSERT_TRUE(report(format(1)));
  EXPECT_NE(Peer::videoEncoder(pipeline), nullptr);

  // A setup that finds the pipeline torn down does nothing.
  sp<HwcVideoSource> source = Peer::frameServerSource(pipeline);
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(pipeline->uninit(), 0);
  size_t asked = provider->selected().size();
  pipeline->queueVideoSetup(source, new QastMediaPipeline::VideoSourceInfo);
  ASSERT_TRUE(Peer::settle(pipeline));
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Video source setup canceled: Streaming was stopped"), 1u);
  // The canceled setup ended before asking the library for a codec.
  EXPECT_EQ(provider->selected().size(), asked);
}

TEST_F(VideoSetupTest, RequestsReachTheCurrentEncoder) {
  ASSERT_TRUE(init());
  ASSERT_TRUE(report(format(1)));
  EXPECT_EQ(pipeline->requestIdrFrame(), 0);
  EXPECT_EQ(count(ANDROID_LOG_WARN, "Request IDR came, video encoder needs to be created first"),
            0u);
  // Goes through the configuration interface. The bitrate is applied by posted work, so its log
  // line can be judged only after settle.
  IVideoConfig* config = pipeline.get();
  EXPECT_EQ(config->setVideoBitrate(2000000), 0);
  ASSERT_TRUE(Peer::settle(pipeline));
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Video encoder needs to be created first"), 0u);
}

TEST_F(VideoSetupTest, WriterStartsWithTheFirstChainOfAStartedPipeline) {
  ASSERT_TRUE(init());
  ASSERT_EQ(pipeline->start(), 0);
  // Starting without a video chain leaves the writer stopped; the first chain starts it.
  EXPECT_FALSE(writerStarted());
  ASSERT_TRUE(report(format(1)));
  EXPECT_TRUE(writerStarted());
  // The two start messages differ by one dot: three when a newly built chain starts the writer,
  // four when start() does. The counts in these tests rely on that difference.
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Writer started..."), 1u);
  // A format change while running: no second start.
  ASSERT_TRUE(report(format(1, 640, 480)));
  ASSERT_TRUE(report(format(2, 800, 600)));
  EXPECT_TRUE(writerStarted());
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Writer started..."), 1u);
  // Pause and play: start brings the writer back, the chain stays.
  ASSERT_EQ(pipeline->stop(), 0);
  EXPECT_FALSE(writerStarted());
  ASSERT_EQ(pipeline->start(), 0);
  EXPECT_TRUE(writerStarted());
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Writer started...."), 1u);
  // One request for each of the three reports; stop and start added none.
  EXPECT_EQ(provider->selected().size(), 3u);
  for (const char* size :
       {"width =320, height = 240, fps = 30", "width =640, height = 480, fps = 30",
        "width =800, height = 600, fps = 30"}) {
    EXPECT_EQ(log.count(ANDROID_LOG_INFO, "QastMediaInterface", size), 1u) << size;
  }
}

TEST_F(VideoSetupTest, ChainBuiltBeforeStartLetsStartStartTheWriter) {
  ASSERT_TRUE(init());
  ASSERT_TRUE(report(format(1)));
  EXPECT_FALSE(writerStarted());
  EXPECT_TRUE(Peer::videoAdded(pipeline));
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Writer started..."), 0u);
  ASSERT_EQ(pipeline->start(), 0);
  EXPECT_TRUE(writerStarted());
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Writer started...."), 1u);
  ASSERT_TRUE(report(format(1, 640, 480)));
  // The chain built before start and the one built after it both leave the start to others, so the
  // message with three dots never appears.
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Writer started..."), 0u);
  EXPECT_TRUE(writerStarted());
}

TEST_F(VideoSetupTest, ForwardingFindsNoSourceBeforeTheFirstChain) {
  ASSERT_TRUE(init());
  sp<android::IFrameListener> forwarding = frameServer->frameListener();
  ASSERT_NE(forwarding, nullptr);
  int out = 0;
  // The first pass goes through the forwarding object held by the frame server. The null target of
  // the second selects direct calls to the pipeline, and both must answer alike.
  for (android::IFrameListener* target : {static_cast<android::IFrameListener*>(forwarding.get()),
                                          static_cast<android::IFrameListener*>(nullptr)}) {
    auto prepare = [&] {
      return target ? target->onFramePrepare(1000, 1) : pipeline->onFramePrepare(1000, 1);
    };
    auto ready4 = [&] {
      return target ? target->onFrameReady(nullptr, android::HWC_BUFFER_HANDLE_PLAIN, 1000, 1)
                    : pipeline->onFrameReady(nullptr, android::HWC_BUFFER_HANDLE_PLAIN, 1000, 1);
    };
    auto ready5 = [&] {
      return target ? target->onFrameReady(nullptr, 1000, 1, 0, &out)
                    : pipeline->onFrameReady(nullptr, 1000, 1, 0, &out);
    };
    EXPECT_EQ(prepare(), android::INVALID_OPERATION);
    EXPECT_EQ(ready4(), android::INVALID_OPERATION);
    EXPECT_EQ(ready5(), android::INVALID_OPERATION);
  }
  // One line per pass, from the overload with five arguments.
  EXPECT_EQ(countEndingWith(ANDROID_LOG_INFO,
                            "onFrameReady(buffer_handle_t, int64_t, int64_t, int, int*)"),
            2u);
}

// A pause stops the writer and the frame server; play brings both back and
// the same chain encodes again.
TEST_F(VideoSetupTest, PauseAndPlayKeepTheChain) {
  // Set before init because the frame server reports its format during start-up, and that report
  // builds the chain.
  frameServer->setFrameFormat(format(1, 176, 144, 30));
  frameServer->setRealTime(true);
  android::testing::clearVideoEncoderCalls();
  ASSERT_TRUE(init());
  // The report comes from the frame server and not from this test, so there is no call to settle
  // on and the result is awaited.
  ASSERT_TRUE(eventually([&] { return Peer::videoEncoder(pipeline) != nullptr; }));
  sp<VAH264Encoder> encoder = Peer::videoEncoder(pipeline);
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    // Remembers how many encoder calls were recorded before, so the wait below counts output of
    // this cycle only.
    const size_t mark = android::testing::videoEncoderCalls().size();
    ASSERT_EQ(pipeline->start(), 0);
    EXPECT_TRUE(writerStarted());
    ASSERT_TRUE(eventually([mark] { return qast_test::encoderOutputsSince(mark) >= 5; }));
    ASSERT_EQ(pipeline->stop(), 0);
    EXPECT_FALSE(writerStarted());
    EXPECT_FALSE(Peer::frameServerStarted(pipeline));
  }
  // The restarted frame server reported the same format: no new chain.
  EXPECT_EQ(Peer::videoEncoder(pipeline), encoder);
  EXPECT_EQ(provider->selected().size(), 1u);
  // One from start() in each of the three cycles, none from a new chain.
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Writer started...."), 3u);
  ASSERT_EQ(pipeline->uninit(), 0);
  // Handles may still be on their way back after uninit, so wait until none is outstanding before
  // looking for double returns.
  EXPECT_TRUE(frameServer->waitForCounters(
      [](const FrameServerCounters& c) { return c.outstanding == 0; }, kWaitNs));
  EXPECT_EQ(frameServer->counters().returnedTwice, 0u);
}

// Frames in real time through the whole chain while the format changes
// under them: every chain encodes, nothing deadlocks, every handle returns.
TEST_F(VideoSetupTest, FormatChangesDuringRealTimeDeliveryRebuildTheChain) {
  frameServer->setFrameFormat(format(1, 176, 144, 30));
  frameServer->setRealTime(true, android::HWC_BUFFER_HANDLE_PLAIN);
  ASSERT_TRUE(init());
  // The start-up report builds the first chain before the pipeline starts.
  ASSERT_TRUE(eventually([&] { return Peer::videoEncoder(pipeline) != nullptr; }));
  ASSERT_EQ(pipeline->start(), 0);
  // Waits for encoded output and not merely for a listener, so the first chain has really run
  // before the format changes.
  ASSERT_TRUE(eventually([&] {
    std::vector<sp<ScriptedFormatChangeListener>> l = provider->listeners();
    return !l.empty() && l.back()->firstAccessUnitCount() == 1;
  }));

  const int kChanges = 6;
  for (int k = 0; k < kChanges; ++k) {
    SCOPED_TRACE(k);
    // Some changes keep the frame type, so the producer never pauses for
    // a renegotiation.
    FrameInfo next = format(k % 3 == 0 ? 2 : 1, k % 2 == 0 ? 208 : 176, k % 2 == 0 ? 160 : 144);
    ASSERT_EQ(frameServer->changeFormat(next), 0);
    ASSERT_TRUE(Peer::settle(pipeline));
    ASSERT_TRUE(eventually([&] {
      std::vector<sp<ScriptedFormatChangeListener>> l = provider->listeners();
      // One listener from the start-up chain plus k + 1 from the changes so far.
      return l.size() == size_t(k) + 2 && l.back()->firstAccessUnitCount() == 1;
    }));
    // A few frames into each chain before the next change.
    size_t delivered = frameServer->counters().delivered;
    ASSERT_TRUE(frameServer->waitForCounters(
        [&](const FrameServerCounters& c) { return c.delivered >= delivered + 3; }, kWaitNs));
  }
  for (const sp<ScriptedFormatChangeListener>& l : provider->listeners()) {
    // The first-frame events must come exactly once per chain: a zero would be a chain that never
    // encoded, a two an event repeated.
    EXPECT_EQ(l->firstInputFrames().size(), 1u);
    EXPECT_EQ(l->firstAccessUnitCount(), 1u);
  }
  EXPECT_TRUE(writerStarted());
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Writer started...."), 1u);
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Writer started..."), 0u);

  ASSERT_EQ(pipeline->uninit(), 0);
  // Drops the fixture's reference before the handles are counted, so that frames held only by the
  // pipeline are released.
  pipeline.clear();
  EXPECT_TRUE(frameServer->waitForCounters(
      [](const FrameServerCounters& c) { return c.outstanding == 0; }, kWaitNs));
  FrameServerCounters counters = frameServer->counters();
  EXPECT_GT(counters.delivered, 0u);
  // Together with the check for double returns, this means that each delivered handle came back
  // exactly once.
  EXPECT_EQ(counters.returned, counters.delivered);
  EXPECT_EQ(counters.returnedTwice, 0u);
  EXPECT_EQ(counters.unknownHandle, 0u);
}

}  // namespace
}  // namespace qast
}  // namespace norla
