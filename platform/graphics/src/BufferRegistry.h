#ifndef ANDROID_GRAPHICS_SRC_BUFFERREGISTRY_H
#define ANDROID_GRAPHICS_SRC_BUFFERREGISTRY_H

#include <graphics/BufferHandle.h>
#include <graphics/gralloc.h>
#include <utils/RefBase.h>

namespace android {
namespace gralloc_registry {

// A handle that no buffer had before, registered with its description.
buffer_handle_t add(RefBase* owner, const gralloc_buffer_info_t& info);
void remove(buffer_handle_t handle);
// True when the handle names a living buffer.
bool find(buffer_handle_t handle, gralloc_buffer_info_t* info);
// As find, and takes a strong reference on the buffer until unlock.
bool lock(buffer_handle_t handle, gralloc_buffer_info_t* info);
bool unlock(buffer_handle_t handle);

}  // namespace gralloc_registry
}  // namespace android

#endif
