// The frame server's frames with pixels: the pool, the content, the scripted
// and real-time delivery, and the handle counters.

#include <gtest/gtest.h>

#include <string.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <binder/IServiceManager.h>
#include <frameserver/IFrameServer.h>
#include <frameserver/testing/FrameContent.h>
#include <frameserver/testing/ScriptedFrameServer.h>
#include <graphics/PixelFormat.h>
#include <graphics/gralloc.h>
#include <utils/String16.h>

namespace android {
namespace {

using testing::FrameServerCounters;
using testing::ScriptedFrame;
using testing::ScriptedFrameServer;

constexpr nsecs_t kWait = 5000000000LL;

const gralloc_module_t* gralloc() {
  const hw_module_t* module = nullptr;
  hw_get_module(GRALLOC_HARDWARE_MODULE_ID, &module);
  return reinterpret_cast<const gralloc_module_t*>(module);
}

// The frame index drawn into the visible picture of a handle's buffer.
int64_t indexOf(buffer_handle_t handle, const FrameInfo& format) {
  gralloc_buffer_info_t info;
  if (gralloc()->getBufferInfo(gralloc(), handle, &info) != 0) return -2;
  const uint8_t* y = static_cast<const uint8_t*>(info.base) +
                     size_t(format.cropTop) * info.lumaStride + format.cropLeft;
  return testing::readFrameIndex(y, info.lumaStride, format.width, format.height);
}

// Takes or refuses frames, and may give each back at once.
class Frames : public BnFrameListener {
 public:
  Frames(const sp<ScriptedFrameServer>& server, status_t result, bool giveBack)
      : mServer(server), mResult(result), mGiveBack(giveBack) {}
  status_t onFramePrepare(int64_t frameTime, int64_t refTime) override {
    std::lock_guard<std::mutex> l(lock);
    prepares.push_back({frameTime, refTime});
    return OK;
  }
  status_t onFrameReady(buffer_handle_t handle, HWCBufferHandleType type, int64_t frameTime,
                        int64_t refTime) override {
    {
      std::lock_guard<std::mutex> l(lock);
      readies.push_back({frameTime, refTime});
      handles.push_back(handle);
      types.push_back(type);
    }
    // Giving the buffer back from inside the call must work.
    if (mResult == OK && mGiveBack) mServer->returnBuffer(handle);
    return mResult;
  }
  status_t onFrameReady(buffer_handle_t, int64_t, int64_t, int, int*) override { return OK; }

  std::mutex lock;
  std::vector<std::pair<int64_t, int64_t>> prepares, readies;
  std::vector<buffer_handle_t> handles;
  std::vector<HWCBufferHandleType> types;

 private:
  sp<ScriptedFrameServer> mServer;
  status_t mResult;
  bool mGiveBack;
};

class Formats : public BnFrameTypeChangeListener {
 public:
  status_t frameTypeChanged(const FrameInfo& info) override { return note('t', info); }
  status_t bufferInfoChanged(const FrameInfo& info) override { return note('b', info); }
  status_t shutdownVideo() override { return note('s', FrameInfo()); }

  std::mutex lock;
  std::string order;
  std::vector<FrameInfo> infos;
  std::set<std::thread::id> threads;

