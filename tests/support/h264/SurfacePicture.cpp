/*
 * Draws one RGBA test frame on the CPU, has the gralloc module convert it to NV12 with the plain
 * blit path forced, and copies the visible pixels out as separate Y, Cb and Cr planes. The order
 * matters: the RGBA buffer is unlocked before the blit reads it, and the NV12 buffer is locked for
 * reading only once the blit is done.
 */
#include "tests/support/h264/SurfacePicture.h"

#include <gtest/gtest.h>

#include <graphics/GraphicBuffer.h>
#include <graphics/gralloc.h>
#include <graphics/testing/GraphicsControl.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>

namespace qast_test {
namespace h264 {

using android::GraphicBuffer;
using android::sp;

Visible plainBlitPicture(uint64_t index, uint32_t w, uint32_t h) {
  sp<GraphicBuffer> rgba = new GraphicBuffer(w, h, android::HAL_PIXEL_FORMAT_RGBA_8888, 0);
  sp<GraphicBuffer> nv12 = new GraphicBuffer(w, h, android::HAL_PIXEL_FORMAT_NV12, 0);
  void* p = nullptr;
  EXPECT_EQ(rgba->lock(GraphicBuffer::USAGE_SW_WRITE_OFTEN, &p), android::OK);
  // getStride() counts pixels, so four bytes per RGBA pixel turn it into the row pitch in bytes.
  android::testing::renderSurfaceFrame(index, static_cast<uint8_t*>(p),
                                       size_t(rgba->getStride()) * 4, w, h, false);
  rgba->unlock();
  const hw_module_t* module = nullptr;
  EXPECT_EQ(hw_get_module(GRALLOC_HARDWARE_MODULE_ID, &module), 0);
  const auto* m = reinterpret_cast<const gralloc_module_t*>(module);
  const android::testing::BlitPath path = android::testing::blitPath();
  EXPECT_TRUE(android::testing::forceBlitPath(android::testing::BlitPath::kPlain));
  EXPECT_EQ(m->blit(m, rgba->handle, nv12->handle, int(w), int(h), 0, 0, 0, 0, 0), 0);
  android::testing::forceBlitPath(path);
  gralloc_buffer_info_t info;
  EXPECT_EQ(m->getBufferInfo(m, nv12->handle, &info), 0);
  EXPECT_EQ(nv12->lock(GraphicBuffer::USAGE_SW_READ_OFTEN, &p), android::OK);
  const uint8_t* base = static_cast<const uint8_t*>(p);
  Visible v;
  for (uint32_t y = 0; y < h; ++y) {
    // Only w bytes of each row are kept, so stride padding never reaches the result.
    const uint8_t* row = base + info.yOffset + size_t(y) * info.lumaStride;
    v.y.insert(v.y.end(), row, row + w);
  }
  // Chroma sizes round up, so a 5x3 picture gives 3x2 samples in each chroma plane.
  for (uint32_t y = 0; y < (h + 1) / 2; ++y) {
    const uint8_t* row = base + info.uvOffset + size_t(y) * info.chromaStride;
    for (uint32_t x = 0; x < (w + 1) / 2; ++x) {
      v.cb.push_back(row[2 * x]);
      v.cr.push_back(row[2 * x + 1]);
    }
  }
  nv12->unlock();
  return v;
}

}  // namespace h264
}  // namespace qast_test
