#include <graphics/gralloc.h>

#include <errno.h>
#include <string.h>

#include <atomic>
#include <map>
#include <mutex>

#include <graphics/testing/GraphicsControl.h>

#include "BufferRegistry.h"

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

namespace testing {
size_t heldGraphicBufferLocks() { return gralloc_registry::heldLocks(); }
}  // namespace testing

}  // namespace android

namespace {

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
};

int openDevice(const hw_module_t* module, const char* id, hw_device_t** device) {
  if (device == nullptr) return -EINVAL;
  *device = nullptr;
  if (module != &gModule.common || id == nullptr || strcmp(id, GRALLOC_HARDWARE_GPU0) != 0) {
    return -EINVAL;
  }
  auto* gpu = new gralloc_gpu_device_t;
  memset(gpu, 0, sizeof(*gpu));
  gpu->common.tag = 0x48574454;  // 'HWDT'
  gpu->common.version = 1;
  gpu->common.module = &gModule.common;
  gpu->common.close = closeGpu;
  *device = &gpu->common;
  return 0;
}

}  // namespace

extern "C" int hw_get_module(const char* id, const hw_module_t** module) {
  if (module == nullptr) return -EINVAL;
  *module = nullptr;
  if (id == nullptr || strcmp(id, GRALLOC_HARDWARE_MODULE_ID) != 0) return -ENOENT;
  *module = &gModule.common;
  return 0;
}
