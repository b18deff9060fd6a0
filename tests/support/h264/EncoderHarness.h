#ifndef QAST_TESTS_SUPPORT_H264_ENCODERHARNESS_H
#define QAST_TESTS_SUPPORT_H264_ENCODERHARNESS_H

// Drives the video encoder library directly: pictures are drawn into NV12
// graphics buffers (or raw NV12 memory), encoded, and the access units
// collected, with the visible picture of every input kept for comparison.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include <frameserver/testing/FrameContent.h>
#include <graphics/GraphicBuffer.h>
#include <utils/RefBase.h>
#include <videoencoder/IVideoEncoder.h>

#include "tests/support/h264/H264Reader.h"

namespace qast_test {
namespace h264 {

enum class InputKind {
  kRaw,             // raw NV12 bytes
  kHandle,          // metadata type 1: the handle alone
  kHandleWithInfo,  // metadata type 256 with its value information
};

// A name fit for a test name.
const char* inputKindName(InputKind kind);

struct EncoderSetup {
  uint32_t width = 176;
  uint32_t height = 144;
  uint32_t cropLeft = 0;  // even
  uint32_t cropTop = 0;   // even
  InputKind input = InputKind::kHandle;
  int32_t profile = android::VAProfileH264ConstrainedBaseline;
  uint8_t level = 31;
  uint32_t intraPeriod = 0;  // 0: only the first picture is an IDR
  uint32_t slices = 1;
};

// The visible picture of one input, as a decoder should give it back.
struct Visible {
  std::vector<uint8_t> y, cb, cr;
};

bool samePicture(const Visible& expected, const DecodedPicture& decoded, std::string* why);

// The visible picture that frame index of the moving box shows at this size.
Visible movingBoxPicture(uint64_t index, uint32_t width, uint32_t height);

class EncoderHarness {
 public:
  explicit EncoderHarness(const EncoderSetup& setup);
  ~EncoderHarness();
  EncoderHarness(const EncoderHarness&) = delete;
  EncoderHarness& operator=(const EncoderHarness&) = delete;

  // The status of creating, configuring and starting the encoder.
  android::Encode_Status status() const { return mStatus; }
  android::IVideoEncoder* encoder() const { return mEncoder; }

  // Draws a picture (the moving box of index, or the renderer's) and encodes
  // it with pts; then collects its unit into *au when au is given.
  android::Encode_Status encodeFrame(uint64_t index, int64_t pts, std::vector<uint8_t>* au,
                                     const android::testing::FrameRenderer& renderer =
                                         android::testing::FrameRenderer());
  android::Encode_Status collect(std::vector<uint8_t>* au, int64_t* pts = nullptr);

  const std::vector<Visible>& inputs() const { return mInputs; }
  const EncoderSetup& setup() const { return mSetup; }

 private:
  EncoderSetup mSetup;
  android::IVideoEncoder* mEncoder = nullptr;
  android::Encode_Status mStatus = android::ENCODE_FAIL;
  android::sp<android::GraphicBuffer> mBuffer;
  std::vector<uint8_t> mRaw;
  uint32_t mRawStride = 0;
  std::vector<uint8_t> mOut;
  std::vector<Visible> mInputs;
};

}  // namespace h264
}  // namespace qast_test

#endif
