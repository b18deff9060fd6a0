#ifndef ANDROID_GRAPHICS_TESTING_GRAPHICSCONTROL_H
#define ANDROID_GRAPHICS_TESTING_GRAPHICSCONTROL_H

#include <stddef.h>

namespace android {
namespace testing {

// Graphics buffers alive in the process, and locks taken through the module
// and not yet undone.
size_t liveGraphicBufferCount();
size_t heldGraphicBufferLocks();
// Makes the next allocations fail with NO_MEMORY; 0 lets them succeed again.
void failGraphicBufferAllocations(size_t count);

}  // namespace testing
}  // namespace android

#endif
