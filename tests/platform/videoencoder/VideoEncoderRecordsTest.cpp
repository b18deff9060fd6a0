// The encoder library's calls: records, statuses, the call log, the failure
// switches and the threads.

#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <thread>
#include <vector>

#include <graphics/GraphicBuffer.h>
#include <graphics/testing/GraphicsControl.h>
#include <metadatabuffer/NorlaMetadataBuffer.h>
#include <videoencoder/IVideoEncoder.h>
#include <videoencoder/testing/VideoEncoderControl.h>

#include "tests/support/h264/EncoderHarness.h"

namespace android {
namespace {

using qast_test::h264::EncoderHarness;
using qast_test::h264::EncoderSetup;
using qast_test::h264::InputKind;
using testing::VideoEncoderCall;

class Encoder {
 public:
  Encoder() : mEncoder(createVideoEncoder("video/avc")) {}
  ~Encoder() {
    if (mEncoder != nullptr) releaseVideoEncoder(mEncoder);
  }
  IVideoEncoder* operator->() const { return mEncoder; }
  IVideoEncoder* get() const { return mEncoder; }

 private:
  IVideoEncoder* mEncoder;
};

TEST(VideoEncoderRecords, CreatesOnlyTheAvcEncoder) {
  EXPECT_EQ(createVideoEncoder("video/mp4v-es"), nullptr);
  EXPECT_EQ(createVideoEncoder(nullptr), nullptr);
  IVideoEncoder* encoder = createVideoEncoder("video/avc");
  ASSERT_NE(encoder, nullptr);
  EXPECT_EQ(testing::liveVideoEncoderCount(), 1u);
  releaseVideoEncoder(encoder);
  EXPECT_EQ(testing::liveVideoEncoderCount(), 0u);
}

// Every record is checked for its type and size, whichever call gets it.
TEST(VideoEncoderRecords, RefusesUnknownTypesAndWrongSizes) {
  Encoder encoder;
  struct Case {
    uint32_t type;
    uint32_t size;
    bool parameter;
  } cases[] = {
      {VideoParamsTypeCommon, sizeof(VideoParamsCommon), true},
      {VideoParamsTypeAVC, sizeof(VideoParamsAVC), true},
      {VideoParamsTypeHRD, sizeof(VideoParamsHRD), true},
      {VideoParamsTypeMetadataMode, sizeof(VideoParamsMetadataMode), true},
      {VideoConfigTypeRateControl, sizeof(VideoConfigRateControl), false},
      {VideoConfigTypeAVCIntraPeriod, sizeof(VideoConfigAVCIntraPeriod), false},
      {VideoConfigTypeIDRRequest, sizeof(VideoConfigIDRRequest), false},
      {VideoConfigTypeCIR, sizeof(VideoConfigCIR), false},
  };
  VideoParamsCommon storage;
  initVideoRecord(&storage, VideoParamsTypeCommon);
  auto* record = asConfigSet(&storage);
  for (const Case& c : cases) {
    auto get = [&] {
      return c.parameter ? encoder->getParameters(record) : encoder->getConfig(record);
    };
    auto set = [&] {
      return c.parameter ? encoder->setParameters(record) : encoder->setConfig(record);
    };
    for (uint32_t size : {c.size - 4, c.size + 4, 0u}) {
      record->type = c.type;
      record->size = size;
      EXPECT_EQ(get(), ENCODE_INVALID_PARAMS) << std::hex << c.type << " size " << size;
      record->size = size;
      EXPECT_EQ(set(), ENCODE_INVALID_PARAMS) << std::hex << c.type << " size " << size;
    }
    // A parameter is no configuration, and the other way round.
    record->type = c.type;
    record->size = c.size;
    EXPECT_EQ(c.parameter ? encoder->getConfig(record) : encoder->getParameters(record),
              ENCODE_NOT_SUPPORTED);
    EXPECT_EQ(get(), ENCODE_SUCCESS);
  }
  record->type = 0x01000003;
  record->size = 16;
  EXPECT_EQ(encoder->getParameters(record), ENCODE_INVALID_PARAMS);
  EXPECT_EQ(encoder->getConfig(record), ENCODE_INVALID_PARAMS);
  EXPECT_EQ(encoder->getParameters(nullptr), ENCODE_NULL_PTR);
  EXPECT_EQ(encoder->setConfig(nullptr), ENCODE_NULL_PTR);

  // The 32 layer records inside the common record carry headers of their own.
  VideoParamsCommon common;
  initVideoRecord(&common, VideoParamsTypeCommon);
  ASSERT_EQ(encoder->getParameters(asConfigSet(&common)), ENCODE_SUCCESS);
  for (size_t i : {size_t(0), size_t(31)}) {
    VideoParamsCommon bad = common;
    bad.layers[i].header.size = 32;
    EXPECT_EQ(encoder->setParameters(asConfigSet(&bad)), ENCODE_INVALID_PARAMS) << i;
    bad = common;
    bad.layers[i].header.type = VideoParamsTypeCommon;
    EXPECT_EQ(encoder->getParameters(asConfigSet(&bad)), ENCODE_INVALID_PARAMS) << i;
  }
}

TEST(VideoEncoderRecords, GetReturnsDefaultsThenTheLastValuesAndLeavesTheHeader) {
  Encoder encoder;
  VideoParamsCommon common;
  memset(&common, 0xEE, sizeof(common));
  common.header.type = VideoParamsTypeCommon;
  common.header.size = sizeof(common);
  for (VideoParamsLayer& layer : common.layers) {
    layer.header.type = VideoParamsTypeLayer;
    layer.header.size = sizeof(VideoParamsLayer);
  }
  ASSERT_EQ(encoder->getParameters(asConfigSet(&common)), ENCODE_SUCCESS);
  EXPECT_EQ(common.header.type, uint32_t(VideoParamsTypeCommon));
  EXPECT_EQ(common.header.size, sizeof(common));
  EXPECT_EQ(common.profile, VAProfileH264High);
  EXPECT_EQ(common.level, 40);
  EXPECT_EQ(common.rawFormat, RAW_FORMAT_NV12);
  EXPECT_EQ(common.maxQP, 51u);
  EXPECT_EQ(common.reserved140[0], 0u);

  common.width = 1280;
  common.height = 720;
  common.bitRate = 6000000;
  common.frameSkipControl = 7;
  ASSERT_EQ(encoder->setParameters(asConfigSet(&common)), ENCODE_SUCCESS);
  VideoParamsCommon again;
  initVideoRecord(&again, VideoParamsTypeCommon);
  ASSERT_EQ(encoder->getParameters(asConfigSet(&again)), ENCODE_SUCCESS);
  EXPECT_EQ(memcmp(&again, &common, sizeof(common)), 0);

  VideoConfigCIR cir;
  initVideoRecord(&cir, VideoConfigTypeCIR);
  cir.cirMbs = 60;
  ASSERT_EQ(encoder->setConfig(asConfigSet(&cir)), ENCODE_SUCCESS);
  cir.cirMbs = 0;
  ASSERT_EQ(encoder->getConfig(asConfigSet(&cir)), ENCODE_SUCCESS);
  EXPECT_EQ(cir.cirMbs, 60u);
  // More refreshed macroblocks than a picture has is refused.
  cir.cirMbs = 3601;
  EXPECT_EQ(encoder->setConfig(asConfigSet(&cir)), ENCODE_INVALID_PARAMS);
}

TEST(VideoEncoderRecords, ParametersOnlyBeforeStartAndMinimumQpNotAboveMaximum) {
  Encoder encoder;
  VideoParamsCommon common;
  initVideoRecord(&common, VideoParamsTypeCommon);
  ASSERT_EQ(encoder->getParameters(asConfigSet(&common)), ENCODE_SUCCESS);
  VideoParamsCommon bad = common;
  bad.minQP = 39;
  bad.maxQP = 38;
  EXPECT_EQ(encoder->setParameters(asConfigSet(&bad)), ENCODE_INVALID_PARAMS);
  bad.minQP = 38;
  EXPECT_EQ(encoder->setParameters(asConfigSet(&bad)), ENCODE_SUCCESS);
  bad = common;
  bad.frameRateNum = 0;
  EXPECT_EQ(encoder->setParameters(asConfigSet(&bad)), ENCODE_INVALID_PARAMS);
  bad = common;
  bad.profile = 5;
  EXPECT_EQ(encoder->setParameters(asConfigSet(&bad)), ENCODE_INVALID_PARAMS);
  VideoParamsHRD hrd;
  initVideoRecord(&hrd, VideoParamsTypeHRD);
  hrd.bufferSize = 100;
  hrd.initBufferFullness = 101;
  EXPECT_EQ(encoder->setParameters(asConfigSet(&hrd)), ENCODE_INVALID_PARAMS);

  ASSERT_EQ(encoder->start(), ENCODE_SUCCESS);
  EXPECT_EQ(encoder->start(), ENCODE_ALREADY_INIT);
  EXPECT_EQ(encoder->setParameters(asConfigSet(&common)), ENCODE_ALREADY_INIT);
  // Configurations change at any time.
  VideoConfigRateControl rate;
  initVideoRecord(&rate, VideoConfigTypeRateControl);
  ASSERT_EQ(encoder->getConfig(asConfigSet(&rate)), ENCODE_SUCCESS);
  rate.bitRate = 3000000;
  EXPECT_EQ(encoder->setConfig(asConfigSet(&rate)), ENCODE_SUCCESS);
  EXPECT_EQ(encoder->stop(), ENCODE_SUCCESS);
  EXPECT_EQ(encoder->setParameters(asConfigSet(&common)), ENCODE_SUCCESS);
}

TEST(VideoEncoderRecords, CallLogKeepsACopyOfEveryRecordAndTheBitRateChanges) {
  Encoder encoder;
  VideoConfigRateControl rate;
  initVideoRecord(&rate, VideoConfigTypeRateControl);
  ASSERT_EQ(encoder->getConfig(asConfigSet(&rate)), ENCODE_SUCCESS);
  uint32_t initial = rate.bitRate;
  rate.bitRate = 3000000;
  encoder->setConfig(asConfigSet(&rate));
  encoder->setConfig(asConfigSet(&rate));  // no change
  rate.bitRate = 2500000;
  encoder->setConfig(asConfigSet(&rate));
  // The caller's record changes after the call; the log keeps its copy.
  rate.bitRate = 1;
  uint32_t maxSize = 0;
  encoder->getMaxOutSize(&maxSize);

  std::vector<VideoEncoderCall> calls = testing::videoEncoderCalls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].op, VideoEncoderCall::kCreate);
  EXPECT_EQ(calls[1].op, VideoEncoderCall::kGetConfig);
  EXPECT_EQ(calls[1].as<VideoConfigRateControl>().bitRate, initial);
  EXPECT_EQ(calls[2].op, VideoEncoderCall::kSetConfig);
  EXPECT_EQ(calls[2].type, uint32_t(VideoConfigTypeRateControl));
  EXPECT_EQ(calls[2].record.size(), sizeof(VideoConfigRateControl));
  EXPECT_EQ(calls[2].as<VideoConfigRateControl>().bitRate, 3000000u);
  EXPECT_EQ(calls[4].as<VideoConfigRateControl>().bitRate, 2500000u);
  EXPECT_EQ(calls[5].op, VideoEncoderCall::kGetMaxOutSize);
  EXPECT_EQ(calls[5].value, maxSize);
  for (size_t i = 1; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].encoder, calls[0].encoder);
    EXPECT_LT(calls[i - 1].sequence, calls[i].sequence);
  }
  EXPECT_EQ(testing::videoEncoderBitRateChanges(), (std::vector<uint32_t>{3000000, 2500000}));
}

