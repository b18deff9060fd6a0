#ifndef NORLA_QAST_RTSP_TESTING_QASTRTSPBACKEND_H
#define NORLA_QAST_RTSP_TESTING_QASTRTSPBACKEND_H

#include <functional>

#include <rtsp/IFormatChangeListener.h>
#include <rtsp/IQastSourceRtspListener.h>
#include <rtsp/QastRtspTypes.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String8.h>

namespace norla {
namespace qast {

// What QastSourceRtsp delegates to: one backend per QastSourceRtsp, made
// when that is constructed. A backend holds its listener weakly and promotes
// it for each callback; it never calls the listener while it holds a lock.
class QastRtspBackend : public virtual android::RefBase {
 public:
  virtual android::status_t init(const android::String8& address,
                                 const android::sp<IQastSourceRtspListener>& listener) = 0;
  virtual android::status_t start() = 0;
  virtual android::status_t stop() = 0;
  virtual android::status_t requestPause() = 0;
  virtual android::status_t requestPlay() = 0;
  virtual android::status_t requestTeardown() = 0;
  virtual android::status_t getSessionId(char** sessionId) = 0;
  virtual VideoFormat renegotiateFormat(VideoFormat format) = 0;
  virtual android::sp<IFormatChangeListener> selectCodec(VideoFormat format) = 0;

 protected:
  ~QastRtspBackend() override = default;
};

typedef std::function<android::sp<QastRtspBackend>()> RtspBackendFactory;

// Installs the process-wide factory; an empty one uninstalls it. Without a
// factory QastSourceRtsp::init fails with NO_INIT. Uninstalled between tests.
void setRtspBackendFactory(const RtspBackendFactory& factory);

}  // namespace qast
}  // namespace norla

#endif
