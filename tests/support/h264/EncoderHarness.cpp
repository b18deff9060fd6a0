/*
 * Draws test pictures into an NV12 surface, feeds them to the platform's AVC encoder and keeps the
 * visible samples of each accepted input. The constructor creates, configures and starts the
 * encoder, so status() has to be success before the first encodeFrame. encodeFrame draws, takes
 * its snapshot, encodes and, when given a destination, goes on to collect, which copies one access
 * unit out of the shared output buffer. movingBoxPicture and samePicture need no encoder: one
 * renders an expected picture, the other compares it with a decoded one.
 */
#include "tests/support/h264/EncoderHarness.h"

#include <string.h>

#include <metadatabuffer/NorlaMetadataBuffer.h>

namespace qast_test {
namespace h264 {

using android::Encode_Status;

const char* inputKindName(InputKind kind) {
  switch (kind) {
    case InputKind::kRaw: return "Raw";
    case InputKind::kHandle: return "Handle";
    case InputKind::kHandleWithInfo: return "HandleWithInfo";
  }
  return "?";
}

// Planes are compared whole, and only the first luma mismatch is located, as x,y from the decoded
// width: index 400 at width 176 reports 48,2. On a match *why is left as it was.
bool samePicture(const Visible& e, const DecodedPicture& d, std::string* why) {
  if (e.y != d.y) {
    // Bounding by both sizes lets a shorter plane fall through to the size message instead of
    // being read past its end.
    for (size_t i = 0; i < e.y.size() && i < d.y.size(); ++i) {
      if (e.y[i] != d.y[i]) {
        *why = "luma differs at " + std::to_string(i % d.width) + "," +
               std::to_string(i / d.width);
        return false;
      }
    }
    *why = "luma sizes differ";
    return false;
  }
  if (e.cb != d.cb || e.cr != d.cr) {
    *why = "chroma differs";
    return false;
  }
  return true;
}

Visible movingBoxPicture(uint64_t index, uint32_t w, uint32_t h) {
  // Two spare bytes keep the last chroma pair in bounds at odd sizes: for 5x5 the last Cr is read
  // at index 15, and 5 * 3 alone would end at 14.
  std::vector<uint8_t> y(size_t(w) * h), uv(size_t(w) * ((h + 1) / 2) + 2);
  android::testing::Nv12View v;
  v.y = y.data();
  v.yStride = w;
  v.uv = uv.data();
  v.uvStride = w;
  v.width = w;
  v.height = h;
  android::testing::renderFrameContent(android::testing::FrameContentMode::kMovingBox, index, v);
  Visible e;
  e.y = y;
  for (uint32_t r = 0; r < (h + 1) / 2; ++r) {
    for (uint32_t x = 0; x < (w + 1) / 2; ++x) {
      e.cb.push_back(uv[size_t(r) * w + 2 * x]);
      e.cr.push_back(uv[size_t(r) * w + 2 * x + 1]);
    }
  }
  return e;
}

EncoderHarness::EncoderHarness(const EncoderSetup& setup) : mSetup(setup) {
  mEncoder = android::createVideoEncoder("video/avc");
  // mStatus still holds its initial ENCODE_FAIL here, so a failed creation shows in status().
  if (mEncoder == nullptr) return;
  android::VideoParamsCommon common;
  android::initVideoRecord(&common, android::VideoParamsTypeCommon);
  // Reading the current record first means the fields not set below go back with the encoder's own
  // values.
  mStatus = mEncoder->getParameters(android::asConfigSet(&common));
  if (mStatus != android::ENCODE_SUCCESS) return;
  common.profile = setup.profile;
  common.level = setup.level;
  common.width = setup.width;
  common.height = setup.height;
  common.intraPeriod = setup.intraPeriod;
  mStatus = mEncoder->setParameters(android::asConfigSet(&common));
  if (mStatus != android::ENCODE_SUCCESS) return;
  android::VideoParamsAVC avc;
  android::initVideoRecord(&avc, android::VideoParamsTypeAVC);
  mEncoder->getParameters(android::asConfigSet(&avc));
  avc.sliceCountFirst = setup.slices;
  avc.sliceCountSecond = setup.slices;
  // The setup gives even pixel offsets and the encoder takes 2-pixel units, so a cropLeft of 16 is
  // passed as 8.
  avc.cropLeftOffset = setup.cropLeft / 2;
  avc.cropTopOffset = setup.cropTop / 2;
  mStatus = mEncoder->setParameters(android::asConfigSet(&avc));
  if (mStatus != android::ENCODE_SUCCESS) return;
  if (setup.input != InputKind::kRaw) {
    android::VideoParamsMetadataMode mode;
    android::initVideoRecord(&mode, android::VideoParamsTypeMetadataMode);
    mode.enabled = 1;
    mStatus = mEncoder->setParameters(android::asConfigSet(&mode));
    if (mStatus != android::ENCODE_SUCCESS) return;
    // Both sides are rounded up to whole macroblocks: a cropTop of 2 with height 144 needs 146
    // rows and asks for 160. For raw input mBuffer stays null, which is how encodeFrame tells the
    // forms apart.
    mBuffer = new android::GraphicBuffer((setup.cropLeft + setup.width + 15) / 16 * 16,
                                         (setup.cropTop + setup.height + 15) / 16 * 16,
                                         android::HAL_PIXEL_FORMAT_NV12,
                                         android::GraphicBuffer::USAGE_HW_VIDEO_ENCODER);
  } else {
    // The raw form's buffer ends with the picture; its stride is free.
    mRawStride = (setup.cropLeft + setup.width + 31) / 32 * 32 + 32;
    uint32_t rows = setup.cropTop + setup.height;
    // At the default 176x144 the stride is 224, so this is 224 * 144 * 3 / 2 = 48384 bytes.
    mRaw.assign(size_t(mRawStride) * rows * 3 / 2, 0);
  }
  uint32_t maxSize = 0;
  mEncoder->getMaxOutSize(&maxSize);
  mOut.resize(maxSize);
  mStatus = mEncoder->start();
}

EncoderHarness::~EncoderHarness() {
  if (mEncoder != nullptr) {
    mEncoder->stop();
    android::releaseVideoEncoder(mEncoder);
  }
}

// With a null au the unit stays in the encoder for a later collect. The result is encode's status
// if that failed or no au was given, otherwise collect's; a failing collect leaves the input
// recorded.
Encode_Status EncoderHarness::encodeFrame(uint64_t index, int64_t pts, std::vector<uint8_t>* au,
                                          const android::testing::FrameRenderer& renderer) {
  uint8_t* base;
  uint32_t stride;
  size_t uvOffset;
  uint32_t rows;
  if (mBuffer != nullptr) {
    void* p = nullptr;
    mBuffer->lock(android::GraphicBuffer::USAGE_SW_WRITE_OFTEN, &p);
    base = static_cast<uint8_t*>(p);
    stride = mBuffer->getStride();
    rows = mBuffer->getHeight();
  } else {
    base = mRaw.data();
    stride = mRawStride;
    rows = mSetup.cropTop + mSetup.height;
  }
  // Chroma starts after all the surface's rows, not after the visible ones, so the graphics
  // buffer's own height counts here.
  uvOffset = size_t(stride) * rows;
  // Everything outside the picture changes with the index too, so a reader
  // of the wrong region would see it.
  memset(base, int(0x40 + index % 64), uvOffset);
  // The modulus keeps the fills within 0x40 to 0x7F for luma and 0x20 to 0x5F for chroma; index 70
  // gives 0x46 and 0x26.
  memset(base + uvOffset, int(0x20 + index % 64), size_t(stride) * ((rows + 1) / 2));
  android::testing::Nv12View view;
  view.y = base + size_t(mSetup.cropTop) * stride + mSetup.cropLeft;
  view.yStride = stride;
  // Chroma has half the rows but two bytes per pair, so only cropTop is halved. An odd cropLeft
  // would start on a Cr byte and swap the planes.
  view.uv = base + uvOffset + size_t(mSetup.cropTop / 2) * stride + mSetup.cropLeft;
  view.uvStride = stride;
  view.width = mSetup.width;
  view.height = mSetup.height;
  android::testing::renderFrameContent(renderer ? android::testing::FrameContentMode::kScripted
                                                : android::testing::FrameContentMode::kMovingBox,
                                       index, view, renderer);
  // The snapshot is taken before unlock because base may be used only while the buffer is locked.
  // Copying row by row drops the stride padding.
  Visible v;
  for (uint32_t y = 0; y < view.height; ++y) {
    v.y.insert(v.y.end(), view.y + size_t(y) * stride, view.y + size_t(y) * stride + view.width);
  }
  for (uint32_t y = 0; y < (view.height + 1) / 2; ++y) {
    const uint8_t* row = view.uv + size_t(y) * stride;
    for (uint32_t x = 0; x < (view.width + 1) / 2; ++x) {
      v.cb.push_back(row[2 * x]);
      v.cr.push_back(row[2 * x + 1]);
    }
  }

  android::VideoEncRawBuffer input;
  memset(&input, 0, sizeof(input));
  input.timeStamp = pts;
  android::NorlaMetadataBuffer record(mSetup.input == InputKind::kHandle
                                          ? android::NorlaMetadataBufferTypeGrallocHandle
                                          : android::NorlaMetadataBufferTypeHandleWithInfo,
                                      mBuffer != nullptr
                                          ? reinterpret_cast<intptr_t>(mBuffer->handle)
                                          : 0);
  if (mBuffer != nullptr) {
    // The CPU's writes have to end before the encoder reads the buffer.
    mBuffer->unlock();
    if (mSetup.input == InputKind::kHandleWithInfo) {
      android::ValueInfo info = {64, 0, 4, int32_t(mBuffer->getWidth()),
                                 int32_t(mBuffer->getHeight()), int32_t(stride), int32_t(stride),
                                 android::HAL_PIXEL_FORMAT_NV12, -1, 0};
      record.SetValueInfo(&info);
    }
    // record sits at function scope, so it outlives the encode call that uses what it put into
    // input.
    record.Serialize(input.data, input.size);
  } else {
    input.data = mRaw.data();
    input.size = uint32_t(mRaw.size());
  }
  Encode_Status status = mEncoder->encode(&input, android::ENCODE_TIMEOUT_INFINITE);
  if (status != android::ENCODE_SUCCESS) return status;
  // Recorded only after encode succeeds, so inputs() follows the order of accepted frames, not the
  // index values.
  mInputs.push_back(std::move(v));
  return au != nullptr ? collect(au) : status;
}

// Blocks without a time limit until a unit is ready. On failure neither *au nor *pts is changed.
Encode_Status EncoderHarness::collect(std::vector<uint8_t>* au, int64_t* pts) {
  android::VideoEncOutputBuffer out;
  memset(&out, 0, sizeof(out));
  out.data = mOut.data();
  out.bufferSize = uint32_t(mOut.size());
  Encode_Status status = mEncoder->getOutput(&out, android::ENCODE_TIMEOUT_INFINITE);
  if (status == android::ENCODE_SUCCESS) {
    // The next call reuses mOut, so the unit is copied, and only the dataSize bytes that were
    // filled.
    au->assign(mOut.data(), mOut.data() + out.dataSize);
    if (pts != nullptr) *pts = out.timeStamp;
  }
  return status;
}

}  // namespace h264
}  // namespace qast_test
