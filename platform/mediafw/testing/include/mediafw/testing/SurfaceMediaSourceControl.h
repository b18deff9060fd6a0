#ifndef ANDROID_MEDIAFW_TESTING_SURFACEMEDIASOURCECONTROL_H
#define ANDROID_MEDIAFW_TESTING_SURFACEMEDIASOURCECONTROL_H

#include <stddef.h>
#include <stdint.h>

#include <functional>

#include <graphics/IGraphicBufferProducer.h>
#include <graphics/PixelFormat.h>
#include <mediafw/SurfaceMediaSource.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/Timers.h>

namespace android {
namespace testing {

struct SurfaceMediaSourceState {
  uint32_t width = 0;
  uint32_t height = 0;
  bool started = false;
  int32_t startCount = 0;  // every start call, failed ones included
  int32_t stopCount = 0;
  bool hasListener = false;
  PixelFormat pixelFormat = 0;
};

// Frames of one surface, or of every surface since the last reset.
struct SurfaceFrameCounters {
  uint64_t queued = 0;
  uint64_t refused = 0;   // no free buffer in time
  uint64_t read = 0;
  uint64_t returned = 0;  // released by the reader
  uint64_t outstanding = 0;
};

// Draws one frame into a pool buffer: pixels of 4 bytes, strideBytes per row.
typedef std::function<void(uint8_t* pixels, size_t strideBytes, uint32_t width, uint32_t height)>
    SurfaceRenderer;

// The real-time producer's schedule: frames at fps during changingMs, then
// none during idleMs, repeated.
struct SurfaceRealTimeSchedule {
  int fps = 30;
  int64_t changingMs = 2000;
  int64_t idleMs = 1000;
};

// The picture of frame index as the real-time producer draws it, a pure
// function of its arguments: the index as whole black and white macroblocks
// in the layout of renderFrameContent (so readFrameIndex reads it from the
// converted picture), and a box that moves and changes colour with it over
// a fixed field of colours. bgra selects the B, G, R, A byte order.
void renderSurfaceFrame(uint64_t index, uint8_t* pixels, size_t strideBytes, uint32_t width,
                        uint32_t height, bool bgra);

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
  // Sources created from now on render into buffers of this format
  // (RGBA_8888 or BGRA_8888); reset gives RGBA_8888 back.
  static void usePixelFormat(PixelFormat format);
  // The live source whose producer this is, or null. Held weakly.
  static sp<SurfaceMediaSource> sourceFor(const sp<IGraphicBufferProducer>& producer);
  // Puts kKeyFrameRateN and kKeyFrameRateD into the source's format; a
  // zero numerator takes them out again.
  static void setFrameRate(const sp<SurfaceMediaSource>& source, int32_t num, int32_t den);

  // Queues one frame: takes a free pool buffer, waiting at most waitNs,
  // renders it, stamps it with timeUs (the monotonic time now when
  // negative) and tells the listener on the calling thread. WOULD_BLOCK,
  // counted as refused and with nothing queued or told, when no buffer came
  // free in time.
  static status_t queueFrame(const sp<SurfaceMediaSource>& source,
                             const SurfaceRenderer& render, nsecs_t waitNs, int64_t timeUs = -1);
  // Starts (or restarts) a producer thread that queues renderSurfaceFrame
  // pictures of consecutive indices on the schedule, waiting at most one
  // period for a buffer; it ends with stopRealTime or the source.
  static void startRealTime(const sp<SurfaceMediaSource>& source,
                            const SurfaceRealTimeSchedule& schedule);
  static void stopRealTime(const sp<SurfaceMediaSource>& source);

  static SurfaceFrameCounters countersOf(const sp<SurfaceMediaSource>& source);
  static SurfaceFrameCounters totalCounters();
  // The frame-available listener the source holds, or null.
  static sp<SurfaceMediaSource::FrameAvailableListener> listenerOf(
      const sp<SurfaceMediaSource>& source);
  static void reset();
};

}  // namespace testing
}  // namespace android

#endif
