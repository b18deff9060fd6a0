#ifndef ANDROID_UIBC_UIBCCONTROLLER_H
#define ANDROID_UIBC_UIBCCONTROLLER_H

#include <rtsp/QastRtspTypes.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String8.h>

namespace android {

// The user-input back channel to the sink.
class UibcController : public virtual RefBase {
 public:
  UibcController();

  // Serves the sink at host with the negotiated capabilities; 0 on success.
  virtual status_t start(const String8& host, const norla::qast::QastUibcCaps& caps);
  // Ends the back channel; the controller can be started again.
  virtual void stop();

 protected:
  ~UibcController() override;

 private:
  UibcController(const UibcController&) = delete;
  UibcController& operator=(const UibcController&) = delete;
};

}  // namespace android

#endif
