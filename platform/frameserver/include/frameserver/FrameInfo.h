#ifndef ANDROID_FRAMESERVER_FRAMEINFO_H
#define ANDROID_FRAMESERVER_FRAMEINFO_H

#include <stddef.h>
#include <stdint.h>

namespace android {

// The frame server's description of the frames it hands out. Receivers
// compare the whole record byte for byte to see a change, so it has no
// padding and the reserved fields take part in the comparison.
struct FrameInfo {
  // 0: the frame server hands out no frames (the surface path); 2: video
  // content; any other value: frame-server frames.
  uint32_t frameType = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t cropLeft = 0;
  uint32_t cropTop = 0;
  uint32_t bufferWidth = 0;
  uint32_t bufferHeight = 0;
  uint32_t format = 0;
  uint16_t lumaStride = 0;
  uint16_t chromaStride = 0;
  uint16_t reserved0 = 0;
  uint16_t frameRateNum = 0;
  uint16_t frameRateDen = 0;
  uint16_t reserved1 = 0;
};

static_assert(sizeof(FrameInfo) == 44, "FrameInfo is 44 bytes");
static_assert(offsetof(FrameInfo, frameType) == 0, "FrameInfo layout");
static_assert(offsetof(FrameInfo, width) == 4, "FrameInfo layout");
static_assert(offsetof(FrameInfo, height) == 8, "FrameInfo layout");
static_assert(offsetof(FrameInfo, cropLeft) == 12, "FrameInfo layout");
static_assert(offsetof(FrameInfo, cropTop) == 16, "FrameInfo layout");
static_assert(offsetof(FrameInfo, bufferWidth) == 20, "FrameInfo layout");
static_assert(offsetof(FrameInfo, bufferHeight) == 24, "FrameInfo layout");
static_assert(offsetof(FrameInfo, format) == 28, "FrameInfo layout");
static_assert(offsetof(FrameInfo, lumaStride) == 32, "FrameInfo layout");
static_assert(offsetof(FrameInfo, chromaStride) == 34, "FrameInfo layout");
static_assert(offsetof(FrameInfo, reserved0) == 36, "FrameInfo layout");
static_assert(offsetof(FrameInfo, frameRateNum) == 38, "FrameInfo layout");
static_assert(offsetof(FrameInfo, frameRateDen) == 40, "FrameInfo layout");
static_assert(offsetof(FrameInfo, reserved1) == 42, "FrameInfo layout");

// How the handle of a delivered frame is to be described to the encoder; it
// passes unchanged from the frame server to the frame's consumer.
enum HWCBufferHandleType : int {
  HWC_BUFFER_HANDLE_PLAIN = 0,
  HWC_BUFFER_HANDLE_VALUE_INFO = 1,
};

// The resolution request of setResolution: five 32-bit values.
struct FrameServerPolicy {
  int32_t width = 0;
  int32_t height = 0;
  int32_t reserved0 = 96;
  int32_t reserved1 = 96;
  int32_t fps = 0;  // whole frames per second
};

static_assert(sizeof(FrameServerPolicy) == 20, "FrameServerPolicy is five words");

}  // namespace android

#endif