TEST(VideoEncoderRecords, InputsThatNameNoPictureAreInvalidSurfaces) {
  EncoderSetup setup;
  setup.input = InputKind::kHandle;
  EncoderHarness harness(setup);
  ASSERT_EQ(harness.status(), ENCODE_SUCCESS);
  VideoEncRawBuffer input;
  memset(&input, 0, sizeof(input));
  auto encodeHandle = [&](buffer_handle_t handle, bool info) {
    NorlaMetadataBuffer record(info ? NorlaMetadataBufferTypeHandleWithInfo
                                    : NorlaMetadataBufferTypeGrallocHandle,
                               reinterpret_cast<intptr_t>(handle));
    if (info) {
      ValueInfo v = {64, 0, 4, 176, 144, 192, 192, HAL_PIXEL_FORMAT_NV12, -1, 0};
      record.SetValueInfo(&v);
    }
    record.Serialize(input.data, input.size);
    return harness.encoder()->encode(&input, ENCODE_TIMEOUT_INFINITE);
  };
  buffer_handle_t dead;
  {
    sp<GraphicBuffer> buffer = new GraphicBuffer(176, 144, HAL_PIXEL_FORMAT_NV12, 0);
    dead = buffer->handle;
    EXPECT_EQ(encodeHandle(dead, false), ENCODE_SUCCESS);
  }
  EXPECT_EQ(encodeHandle(dead, false), ENCODE_INVALID_SURFACE);
  EXPECT_EQ(encodeHandle(dead, true), ENCODE_INVALID_SURFACE);
  EXPECT_EQ(encodeHandle(reinterpret_cast<buffer_handle_t>(0x1234), false),
            ENCODE_INVALID_SURFACE);
  // A geometry the buffer cannot hold, and a buffer of another format.
  sp<GraphicBuffer> small = new GraphicBuffer(64, 64, HAL_PIXEL_FORMAT_NV12, 0);
  EXPECT_EQ(encodeHandle(small->handle, true), ENCODE_INVALID_SURFACE);
  sp<GraphicBuffer> rgba = new GraphicBuffer(176, 144, HAL_PIXEL_FORMAT_RGBA_8888, 0);
  EXPECT_EQ(encodeHandle(rgba->handle, false), ENCODE_INVALID_SURFACE);
  // Bytes that are no metadata record at all.
  uint8_t junk[12] = {9, 9, 9, 9};
  input.data = junk;
  input.size = sizeof(junk);
  EXPECT_EQ(harness.encoder()->encode(&input, 0), ENCODE_INVALID_PARAMS);
  EXPECT_EQ(harness.encoder()->encode(nullptr, 0), ENCODE_NULL_PTR);
  EXPECT_EQ(testing::heldGraphicBufferLocks(), 0u);
}

