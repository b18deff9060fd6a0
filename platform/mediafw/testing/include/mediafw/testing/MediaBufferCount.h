#ifndef ANDROID_MEDIAFW_TESTING_MEDIABUFFERCOUNT_H
#define ANDROID_MEDIAFW_TESTING_MEDIABUFFERCOUNT_H

#include <stddef.h>

namespace android {
namespace testing {

// The number of MediaBuffer objects alive in the process, so a test can see
// that a component destroys every buffer it made.
size_t liveMediaBufferCount();

}  // namespace testing
}  // namespace android

#endif
