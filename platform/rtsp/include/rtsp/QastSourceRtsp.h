#ifndef NORLA_QAST_RTSP_QASTSOURCERTSP_H
#define NORLA_QAST_RTSP_QASTSOURCERTSP_H

#include <rtsp/IFormatChangeListener.h>
#include <rtsp/IQastSourceRtspListener.h>
#include <rtsp/IRenegotiationProvider.h>
#include <rtsp/QastRtspTypes.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String8.h>

namespace norla {
namespace qast {

// The library's inner working, installed by whoever hosts it.
class QastRtspBackend;

// The source side of the RTSP exchange with one sink. Each operation returns
// 0 on success.
class QastSourceRtsp : public IRenegotiationProvider {
 public:
  QastSourceRtsp();

  // address: the local interface as host and port joined by a colon. The
  // listener is held weakly.
  virtual android::status_t init(const android::String8& address,
                                 const android::sp<IQastSourceRtspListener>& listener);
  virtual android::status_t start();
  virtual android::status_t stop();
  virtual android::status_t requestPause();
  virtual android::status_t requestPlay();
  // A successful request is answered later with onRtspTeardown.
  virtual android::status_t requestTeardown();
  // *sessionId points at the session identifier, an aligned 32-bit word.
  virtual android::status_t getSessionId(char** sessionId);

  VideoFormat renegotiateFormat(VideoFormat format) override;
  android::sp<IFormatChangeListener> selectCodec(VideoFormat format) override;

 protected:
  ~QastSourceRtsp() override;

 private:
  QastSourceRtsp(const QastSourceRtsp&) = delete;
  QastSourceRtsp& operator=(const QastSourceRtsp&) = delete;

  // Made by the process-wide backend factory; null when none is installed.
  const android::sp<QastRtspBackend> mBackend;
};

}  // namespace qast
}  // namespace norla

#endif