TEST(VideoEncoderRecords, FailureSwitches) {
  struct Case {
    const char* name;
    testing::VideoEncoderFaults faults;
    // Results of start, the first six encodes and three outputs.
    Encode_Status start;
    std::vector<Encode_Status> encodes;
  };
  auto faults = [](auto f) {
    testing::VideoEncoderFaults v;
    f(v);
    return v;
  };
  const Encode_Status S = ENCODE_SUCCESS, I = ENCODE_INVALID_SURFACE;
  Case cases[] = {
      {"start fails", faults([](auto& f) { f.startResult = ENCODE_FAIL; }), ENCODE_FAIL, {}},
      {"one invalid surface", faults([](auto& f) { f.encodeFailFirst = 2; }), S,
       {S, I, S, S, S, S}},
      {"every third", faults([](auto& f) {
         f.encodeFailFirst = 2;
         f.encodeFailEvery = 3;
       }),
       S, {S, I, S, S, I, S}},
      {"another error", faults([](auto& f) {
         f.encodeFailFirst = 1;
         f.encodeFailStatus = ENCODE_FAIL;
       }),
       S, {ENCODE_FAIL, S, S, S, S, S}},
  };
  for (const Case& c : cases) {
    testing::setVideoEncoderFaults(c.faults);
    EncoderHarness harness(EncoderSetup{});
    EXPECT_EQ(harness.status(), c.start) << c.name;
    for (size_t i = 0; i < c.encodes.size(); ++i) {
      EXPECT_EQ(harness.encodeFrame(i, 0, nullptr), c.encodes[i]) << c.name << " " << i;
    }
  }

  testing::VideoEncoderFaults f;
  f.createFails = true;
  testing::setVideoEncoderFaults(f);
  EXPECT_EQ(createVideoEncoder("video/avc"), nullptr);

  for (Encode_Status outputStatus : {ENCODE_NO_OUTPUT, ENCODE_FAIL}) {
    f = testing::VideoEncoderFaults();
    f.outputFailAt = 2;
    f.outputFailStatus = outputStatus;
    testing::setVideoEncoderFaults(f);
    EncoderHarness harness(EncoderSetup{});
    std::vector<uint8_t> au;
    int64_t pts = 0;
    for (int64_t i = 0; i < 3; ++i) ASSERT_EQ(harness.encodeFrame(0, i, nullptr), ENCODE_SUCCESS);
    EXPECT_EQ(harness.collect(&au, &pts), ENCODE_SUCCESS);
    EXPECT_EQ(harness.collect(&au, &pts), outputStatus);
    // The failed unit is gone; the next one is the third input's.
    EXPECT_EQ(harness.collect(&au, &pts), ENCODE_SUCCESS);
    EXPECT_EQ(pts, 2);
  }

  f = testing::VideoEncoderFaults();
  f.bitRateConfigResult = ENCODE_FAIL;
  f.idrRequestResult = ENCODE_NOT_SUPPORTED;
  testing::setVideoEncoderFaults(f);
  Encoder encoder;
  VideoConfigRateControl rate;
  initVideoRecord(&rate, VideoConfigTypeRateControl);
  rate.bitRate = 1000000;
  EXPECT_EQ(encoder->setConfig(asConfigSet(&rate)), ENCODE_FAIL);
  EXPECT_TRUE(testing::videoEncoderBitRateChanges().empty());
  VideoConfigIDRRequest request;
  initVideoRecord(&request, VideoConfigTypeIDRRequest);
  EXPECT_EQ(encoder->setConfig(asConfigSet(&request)), ENCODE_NOT_SUPPORTED);
  VideoConfigCIR cir;
  initVideoRecord(&cir, VideoConfigTypeCIR);
  EXPECT_EQ(encoder->setConfig(asConfigSet(&cir)), ENCODE_SUCCESS);
}

