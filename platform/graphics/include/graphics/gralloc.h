#ifndef ANDROID_GRAPHICS_GRALLOC_H
#define ANDROID_GRAPHICS_GRALLOC_H

// The graphics allocator's hardware module, found with
// hw_get_module(GRALLOC_HARDWARE_MODULE_ID, ...). Consumers that were handed
// only a buffer handle reach the buffer's geometry and pixels through it.

#include <stddef.h>
#include <stdint.h>

#include <graphics/BufferHandle.h>

extern "C" {

struct hw_module_t;
struct hw_device_t;

struct hw_module_methods_t {
  // Opens one of the module's devices by name; 0 or a negative errno.
  int (*open)(const struct hw_module_t* module, const char* id, struct hw_device_t** device);
};

struct hw_module_t {
  uint32_t tag;
  uint16_t module_api_version;
  uint16_t hal_api_version;
  const char* id;
  const char* name;
  const char* author;
  struct hw_module_methods_t* methods;
};

struct hw_device_t {
  uint32_t tag;
  uint32_t version;
  struct hw_module_t* module;
  int (*close)(struct hw_device_t* device);
};

// 0 and the module, or -ENOENT for an id that no module has.
int hw_get_module(const char* id, const struct hw_module_t** module);

#define GRALLOC_HARDWARE_MODULE_ID "gralloc"
#define GRALLOC_HARDWARE_GPU0 "gpu0"

// What the allocator knows of one buffer.
struct gralloc_buffer_info_t {
  int32_t format;         // a HAL_PIXEL_FORMAT_* value
  uint32_t width;
  uint32_t height;
  uint32_t lumaStride;    // bytes per row of the first plane
  uint32_t chromaStride;  // bytes per row of the chroma plane, 0 without one
  uint32_t yOffset;       // byte offset of the first plane
  uint32_t uvOffset;      // byte offset of the chroma plane, 0 without one
  size_t size;            // bytes of the whole buffer
  void* base;             // the CPU address, valid while the buffer is locked
};

struct gralloc_module_t {
  struct hw_module_t common;
  // The buffer's description; -EINVAL for a handle that names no living
  // buffer. base is filled but may go stale at any time.
  int (*getBufferInfo)(const struct gralloc_module_t* module, buffer_handle_t handle,
                       struct gralloc_buffer_info_t* info);
  // As getBufferInfo, and keeps the buffer alive until the matching unlock,
  // so base stays valid in between.
  int (*lock)(const struct gralloc_module_t* module, buffer_handle_t handle,
              struct gralloc_buffer_info_t* info);
  int (*unlock)(const struct gralloc_module_t* module, buffer_handle_t handle);
  // Converts the region (x, y, w, h) of an RGBA_8888 or BGRA_8888 buffer
  // into the same region of an NV12 buffer (BT.601, limited range, alpha
  // ignored; chroma the mean of each 2x2 block's pixels inside the region),
  // before it returns. x and y are even, w and h at least 1, the region lies
  // inside both buffers and the last three arguments are 0; anything else,
  // or a handle that names no living buffer, gives -EINVAL and writes
  // nothing. Bytes outside the region keep their values.
  int (*blit)(const struct gralloc_module_t* module, buffer_handle_t src, buffer_handle_t dst,
              int w, int h, int x, int y, int, int, int);
};

// The device "gpu0".
struct gralloc_gpu_device_t {
  struct hw_device_t common;
};

}  // extern "C"

#endif
