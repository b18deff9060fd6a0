#ifndef NORLA_QAST_RTSP_IFORMATCHANGELISTENER_H
#define NORLA_QAST_RTSP_IFORMATCHANGELISTENER_H

#include <stdint.h>

#include <rtsp/QastRtspTypes.h>
#include <utils/RefBase.h>

namespace norla {
namespace qast {

// The RTSP library's side of one codec choice: it gives the codec record and
// hears when the encoder got its first frame and produced its first unit.
class IFormatChangeListener : public virtual android::RefBase {
 public:
  virtual SelectedCodec getSelectedCodec() = 0;
  virtual void onFirstInputFrame(int64_t ptsUs) = 0;
  virtual void onFirstAccessUnit() = 0;

 protected:
  ~IFormatChangeListener() override = default;
};

}  // namespace qast
}  // namespace norla

#endif