TEST(VideoEncoderRecords, OutputWaitsUntilStopOrItsTimeOut) {
  Encoder encoder;
  std::vector<uint8_t> bytes(1000);
  VideoEncOutputBuffer out;
  memset(&out, 0, sizeof(out));
  out.data = bytes.data();
  out.bufferSize = uint32_t(bytes.size());
  EXPECT_EQ(encoder->getOutput(&out, 0), ENCODE_NOT_INIT);
  ASSERT_EQ(encoder->start(), ENCODE_SUCCESS);
  EXPECT_EQ(encoder->getOutput(&out, 10), ENCODE_NO_OUTPUT);
  std::atomic<Encode_Status> waited{ENCODE_SUCCESS};
  std::thread reader([&] {
    VideoEncOutputBuffer o = out;
    waited = encoder->getOutput(&o, ENCODE_TIMEOUT_INFINITE);
  });
  ASSERT_TRUE(testing::waitForVideoEncoderCalls(VideoEncoderCall::kStart, 1, 1000000000));
  // Give the reader its wait, then stop wakes it.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(encoder->stop(), ENCODE_SUCCESS);
  reader.join();
  EXPECT_EQ(waited.load(), ENCODE_NOT_INIT);
}

// encode, getOutput and setConfig run on three threads; the units come out
// in the order they went in.
TEST(VideoEncoderRecords, ThreeThreadsAndFifoOrder) {
  EncoderSetup setup;
  setup.input = InputKind::kHandleWithInfo;
  EncoderHarness harness(setup);
  ASSERT_EQ(harness.status(), ENCODE_SUCCESS);
  const int kFrames = 60;
  std::atomic<bool> done{false};
  std::vector<int64_t> stamps;
  std::thread reader([&] {
    std::vector<uint8_t> au;
    for (int i = 0; i < kFrames; ++i) {
      int64_t pts = -1;
      if (harness.collect(&au, &pts) != ENCODE_SUCCESS) break;
      stamps.push_back(pts);
    }
  });
  std::thread configurer([&] {
    uint32_t n = 0;
    while (!done) {
      VideoConfigRateControl rate;
      initVideoRecord(&rate, VideoConfigTypeRateControl);
      rate.bitRate = 1000000 + (n++ % 7) * 1000;
      harness.encoder()->setConfig(asConfigSet(&rate));
      VideoConfigIDRRequest request;
      initVideoRecord(&request, VideoConfigTypeIDRRequest);
      if (n % 5 == 0) harness.encoder()->setConfig(asConfigSet(&request));
      std::this_thread::yield();
    }
  });
  for (int i = 0; i < kFrames; ++i) {
    ASSERT_EQ(harness.encodeFrame(uint64_t(i), i * 100, nullptr), ENCODE_SUCCESS);
  }
  reader.join();
  done = true;
  configurer.join();
  ASSERT_EQ(stamps.size(), size_t(kFrames));
  for (int i = 0; i < kFrames; ++i) EXPECT_EQ(stamps[size_t(i)], i * 100);
}

}  // namespace
}  // namespace android
