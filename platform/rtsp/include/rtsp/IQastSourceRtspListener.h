#ifndef NORLA_QAST_RTSP_IQASTSOURCERTSPLISTENER_H
#define NORLA_QAST_RTSP_IQASTSOURCERTSPLISTENER_H

#include <rtsp/QastRtspTypes.h>
#include <utils/RefBase.h>

namespace norla {
namespace qast {

// The RTSP library's callbacks, made on its own threads. The records passed
// by reference live only for the call.
class IQastSourceRtspListener : public virtual android::RefBase {
 public:
  virtual void onRtspSetup(const QastRtspSinkInfo& info) = 0;
  virtual void onRtspPlay() = 0;
  virtual void onRtspPause() = 0;
  // Returns once the back channel's start was attempted.
  virtual void onRtspEnableUibc(const QastUibcCaps& caps) = 0;
  virtual void onRtspDisableUibc() = 0;
  virtual void onRtspTeardown() = 0;
  virtual void onRtspError(QastRtspError error) = 0;
  virtual void onRtspIdrRequest() = 0;

 protected:
  ~IQastSourceRtspListener() override = default;
};

}  // namespace qast
}  // namespace norla

#endif
