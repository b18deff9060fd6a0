#ifndef ANDROID_GRAPHICS_TESTING_GRAPHICSCONTROL_H
#define ANDROID_GRAPHICS_TESTING_GRAPHICSCONTROL_H

#include <stddef.h>

#include <graphics/BufferHandle.h>
#include <graphics/PixelFormat.h>

namespace android {
namespace testing {

// Graphics buffers alive in the process, and locks taken through the module
// and not yet undone.
size_t liveGraphicBufferCount();
// Those of one pixel format.
size_t liveGraphicBufferCount(PixelFormat format);
size_t heldGraphicBufferLocks();
// Makes the next allocations fail with NO_MEMORY; 0 lets them succeed again.
void failGraphicBufferAllocations(size_t count);

// The module's RGB-to-NV12 blit. Every path gives the same bytes; the
// processor's features choose one unless a test forces another.
enum class BlitPath { kAuto, kPlain, kSse41, kAvx2 };
// False, changing nothing, for a path this processor cannot run.
bool forceBlitPath(BlitPath path);
// The path the next blit takes (never kAuto).
BlitPath blitPath();
const char* blitPathName(BlitPath path);

// The next count blits return status and write nothing; 0 ends it.
void failNextBlits(size_t count, int status);

struct BlitCall {
  buffer_handle_t src = nullptr;
  buffer_handle_t dst = nullptr;
  int w = 0, h = 0, x = 0, y = 0;
  int trailing[3] = {0, 0, 0};
  int result = 0;
};
// Blits since the last reset, failed ones included, and the last of them.
size_t blitCount();
BlitCall lastBlit();

// While set, hw_get_module("gralloc") answers -ENOENT, or the open of the
// device "gpu0" fails with -ENODEV.
void failGrallocModule(bool fail);
void failGpuOpen(bool fail);
// Devices "gpu0" opened and not yet closed.
size_t openGpuDeviceCount();

}  // namespace testing
}  // namespace android

#endif
