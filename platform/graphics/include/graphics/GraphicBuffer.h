#ifndef ANDROID_GRAPHICS_GRAPHICBUFFER_H
#define ANDROID_GRAPHICS_GRAPHICBUFFER_H

#include <stddef.h>
#include <stdint.h>

#include <graphics/BufferHandle.h>
#include <graphics/PixelFormat.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {

// A graphics buffer in CPU memory. Its handle is registered with the gralloc
// module for as long as the buffer lives, so another component that was
// given only the handle can find the pixels; once the buffer is destroyed
// the handle resolves no more, and no later buffer ever gets the same one.
//
// NV12: the luma plane at offset 0 with getStride() bytes per row, then the
// interleaved chroma plane at stride x height with the same stride.
// RGBA_8888 and BGRA_8888: getStride() pixels of 4 bytes per row.
class GraphicBuffer : public RefBase {
 private:
  // First, so that they are set before the handle is made.
  const uint32_t mWidth;
  const uint32_t mHeight;
  const PixelFormat mFormat;
  const uint32_t mUsage;
  uint32_t mStride = 0;
  size_t mSize = 0;
  uint8_t* mData = nullptr;
  status_t mInitStatus = NO_INIT;

 public:
  enum : uint32_t {
    USAGE_SW_READ_OFTEN = 0x00000003,
    USAGE_SW_WRITE_OFTEN = 0x00000030,
    USAGE_HW_TEXTURE = 0x00000100,
    USAGE_HW_RENDER = 0x00000200,
    USAGE_HW_COMPOSER = 0x00000800,
    USAGE_HW_VIDEO_ENCODER = 0x00010000,
  };

  GraphicBuffer(uint32_t width, uint32_t height, PixelFormat format, uint32_t usage);

  // OK, BAD_VALUE for a zero size or an unknown format, NO_MEMORY when the
  // memory could not be had. A buffer that failed has a null handle.
  status_t initCheck() const { return mInitStatus; }

  uint32_t getWidth() const { return mWidth; }
  uint32_t getHeight() const { return mHeight; }
  // Row length in pixels (for NV12 also the bytes of a luma row).
  uint32_t getStride() const { return mStride; }
  PixelFormat getPixelFormat() const { return mFormat; }
  uint32_t getUsage() const { return mUsage; }
  size_t getSize() const { return mSize; }

  // The CPU address of the pixels; BAD_VALUE for a buffer that failed.
  status_t lock(uint32_t usage, void** vaddr);
  status_t unlock();

  // The stride that a buffer of this width and format gets.
  static uint32_t strideFor(uint32_t width, PixelFormat format);

  // Null for a buffer that failed.
  const buffer_handle_t handle;

 protected:
  ~GraphicBuffer() override;

 private:
  GraphicBuffer(const GraphicBuffer&) = delete;
  GraphicBuffer& operator=(const GraphicBuffer&) = delete;

  buffer_handle_t allocate();
};

}  // namespace android

#endif
