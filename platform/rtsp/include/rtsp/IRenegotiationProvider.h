#ifndef NORLA_QAST_RTSP_IRENEGOTIATIONPROVIDER_H
#define NORLA_QAST_RTSP_IRENEGOTIATIONPROVIDER_H

#include <rtsp/IFormatChangeListener.h>
#include <rtsp/QastRtspTypes.h>
#include <utils/RefBase.h>

namespace norla {
namespace qast {

// The RTSP library's choice of format and codec for the sink.
class IRenegotiationProvider : public virtual android::RefBase {
 public:
  virtual VideoFormat renegotiateFormat(VideoFormat format) = 0;
  // May be null.
  virtual android::sp<IFormatChangeListener> selectCodec(VideoFormat format) = 0;

 protected:
  ~IRenegotiationProvider() override = default;
};

}  // namespace qast
}  // namespace norla

#endif
