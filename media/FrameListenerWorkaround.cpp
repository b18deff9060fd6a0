#include "media/FrameListenerWorkaround.h"

#include "media/QastMediaPipeline.h"

namespace norla {
namespace qast {

using android::status_t;

FrameListenerWorkaround::FrameListenerWorkaround(QastMediaPipeline* pipeline)
    : mPipeline(pipeline) {}

FrameListenerWorkaround::~FrameListenerWorkaround() {}

status_t FrameListenerWorkaround::onFramePrepare(int64_t frameTime, int64_t refTime) {
  return mPipeline->onFramePrepare(frameTime, refTime);
}

status_t FrameListenerWorkaround::onFrameReady(buffer_handle_t handle,
                                               android::HWCBufferHandleType type,
                                               int64_t frameTime, int64_t refTime) {
  return mPipeline->onFrameReady(handle, type, frameTime, refTime);
}

status_t FrameListenerWorkaround::onFrameReady(buffer_handle_t handle, int64_t frameTime,
                                               int64_t refTime, int reserved, int* reservedOut) {
  return mPipeline->onFrameReady(handle, frameTime, refTime, reserved, reservedOut);
}

}  // namespace qast
}  // namespace norla
