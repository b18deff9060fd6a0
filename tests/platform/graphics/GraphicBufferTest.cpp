/*
 * Checks the layout, lifetime and locking of graphic buffers, both through GraphicBuffer and
 * through the gralloc module. The two sides meet in the handle: a buffer supplies it, and the
 * module resolves it to geometry and a base address for as long as the buffer lives. A lock taken
 * through the module keeps the buffer alive on its own, so each successful lock needs an unlock.
 * Live and lock counts from the testing controls show whether anything was left behind.
 */
#include <gtest/gtest.h>

#include <errno.h>
#include <string.h>

#include <atomic>
#include <thread>

#include <graphics/GraphicBuffer.h>
#include <graphics/gralloc.h>
#include <graphics/testing/GraphicsControl.h>

namespace android {
namespace {

const gralloc_module_t* gralloc() {
  const hw_module_t* module = nullptr;
  EXPECT_EQ(hw_get_module(GRALLOC_HARDWARE_MODULE_ID, &module), 0);
  return reinterpret_cast<const gralloc_module_t*>(module);
}

TEST(GraphicBuffer, GeometryOfNv12AndRgbaInTheRegistry) {
  // stride is in pixels and the other strides in bytes, so RGBA at width 100 has 128 and 512.
  // Widths round up to multiples of 64 here, such as 1366 to 1408. An odd height rounds its chroma
  // rows up: 16 x 15 takes 64 * 15 + 64 * 8 = 1472 bytes.
  struct Case {
    uint32_t w, h;
    PixelFormat format;
    uint32_t stride, lumaStride, chromaStride, uvOffset;
    size_t size;
  } cases[] = {
      {1280, 720, HAL_PIXEL_FORMAT_NV12, 1280, 1280, 1280, 1280 * 720, 1280 * 720 * 3 / 2},
      {1366, 768, HAL_PIXEL_FORMAT_NV12, 1408, 1408, 1408, 1408 * 768, 1408 * 768 * 3 / 2},
      {16, 15, HAL_PIXEL_FORMAT_NV12, 64, 64, 64, 64 * 15, 64 * 15 + 64 * 8},
      {100, 10, HAL_PIXEL_FORMAT_RGBA_8888, 128, 512, 0, 0, 512 * 10},
      {1366, 4, HAL_PIXEL_FORMAT_BGRA_8888, 1408, 1408 * 4, 0, 0, 1408 * 4 * 4},
  };
  for (const Case& c : cases) {
    sp<GraphicBuffer> b = new GraphicBuffer(c.w, c.h, c.format, GraphicBuffer::USAGE_HW_TEXTURE);
    ASSERT_EQ(b->initCheck(), OK);
    EXPECT_EQ(b->getStride(), c.stride);
    gralloc_buffer_info_t info;
    ASSERT_EQ(gralloc()->getBufferInfo(gralloc(), b->handle, &info), 0);
    EXPECT_EQ(info.format, c.format);
    EXPECT_EQ(info.width, c.w);
    EXPECT_EQ(info.height, c.h);
    EXPECT_EQ(info.lumaStride, c.lumaStride);
    EXPECT_EQ(info.chromaStride, c.chromaStride);
    EXPECT_EQ(info.uvOffset, c.uvOffset);
    EXPECT_EQ(info.size, c.size);
    void* p = nullptr;
    ASSERT_EQ(b->lock(GraphicBuffer::USAGE_SW_WRITE_OFTEN, &p), OK);
    EXPECT_EQ(p, info.base);
    memset(p, 0x5A, info.size);  // the whole size is writable
    EXPECT_EQ(b->unlock(), OK);
  }
}

TEST(GraphicBuffer, BadFormatsSizesAndAllocationFailures) {
  sp<GraphicBuffer> zero = new GraphicBuffer(0, 16, HAL_PIXEL_FORMAT_NV12, 0);
  EXPECT_EQ(zero->initCheck(), BAD_VALUE);
  EXPECT_EQ(zero->handle, nullptr);
  sp<GraphicBuffer> odd = new GraphicBuffer(16, 16, 77, 0);
  EXPECT_EQ(odd->initCheck(), BAD_VALUE);
  // Exactly one allocation fails, so the buffer made after it must succeed.
  testing::failGraphicBufferAllocations(1);
  sp<GraphicBuffer> failed = new GraphicBuffer(16, 16, HAL_PIXEL_FORMAT_NV12, 0);
  EXPECT_EQ(failed->initCheck(), NO_MEMORY);
  void* p = &p;
  // A buffer without storage reports an error on lock instead of handing out an address.
  EXPECT_EQ(failed->lock(0, &p), BAD_VALUE);
  sp<GraphicBuffer> next = new GraphicBuffer(16, 16, HAL_PIXEL_FORMAT_NV12, 0);
  EXPECT_EQ(next->initCheck(), OK);
}

// A handle stops resolving when its buffer dies, and no later buffer ever
// reuses it; a lock keeps the buffer alive until the unlock.
TEST(GraphicBuffer, HandlesDieWithTheirBuffersAndLocksKeepThemAlive) {
  const gralloc_module_t* m = gralloc();
  // Later counts are relative to this one, so buffers alive elsewhere do not matter.
  size_t live = testing::liveGraphicBufferCount();
  buffer_handle_t first;
  {
    sp<GraphicBuffer> b = new GraphicBuffer(64, 64, HAL_PIXEL_FORMAT_NV12, 0);
    // Copying the handle takes no reference; the buffer still dies at the end of the block.
    first = b->handle;
  }
  gralloc_buffer_info_t info;
  EXPECT_EQ(m->getBufferInfo(m, first, &info), -EINVAL);
  EXPECT_EQ(m->lock(m, first, &info), -EINVAL);
  EXPECT_EQ(m->unlock(m, first), -EINVAL);
  // Equal size and format make reuse of the freed memory likely, which would expose a handle that
  // is merely an address.
  for (int i = 0; i < 8; ++i) {
    sp<GraphicBuffer> b = new GraphicBuffer(64, 64, HAL_PIXEL_FORMAT_NV12, 0);
    EXPECT_NE(b->handle, first);
  }

  buffer_handle_t held;
  {
    sp<GraphicBuffer> b = new GraphicBuffer(64, 64, HAL_PIXEL_FORMAT_NV12, 0);
    held = b->handle;
    // After the block ends, this lock is all that keeps the buffer alive, hence the live + 1
    // below.
    ASSERT_EQ(m->lock(m, held, &info), 0);
  }
  EXPECT_EQ(testing::liveGraphicBufferCount(), live + 1);
  EXPECT_EQ(testing::heldGraphicBufferLocks(), 1u);
  memset(info.base, 1, info.size);
  // The unlock drops that last hold and frees the buffer, so info.base must not be used after it.
  EXPECT_EQ(m->unlock(m, held), 0);
  EXPECT_EQ(testing::liveGraphicBufferCount(), live);
  EXPECT_EQ(m->getBufferInfo(m, held, &info), -EINVAL);
}

// Locks taken on one thread while the last reference goes on another never
// reach a dead buffer.
TEST(GraphicBuffer, LockRacesTheLastReference) {
  const gralloc_module_t* m = gralloc();
  for (int round = 0; round < 200; ++round) {
    sp<GraphicBuffer> b = new GraphicBuffer(32, 32, HAL_PIXEL_FORMAT_NV12, 0);
    buffer_handle_t h = b->handle;
    // Holds the new thread back until the main thread is about to drop its reference, so that the
    // two steps overlap. Either may win: the lock then succeeds and is undone, or it fails and
    // nothing is touched.
    std::atomic<bool> go{false};
    std::thread locker([&] {
      while (!go) std::this_thread::yield();
      gralloc_buffer_info_t info;
      if (m->lock(m, h, &info) == 0) {
        static_cast<uint8_t*>(info.base)[0] = 1;
        m->unlock(m, h);
      }
    });
    go = true;
    b.clear();
    // The thread uses this round's locals by reference, so it must end before they do.
    locker.join();
  }
  EXPECT_EQ(testing::heldGraphicBufferLocks(), 0u);
}

TEST(Gralloc, ModuleAndItsGpuDevice) {
  const hw_module_t* module = nullptr;
  EXPECT_EQ(hw_get_module("camera", &module), -ENOENT);
  EXPECT_EQ(module, nullptr);
  ASSERT_EQ(hw_get_module(GRALLOC_HARDWARE_MODULE_ID, &module), 0);
  EXPECT_STREQ(module->id, "gralloc");
  hw_device_t* device = nullptr;
  // An unknown device name is refused, and the output pointer stays null.
  EXPECT_EQ(module->methods->open(module, "gpu1", &device), -EINVAL);
  EXPECT_EQ(device, nullptr);
  ASSERT_EQ(module->methods->open(module, GRALLOC_HARDWARE_GPU0, &device), 0);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->module, module);
  EXPECT_EQ(device->close(device), 0);
}

}  // namespace
}  // namespace android