 private:
  status_t note(char what, const FrameInfo& info) {
    std::lock_guard<std::mutex> l(lock);
    order += what;
    infos.push_back(info);
    threads.insert(std::this_thread::get_id());
    return OK;
  }
};

TEST(FrameServerPixels, ServiceLookupAndItsAbsence) {
  sp<ScriptedFrameServer> server = new ScriptedFrameServer;
  auto lookup = [] {
    return IFrameServer::asInterface(defaultServiceManager()->getService(String16("hwc.qast")));
  };
  EXPECT_EQ(lookup(), nullptr);
  ASSERT_EQ(server->publish(), OK);
  EXPECT_EQ(lookup(), server);
  server->withdraw();
  EXPECT_EQ(lookup(), nullptr);
}

TEST(FrameServerPixels, StartReportsTheFormatOnTheServerThread) {
  sp<ScriptedFrameServer> server = new ScriptedFrameServer;
  sp<Formats> formats = new Formats;
  // Without a format, start reports nothing.
  ASSERT_EQ(server->start(formats), OK);
  ASSERT_TRUE(server->waitIdle(kWait));
  EXPECT_EQ(formats->order, "");
  FrameInfo format = ScriptedFrameServer::nv12Format(1366, 768, 60, 0, 0, 2);
  server->setFrameFormat(format);
  ASSERT_EQ(server->start(formats), OK);
  ASSERT_TRUE(server->waitIdle(kWait));
  std::lock_guard<std::mutex> l(formats->lock);
  EXPECT_EQ(formats->order, "tb");
  ASSERT_EQ(formats->infos.size(), 2u);
  EXPECT_EQ(memcmp(&formats->infos[1], &format, sizeof(format)), 0);
  EXPECT_EQ(formats->threads.count(std::this_thread::get_id()), 0u);
  EXPECT_EQ(format.format, 0x3231564Eu);
  EXPECT_EQ(format.bufferWidth, 1376u);
  EXPECT_EQ(format.lumaStride, 1408u);
  EXPECT_EQ(format.frameType, 2u);
}

// Each ready draws the next index into a free buffer of the format; four
// buffers at most are out, a refused one is free again at once, and every
// return is classified.
TEST(FrameServerPixels, ScriptedFramesFromAPoolOfFour) {
  sp<ScriptedFrameServer> server = new ScriptedFrameServer;
  FrameInfo format = ScriptedFrameServer::nv12Format(176, 144, 30, 8, 4);
  server->setFrameFormat(format);
  sp<Frames> taking = new Frames(server, OK, false);
  FrameServerPolicy policy{176, 144, 96, 96, 30};
  EXPECT_EQ(server->ready(HWC_BUFFER_HANDLE_PLAIN, 1, 1).status, NO_INIT);
  ASSERT_EQ(server->setResolution(&policy, taking), OK);

  EXPECT_EQ(server->prepare(1000, 1), OK);
  std::vector<ScriptedFrame> frames;
  for (int i = 0; i < 4; ++i) {
    frames.push_back(server->ready(HWC_BUFFER_HANDLE_VALUE_INFO, 1000 + i, 1 + i));
    ASSERT_EQ(frames.back().status, OK);
    EXPECT_EQ(frames.back().index, uint64_t(i));
    EXPECT_EQ(indexOf(frames.back().handle, format), i);
    gralloc_buffer_info_t info;
    ASSERT_EQ(gralloc()->getBufferInfo(gralloc(), frames.back().handle, &info), 0);
    EXPECT_EQ(info.format, HAL_PIXEL_FORMAT_NV12);
    EXPECT_EQ(info.width, format.bufferWidth);
    EXPECT_EQ(info.lumaStride, format.lumaStride);
  }
  EXPECT_EQ(server->ready(HWC_BUFFER_HANDLE_PLAIN, 2000, 2).status, WOULD_BLOCK);
  FrameServerCounters c = server->counters();
  EXPECT_EQ(c.delivered, 4u);
  EXPECT_EQ(c.outstanding, 4u);
  EXPECT_EQ(c.skipped, 1u);

  server->returnBuffer(frames[1].handle);
  server->returnBuffer(frames[1].handle);
  server->returnBuffer(reinterpret_cast<buffer_handle_t>(0x77));
  ScriptedFrame again = server->ready(HWC_BUFFER_HANDLE_PLAIN, 3000, 3);
  ASSERT_EQ(again.status, OK);
  EXPECT_EQ(again.handle, frames[1].handle);
  EXPECT_EQ(again.index, 4u);
  EXPECT_EQ(indexOf(again.handle, format), 4);

  sp<Frames> refusing = new Frames(server, INVALID_OPERATION, false);
  ASSERT_EQ(server->setResolution(&policy, refusing), OK);
  server->returnBuffer(frames[0].handle);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(server->ready(HWC_BUFFER_HANDLE_PLAIN, 4000 + i, 4).status, INVALID_OPERATION);
  }
  sp<Frames> giving = new Frames(server, OK, true);
  ASSERT_EQ(server->setResolution(&policy, giving), OK);
  EXPECT_EQ(server->ready(HWC_BUFFER_HANDLE_PLAIN, 5000, 5).status, OK);

