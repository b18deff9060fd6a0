#include <graphics/gralloc.h>

#include <errno.h>
#include <string.h>

#include <atomic>
#include <map>
#include <mutex>

#include <graphics/PixelFormat.h>
#include <graphics/testing/GraphicsControl.h>
#include <utils/testing/TestState.h>

#include "BufferRegistry.h"
#include "RgbToNv12.h"

namespace android {
namespace gralloc_registry {

namespace {

struct Entry {
  RefBase* owner;
  gralloc_buffer_info_t info;
  size_t locks;
};

std::mutex& registryLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}

std::map<buffer_handle_t, Entry>& registry() {
  static auto* r = new std::map<buffer_handle_t, Entry>;
  return *r;
}

std::atomic<uint64_t> gSerial{0};

}  // namespace

buffer_handle_t add(RefBase* owner, const gralloc_buffer_info_t& info) {
  // Handles are tokens from a counter, never addresses, so a handle of a
  // destroyed buffer can never name a later one.
  uint64_t serial = gSerial.fetch_add(1, std::memory_order_relaxed) + 1;
  buffer_handle_t handle =
      reinterpret_cast<buffer_handle_t>(uintptr_t(0x4752ULL << 48) | uintptr_t(serial << 4));
  std::lock_guard<std::mutex> l(registryLock());
  registry()[handle] = Entry{owner, info, 0};
  return handle;
}

void remove(buffer_handle_t handle) {
  std::lock_guard<std::mutex> l(registryLock());
  registry().erase(handle);
}

bool find(buffer_handle_t handle, gralloc_buffer_info_t* info) {
  std::lock_guard<std::mutex> l(registryLock());
  auto it = registry().find(handle);
  if (it == registry().end()) return false;
  *info = it->second.info;
  return true;
}

bool lock(buffer_handle_t handle, gralloc_buffer_info_t* info) {
  std::lock_guard<std::mutex> l(registryLock());
  auto it = registry().find(handle);
  // The entry outlives the buffer's last strong reference until its
  // destructor removes it, which waits for this lock: the promotion either
  // wins before the count reached 0 or fails.
  if (it == registry().end() || !it->second.owner->getWeakRefs()->attemptIncStrong(&registry())) {
    return false;
  }
  ++it->second.locks;
  *info = it->second.info;
  return true;
}

bool unlock(buffer_handle_t handle) {
  RefBase* owner = nullptr;
  {
    std::lock_guard<std::mutex> l(registryLock());
    auto it = registry().find(handle);
    if (it == registry().end() || it->second.locks == 0) return false;
    --it->second.locks;
    owner = it->second.owner;
  }
  // The last reference may go here, and the destructor takes the lock.
  owner->decStrong(&registry());
  return true;
}

size_t heldLocks() {
  std::lock_guard<std::mutex> l(registryLock());
  size_t n = 0;
  for (const auto& e : registry()) n += e.second.locks;
  return n;
}

}  // namespace gralloc_registry

namespace {

struct BlitControls {
  std::mutex lock;
  size_t failures = 0;
  int failStatus = 0;
  size_t count = 0;
  testing::BlitCall last;
};

BlitControls& blitControls() {
  static auto* c = new BlitControls;
  return *c;
}

std::atomic<bool> gFailModule{false};
std::atomic<bool> gFailOpen{false};
std::atomic<size_t> gOpenDevices{0};

void resetControls() {
  BlitControls& c = blitControls();
  {
    std::lock_guard<std::mutex> l(c.lock);
    c.failures = 0;
    c.failStatus = 0;
    c.count = 0;
    c.last = testing::BlitCall();
  }
  gFailModule.store(false);
  gFailOpen.store(false);
}
const testing::TestStateResetRegistration gReset(&resetControls);

}  // namespace

namespace testing {
size_t heldGraphicBufferLocks() { return gralloc_registry::heldLocks(); }

void failNextBlits(size_t count, int status) {
  BlitControls& c = blitControls();
  std::lock_guard<std::mutex> l(c.lock);
  c.failures = count;
  c.failStatus = status;
}

size_t blitCount() {
  BlitControls& c = blitControls();
  std::lock_guard<std::mutex> l(c.lock);
  return c.count;
}

BlitCall lastBlit() {
  BlitControls& c = blitControls();
  std::lock_guard<std::mutex> l(c.lock);
  return c.last;
}

void failGrallocModule(bool fail) { gFailModule.store(fail); }
void failGpuOpen(bool fail) { gFailOpen.store(fail); }
size_t openGpuDeviceCount() { return gOpenDevices.load(); }
}  // namespace testing

}  // namespace android

