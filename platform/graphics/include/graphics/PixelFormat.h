#ifndef ANDROID_GRAPHICS_PIXELFORMAT_H
#define ANDROID_GRAPHICS_PIXELFORMAT_H

#include <stdint.h>

namespace android {

typedef int32_t PixelFormat;

// Pixel formats of graphics buffers.
enum : int32_t {
  // Four bytes per pixel: R, G, B, A in memory order.
  HAL_PIXEL_FORMAT_RGBA_8888 = 1,
  // Four bytes per pixel: B, G, R, A in memory order.
  HAL_PIXEL_FORMAT_BGRA_8888 = 5,
  // YUV 4:2:0, a luma plane followed by one plane of interleaved Cb and Cr;
  // the value is the format's four-character code read little-endian.
  HAL_PIXEL_FORMAT_NV12 = 0x3231564E,
};

}  // namespace android

#endif