  c = server->counters();
  EXPECT_EQ(c.delivered, 6u);
  EXPECT_EQ(c.refused, 3u);
  EXPECT_EQ(c.returned, 3u);
  EXPECT_EQ(c.returnedTwice, 1u);
  EXPECT_EQ(c.unknownHandle, 1u);
  EXPECT_EQ(c.outstanding, 3u);
  for (const ScriptedFrame& f : {frames[2], frames[3], again}) server->returnBuffer(f.handle);
  EXPECT_EQ(server->counters().outstanding, 0u);
  std::lock_guard<std::mutex> l(taking->lock);
  EXPECT_EQ(taking->prepares.size(), 1u);
  EXPECT_EQ(taking->types[0], HWC_BUFFER_HANDLE_VALUE_INFO);
}

TEST(FrameServerPixels, ChangeFormatReportsAndReshapesThePool) {
  sp<ScriptedFrameServer> server = new ScriptedFrameServer;
  sp<Formats> formats = new Formats;
  sp<Frames> frames = new Frames(server, OK, false);
  server->start(formats);
  FrameServerPolicy policy{176, 144, 96, 96, 30};
  server->setResolution(&policy, frames);
  FrameInfo small = ScriptedFrameServer::nv12Format(176, 144, 30);
  EXPECT_EQ(server->changeFormat(small), OK);
  ScriptedFrame a = server->ready(HWC_BUFFER_HANDLE_PLAIN, 1, 1);
  FrameInfo large = ScriptedFrameServer::nv12Format(320, 240, 30);
  EXPECT_EQ(server->changeFormat(large), OK);
  ScriptedFrame b = server->ready(HWC_BUFFER_HANDLE_PLAIN, 2, 2);
  gralloc_buffer_info_t info;
  ASSERT_EQ(gralloc()->getBufferInfo(gralloc(), b.handle, &info), 0);
  EXPECT_EQ(info.width, 320u);
  EXPECT_EQ(indexOf(b.handle, large), 1);
  // The old buffer leaves the pool once it is back.
  server->returnBuffer(a.handle);
  EXPECT_NE(gralloc()->getBufferInfo(gralloc(), a.handle, &info), 0);
  FrameInfo video = large;
  video.frameType = 2;
  EXPECT_EQ(server->changeFormat(video), OK);
  EXPECT_EQ(server->shutdownVideo(), OK);
  server->returnBuffer(b.handle);
  std::lock_guard<std::mutex> l(formats->lock);
  EXPECT_EQ(formats->order, "tbbtbs");
}

TEST(FrameServerPixels, RealTimeProducerRunsAtThePolicyRateUntilStop) {
  sp<ScriptedFrameServer> server = new ScriptedFrameServer;
  server->setFrameFormat(ScriptedFrameServer::nv12Format(64, 48, 100));
  server->setRealTime(true, HWC_BUFFER_HANDLE_VALUE_INFO);
  sp<Frames> frames = new Frames(server, OK, true);
  FrameServerPolicy policy{64, 48, 96, 96, 100};
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(server->setResolution(&policy, frames), OK);
  ASSERT_TRUE(server->waitForCounters(
      [](const FrameServerCounters& c) { return c.delivered >= 20; }, kWait));
  auto elapsed = std::chrono::steady_clock::now() - started;
  // Twenty frames at 100 per second take about 190 ms.
  EXPECT_GE(elapsed, std::chrono::milliseconds(150));
  EXPECT_EQ(server->stop(false), OK);
  ASSERT_TRUE(server->waitIdle(kWait));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  size_t after = server->counters().delivered;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server->counters().delivered, after);
  EXPECT_EQ(server->counters().outstanding, 0u);

  std::lock_guard<std::mutex> l(frames->lock);
  ASSERT_GE(frames->readies.size(), 20u);
  for (size_t i = 0; i < frames->readies.size(); ++i) {
    EXPECT_EQ(frames->prepares[i], frames->readies[i]);
    EXPECT_EQ(frames->types[i], HWC_BUFFER_HANDLE_VALUE_INFO);
    if (i > 0) {
      EXPECT_EQ(frames->readies[i].second - frames->readies[i - 1].second, 10000);
    }
  }
}

TEST(FrameServerPixels, ContentIsAPureFunctionOfTheIndexAndNamesIt) {
  struct Size {
    uint32_t w, h;
  } sizes[] = {{16, 16}, {176, 144}, {1366, 768}, {64, 32}};
  for (const Size& s : sizes) {
    uint32_t stride = s.w + 24;
    auto draw = [&](testing::FrameContentMode mode, uint64_t index) {
      std::vector<uint8_t> bytes(size_t(stride) * s.h * 2, 0x33);
      testing::Nv12View v;
      v.y = bytes.data();
      v.yStride = stride;
      v.uv = bytes.data() + size_t(stride) * s.h;
      v.uvStride = stride;
      v.width = s.w;
      v.height = s.h;
      testing::renderFrameContent(mode, index, v);
      return bytes;
    };
    uint64_t mask = (uint64_t(1) << testing::frameIndexBits(s.w, s.h)) - 1;
    for (uint64_t index : {uint64_t(0), uint64_t(1), uint64_t(37), uint64_t(1000)}) {
      std::vector<uint8_t> a = draw(testing::FrameContentMode::kMovingBox, index);
      EXPECT_EQ(a, draw(testing::FrameContentMode::kMovingBox, index));
      EXPECT_EQ(testing::readFrameIndex(a.data(), stride, s.w, s.h), int64_t(index & mask));
      EXPECT_NE(a, draw(testing::FrameContentMode::kMovingBox, index + 1));
      EXPECT_EQ(draw(testing::FrameContentMode::kStatic, index),
                draw(testing::FrameContentMode::kStatic, 0));
      // Nothing outside the picture is touched.
      EXPECT_EQ(a[s.w], 0x33);
    }
  }
}

}  // namespace
}  // namespace android