namespace {

using android::gralloc_registry::lock;
using android::gralloc_registry::unlock;
using android::HAL_PIXEL_FORMAT_BGRA_8888;
using android::HAL_PIXEL_FORMAT_NV12;
using android::HAL_PIXEL_FORMAT_RGBA_8888;

bool isRgb(int32_t format) {
  return format == HAL_PIXEL_FORMAT_RGBA_8888 || format == HAL_PIXEL_FORMAT_BGRA_8888;
}

bool regionFits(const gralloc_buffer_info_t& info, int w, int h, int x, int y) {
  return int64_t(x) + w <= int64_t(info.width) && int64_t(y) + h <= int64_t(info.height);
}

int convertRegion(buffer_handle_t src, buffer_handle_t dst, int w, int h, int x, int y) {
  gralloc_buffer_info_t in;
  gralloc_buffer_info_t out;
  if (!lock(src, &in)) return -EINVAL;
  if (!lock(dst, &out)) {
    unlock(src);
    return -EINVAL;
  }
  int result = -EINVAL;
  if (isRgb(in.format) && out.format == HAL_PIXEL_FORMAT_NV12 && regionFits(in, w, h, x, y) &&
      regionFits(out, w, h, x, y)) {
    const uint8_t* s = static_cast<const uint8_t*>(in.base) + in.yOffset +
                       size_t(y) * in.lumaStride + size_t(x) * 4;
    uint8_t* base = static_cast<uint8_t*>(out.base);
    uint8_t* luma = base + out.yOffset + size_t(y) * out.lumaStride + size_t(x);
    // x is even, so the block's Cb, Cr pair starts at byte x of its row.
    uint8_t* chroma = base + out.uvOffset + size_t(y / 2) * out.chromaStride + size_t(x);
    android::rgb_to_nv12::convert(s, in.lumaStride, in.format == HAL_PIXEL_FORMAT_BGRA_8888,
                                  luma, out.lumaStride, chroma, out.chromaStride, uint32_t(w),
                                  uint32_t(h));
    result = 0;
  }
  unlock(dst);
  unlock(src);
  return result;
}

int moduleBlit(const gralloc_module_t*, buffer_handle_t src, buffer_handle_t dst, int w, int h,
               int x, int y, int a, int b, int c) {
  android::BlitControls& controls = android::blitControls();
  {
    std::lock_guard<std::mutex> l(controls.lock);
    ++controls.count;
    controls.last.src = src;
    controls.last.dst = dst;
    controls.last.w = w;
    controls.last.h = h;
    controls.last.x = x;
    controls.last.y = y;
    controls.last.trailing[0] = a;
    controls.last.trailing[1] = b;
    controls.last.trailing[2] = c;
    if (controls.failures > 0) {
      --controls.failures;
      controls.last.result = controls.failStatus;
      return controls.failStatus;
    }
  }
  int result = -EINVAL;
  if (w >= 1 && h >= 1 && x >= 0 && y >= 0 && x % 2 == 0 && y % 2 == 0 && a == 0 && b == 0 &&
      c == 0) {
    result = convertRegion(src, dst, w, h, x, y);
  }
  std::lock_guard<std::mutex> l(controls.lock);
  controls.last.result = result;
  return result;
}

int moduleGetBufferInfo(const gralloc_module_t*, buffer_handle_t handle,
                        gralloc_buffer_info_t* info) {
  if (info == nullptr) return -EINVAL;
  return android::gralloc_registry::find(handle, info) ? 0 : -EINVAL;
}

int moduleLock(const gralloc_module_t*, buffer_handle_t handle, gralloc_buffer_info_t* info) {
  if (info == nullptr) return -EINVAL;
  return android::gralloc_registry::lock(handle, info) ? 0 : -EINVAL;
}

int moduleUnlock(const gralloc_module_t*, buffer_handle_t handle) {
  return android::gralloc_registry::unlock(handle) ? 0 : -EINVAL;
}

int closeGpu(hw_device_t* device) {
  android::gOpenDevices.fetch_sub(1);
  delete reinterpret_cast<gralloc_gpu_device_t*>(device);
  return 0;
}

int openDevice(const hw_module_t* module, const char* id, hw_device_t** device);

hw_module_methods_t gMethods = {openDevice};

gralloc_module_t gModule = {
    {0x48574D54 /* 'HWMT' */, 1, 0, GRALLOC_HARDWARE_MODULE_ID, "Graphics memory allocator",
     "libqastplatform", &gMethods},
    moduleGetBufferInfo,
    moduleLock,
    moduleUnlock,
    moduleBlit,
};

int openDevice(const hw_module_t* module, const char* id, hw_device_t** device) {
  if (device == nullptr) return -EINVAL;
  *device = nullptr;
  if (module != &gModule.common || id == nullptr || strcmp(id, GRALLOC_HARDWARE_GPU0) != 0) {
    return -EINVAL;
  }
  if (android::gFailOpen.load()) return -ENODEV;
  auto* gpu = new gralloc_gpu_device_t;
  memset(gpu, 0, sizeof(*gpu));
  gpu->common.tag = 0x48574454;  // 'HWDT'
  gpu->common.version = 1;
  gpu->common.module = &gModule.common;
  gpu->common.close = closeGpu;
  *device = &gpu->common;
  android::gOpenDevices.fetch_add(1);
  return 0;
}

}  // namespace

extern "C" int hw_get_module(const char* id, const hw_module_t** module) {
  if (module == nullptr) return -EINVAL;
  *module = nullptr;
  if (id == nullptr || strcmp(id, GRALLOC_HARDWARE_MODULE_ID) != 0) return -ENOENT;
  if (android::gFailModule.load()) return -ENOENT;
  *module = &gModule.common;
  return 0;
}
