#ifndef QAST_MEDIA_FRAMELISTENERWORKAROUND_H
#define QAST_MEDIA_FRAMELISTENERWORKAROUND_H

#include <stdint.h>

#include <frameserver/FrameInfo.h>
#include <frameserver/IFrameListener.h>
#include <graphics/BufferHandle.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace norla {
namespace qast {

class QastMediaPipeline;

// The frame listener that the pipeline hands to the frame server: it passes
// every frame on to the pipeline, whose video source may change at any time,
// and keeps the pipeline alive for as long as the frame server holds it.
class FrameListenerWorkaround : public android::BnFrameListener {
 public:
  explicit FrameListenerWorkaround(QastMediaPipeline* pipeline);

  android::status_t onFramePrepare(int64_t frameTime, int64_t refTime) override;
  android::status_t onFrameReady(buffer_handle_t handle, android::HWCBufferHandleType type,
                                 int64_t frameTime, int64_t refTime) override;
  android::status_t onFrameReady(buffer_handle_t handle, int64_t frameTime, int64_t refTime,
                                 int reserved, int* reservedOut) override;

 protected:
  ~FrameListenerWorkaround() override;

 private:
  const android::sp<QastMediaPipeline> mPipeline;
};

}  // namespace qast
}  // namespace norla

#endif
