#ifndef ANDROID_MEDIAFW_TESTING_SURFACEMEDIASOURCECONTROL_H
#define ANDROID_MEDIAFW_TESTING_SURFACEMEDIASOURCECONTROL_H

#include <stddef.h>
#include <stdint.h>

#include <mediafw/SurfaceMediaSource.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {
namespace testing {

struct SurfaceMediaSourceState {
  uint32_t width = 0;
  uint32_t height = 0;
  bool started = false;
  int32_t startCount = 0;  // every start call, failed ones included
  int32_t stopCount = 0;
  bool hasListener = false;
};

// Test controls of SurfaceMediaSource; all reset between tests.
class SurfaceMediaSourceControl {
 public:
  // Sources created from now on answer start with this status (0 clears);
  // a failed start leaves the source stopped.
  static void failStart(status_t status);
  // The source created last, while it lives; null otherwise. Held weakly, so
  // asking never keeps a source alive.
  static sp<SurfaceMediaSource> lastCreated();
  static size_t createdCount();
  static SurfaceMediaSourceState stateOf(const sp<SurfaceMediaSource>& source);
  // The frame-available listener the source holds, or null.
  static sp<SurfaceMediaSource::FrameAvailableListener> listenerOf(
      const sp<SurfaceMediaSource>& source);
  static void reset();
};

}  // namespace testing
}  // namespace android

#endif
